#pragma once

// Gets the sixteen displays' frames onto the controller without flooding its
// MIDI port: only rows that changed since they were last sent go out, within
// a token bucket of 100 rows a second with a burst of 40; the display of the
// pot being turned and the main display go first, the rest take turns; a
// slow walk through every row resends what was sent before, to mend rows the
// device lost; and a heartbeat tells the device someone is drawing.
//
// Everything but requestResync() and rowsSent() belongs to the one thread
// that runs passes (the surface thread).

#include "surface/ControllerLayout.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace pl
{

class DisplayTransfer
{
public:
    static constexpr int kMaxPages = 8;
    static constexpr int kRowBytes = 128;
    static constexpr int kFrameBytes = kMaxPages * kRowBytes; // the main display's frame; others use half

    static constexpr double kRowsPerSecond = 100.0;
    static constexpr double kBurstRows = 40.0;
    static constexpr double kHeartbeatMs = 1000.0;
    static constexpr double kPotFirstMs = 1500.0; // a pot's display goes first this long after it moved
    static constexpr int kMaxPotStreak = 1;       // ... unless it went first in the last two passes
    static constexpr double kRefreshMs = 150.0;
    static constexpr int kRefreshPositions = 60 + 8; // displays 0-14 four pages each, then 15's eight

    // The bucket counts in whole units, so that anything doing the same sums
    // (a model of the device) agrees with it to the last unit: time in ticks
    // of a microsecond, the budget in ticks of credit, of which a row costs
    // the ticks the rate needs to earn it. In floating point, refills of a
    // fraction of a row each that add up to exactly what was spent could
    // leave a crumb above zero, and a whole display went out on it.
    static constexpr std::int64_t kTicksPerMs = 1000;
    static constexpr std::int64_t kTicksPerRow = (std::int64_t)(1000.0 / kRowsPerSecond) * kTicksPerMs;
    static constexpr std::int64_t kBurstTicks = (std::int64_t)kBurstRows * kTicksPerRow;
    // A time in milliseconds as ticks, to the nearest; times beyond some
    // thirty thousand years, and NaN, are held at the nearest end.
    static std::int64_t ticksOf(double ms) noexcept;

    // Where rows go: the controller link, or a test's recorder.
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual void sendRow(int display, int page, const std::uint8_t* row) = 0;
        virtual void sendHeartbeat() = 0;
    };

    // What one pass needs to know besides the frames.
    struct Situation
    {
        double now = 0.0;             // milliseconds
        std::uint64_t generation = 0; // the link's: it changes when ports open or close
        int lastPot = -1;             // the pot moved last, -1 for none
        double lastPotTime = 0.0;
        bool mainFirst = false; // an overlay shows or the main display is not at home
    };

    // frames[d] holds display d's pages, 128 bytes each (8 pages for display
    // 15, 4 for the others).
    using Frames = std::array<const std::uint8_t*, kNumDisplays>;

    static constexpr int pagesOf(int display) noexcept { return display == kNumDisplays - 1 ? 8 : 4; }
    // The display a pot shows on: its own for pots 0-14, the main one above.
    static constexpr int displayOfPot(int pot) noexcept
    {
        return pot > kNumDisplays - 1 ? kNumDisplays - 1 : pot;
    }
    // The row a slow-refresh position stands for.
    static void refreshRow(int position, int& display, int& page) noexcept;

    // Any thread: forget what was sent, so that every row goes again.
    void requestResync() noexcept { resync.store(true); }
    int rowsSent() const noexcept { return sentCount.load(); }

    // One pass: call only while this instance owns the controller and both
    // of the link's ports are open.
    void pass(const Situation& situation, const Frames& frames, Output& output);

    // Read-only views of the bookkeeping, for tests and benchmarks.
    double getBudget() const noexcept { return (double)budget / (double)kTicksPerRow; }
    int getPriorityStreak() const noexcept { return priorityStreak; }
    int getRoundRobinStart() const noexcept { return roundRobinStart; }
    int getRefreshIndex() const noexcept { return refreshIndex; }

private:
    // Sends display d's changed rows; returns how many went.
    int sendChanged(int display, const std::uint8_t* frame, Output& output);
    void slowRefresh(double now, Output& output);

    std::atomic<bool> resync{true};
    std::atomic<int> sentCount{0};
    std::uint64_t lastGeneration = 0;
    std::array<std::array<std::uint8_t, kFrameBytes>, kNumDisplays> lastSent{};
    std::array<std::array<bool, kMaxPages>, kNumDisplays> valid{};
    double heartbeatTime = 0.0;
    std::int64_t budget = 0;     // ticks of credit
    std::int64_t budgetTime = 0; // ticks
    int priorityStreak = 0;
    int roundRobinStart = 0;
    int refreshIndex = 0;
    double refreshTime = 0.0;
};

} // namespace pl
