#pragma once

// How a pot drives a parameter whose value it does not match: JUMP sets the
// value at once, SCALE moves it toward the pot's end in proportion until the
// two meet, PICKUP waits until the pot passes the value. Each pot keeps a
// record of where it stands and what it last wrote, so that a value changed
// elsewhere (the editor, automation, a patch load) is noticed.
//
// Threads: move and setPosition come from the MIDI input thread (the
// device) or the surface thread (controller messages routed through the
// host); setMode and the reads from any thread. Every field is atomic.

#include "surface/SurfaceHost.h"
#include "surface/SurfaceTables.h"

#include <array>
#include <atomic>

namespace pl
{

class PotTakeover
{
public:
    // One pot's record.
    struct Record
    {
        std::atomic<int> position{-1};      // 0-127, -1 unknown
        std::atomic<int> boundParam{-99};   // the parameter last driven, -99 none
        std::atomic<bool> engaged{false};   // the pot drives its parameter directly
        std::atomic<float> lastSent{-1.0f}; // normalised value right after the pot last set it
        std::atomic<float> scaleRef{-1.0f}; // the value the pot last wrote (SCALE)

        void reset() noexcept;
    };

    // Parameters are read and set through `host`; `mode` is the first mode.
    PotTakeover(SurfaceHost& host, int mode);

    // 0 JUMP, 1 SCALE, 2 PICKUP (clamped). A new mode unbinds every pot, so
    // that each takes over afresh under it.
    void setMode(int mode) noexcept;
    int mode() const noexcept { return takeoverMode.load(); }

    // Pot `pot` moved to `value` (0-127) while pointing at parameter `param`.
    void move(int pot, int param, int value);
    // Where a pot stands, when it points at no parameter or the device says.
    void setPosition(int pot, int value) noexcept { records[(size_t)pot].position = value; }

    const Record& record(int pot) const { return records[(size_t)pot]; }

private:
    void write(Record& record, int param, float normalised);

    SurfaceHost& host;
    std::array<Record, kNumPots> records;
    std::atomic<int> takeoverMode;
};

} // namespace pl
