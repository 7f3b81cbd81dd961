#pragma once

// The surface's own thread and what it alone touches: the sixteen canvases
// it draws into each round, the frames it publishes for the editor's
// replica, and the transfer of the rows that changed to the device. What a
// round does and how long the thread waits between rounds are the
// surface's, given as two functions.
//
// Threads:
// - this thread: run, and through the round draw, publish and send;
// - any thread: notify (it wakes the thread), copyFrames, getFrameCounter,
//   requestResync;
// - message thread: construction, startThread and stopThread.

#include "surface/ControllerLink.h"
#include "surface/DisplayTransfer.h"
#include "surface/OledCanvas.h"
#include "surface/ScreenModel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace pl
{

class ScreenThread : public juce::Thread
{
public:
    static constexpr int kFrameBytes = 1024; // published frame of any display
    using Frames = std::array<std::array<std::uint8_t, kFrameBytes>, kNumDisplays>;

    // `waitMs` says how long to wait before the next round, `round` runs one.
    ScreenThread(std::function<int()> waitMs, std::function<void()> round);

    // Draws every display of `view` into its canvas.
    void draw(const SurfaceView& view, const ScreenSources& sources);
    // Copies the canvases out for the editor and counts the publication.
    void publish();
    // Sends what changed since the last pass to the device through `link`.
    void send(const DisplayTransfer::Situation& situation, ControllerLink& link);

    // The editor's copy of the newest frames, and a counter that grows with
    // every publication.
    void copyFrames(Frames& destination) const;
    std::uint32_t getFrameCounter() const noexcept { return frameCounter.load(); }

    // The device lost its screens or changed hands: everything goes again.
    void requestResync() { transfer.requestResync(); }
    const DisplayTransfer& getTransfer() const noexcept { return transfer; }

private:
    class LinkOutput;

    void run() override;

    const std::function<int()> waitMs;
    const std::function<void()> round;

    std::array<std::unique_ptr<OledCanvas>, kNumDisplays> canvases;

    mutable juce::SpinLock publishedLock;
    Frames published{};
    std::atomic<std::uint32_t> frameCounter{0};

    DisplayTransfer transfer;
};

} // namespace pl
