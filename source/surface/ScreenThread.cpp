/*
 * Runs the surface's rounds and carries each drawn frame to its two readers. A round draws into
 * the canvases, publish() copies them under a spin lock for other threads, and send() hands the
 * canvases themselves to the transfer, which writes to the link through LinkOutput.
 */
#include "surface/ScreenThread.h"

#include "surface/ControllerProtocol.h"
#include "surface/SurfaceScreens.h"

#include <cstring>

namespace pl
{

// The link, as the transfer sees it.
class ScreenThread::LinkOutput : public DisplayTransfer::Output
{
public:
    explicit LinkOutput(ControllerLink& link) : link(link) {}

    void sendRow(int display, int page, const std::uint8_t* row) override
    {
        link.sendRow(display, page, row);
    }

    void sendHeartbeat() override
    {
        const std::uint8_t message[] = {kControllerSysExId[0], kControllerSysExId[1], kControllerSysExId[2],
                                        kHeartbeatCommand};
        link.send(message, (int)sizeof(message));
    }

private:
    ControllerLink& link;
};

ScreenThread::ScreenThread(std::function<int()> waitBeforeRound, std::function<void()> oneRound)
    : juce::Thread("Pumicelight surface"), waitMs(std::move(waitBeforeRound)), round(std::move(oneRound))
{
    for (int d = 0; d < kNumDisplays; ++d)
        canvases[(size_t)d] = std::make_unique<OledCanvas>(d == kMainDisplay ? 64 : 32);
}

void ScreenThread::run()
{
    while (!threadShouldExit())
    {
        // notify() ends this wait early, so the exit flag is checked again before a round starts
        // during shutdown.
        wait(waitMs());
        if (threadShouldExit()) break;
        round();
    }
}

void ScreenThread::draw(const SurfaceView& view, const ScreenSources& sources)
{
    for (int d = 0; d < kNumDisplays; ++d)
        screens::render(d, *canvases[(size_t)d], view, sources);
}

void ScreenThread::publish()
{
    {
        const juce::SpinLock::ScopedLockType scoped(publishedLock);
        for (int d = 0; d < kNumDisplays; ++d)
        {
            const auto& canvas = *canvases[(size_t)d];
            // The copy is unchecked: a canvas buffer must not exceed kFrameBytes. A smaller one
            // fills the front of its slot and the rest keeps its initial zeros.
            std::memcpy(published[(size_t)d].data(), canvas.getBuffer(), canvas.getBufferSize());
        }
    }
    // Counted after the copy, so a reader that sees the new count finds frames at least that new.
    frameCounter.fetch_add(1);
}

void ScreenThread::send(const DisplayTransfer::Situation& situation, ControllerLink& link)
{
    // Pointers into the canvases, not copies; no lock is needed because drawing happens on this
    // same thread.
    DisplayTransfer::Frames frames{};
    for (int d = 0; d < kNumDisplays; ++d)
        frames[(size_t)d] = canvases[(size_t)d]->getBuffer();
    LinkOutput output(link);
    transfer.pass(situation, frames, output);
}

void ScreenThread::copyFrames(Frames& destination) const
{
    const juce::SpinLock::ScopedLockType scoped(publishedLock);
    destination = published;
}

} // namespace pl
