// The surface's own thread beside the others that touch it: the audio thread
// handing it controller messages and playing notes whose meters it copies,
// an editor copying the published frames, the MIDI input thread delivering
// the device's redraw requests, and the processor going away while all of
// that runs.

#include "SurfaceRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using pl::test::SurfaceRig;

// Runs `body` on a thread of its own until `stop` is set.
class Worker
{
public:
    template <typename Body>
    Worker(std::atomic<bool>& stop, Body body)
        : thread(
              [&stop, body]() mutable
              {
                  while (!stop.load())
                      body();
              })
    {
    }
    ~Worker() { thread.join(); }

private:
    std::thread thread;
};

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end) return false;
        SurfaceRig::dispatch();
        juce::Thread::sleep(5);
    }
    return true;
}

TEST(SurfaceThreads, TheThreadDrawsPublishesAndSendsOnItsOwn)
{
    SurfaceRig rig(true);
    EXPECT_TRUE(rig.surface().isThreadRunning());
    // 68 rows at 100 a second after a burst of 40: well under a second; the
    // thread is idle (90 ms) but woken by nothing, so allow for a slow machine.
    ASSERT_TRUE(waitFor([&] { return rig.surface().getTransfer().rowsSent() >= 68; }, 10000));
    ASSERT_TRUE(waitFor([&] { return rig.displaysDifferingFromPublished() == 0; }, 5000));
    const auto frames = rig.surface().getFrameCounter();
    ASSERT_TRUE(waitFor([&] { return rig.surface().getFrameCounter() > frames + 3; }, 5000));
}

TEST(SurfaceThreads, AProcessorDestroyedWithItsSurfaceBusyNeverCrashes)
{
    for (int round = 0; round < 4; ++round)
    {
        SurfaceRig rig(true);
        auto& processor = *rig.processor;
        processor.prepareToPlay(48000.0, 128);
        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        {
            // The audio thread: notes, and the controller's messages as a
            // host would route them (the link reads the device here, so it
            // drops them; with the ports closed every other round, it hands
            // them over).
            if (round % 2 == 1) rig.reopenPorts(true, true);
            Worker audio(stop,
                         [&]
                         {
                             juce::AudioBuffer<float> buffer(2, 128);
                             juce::MidiBuffer midi;
                             const int n = blocks.fetch_add(1);
                             if (n % 50 == 0)
                                 midi.addEvent(juce::MidiMessage::noteOn(1, 48 + n % 24, 0.8f), 0);
                             if (n % 50 == 25) midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
                             midi.addEvent(pl::ControllerDevice::pot(3, n % 128), 5);
                             midi.addEvent(pl::ControllerDevice::redrawRequest(), 6);
                             processor.processBlock(buffer, midi);
                             std::this_thread::sleep_for(std::chrono::microseconds(500));
                         });
            Worker editor(stop,
                          [&]
                          {
                              pl::Surface::Frames frames;
                              processor.getSurface().copyFrames(frames);
                              processor.getSurface().showOverlay("MIXER", "", pl::kOverlayMixer, 2);
                              std::this_thread::sleep_for(std::chrono::milliseconds(2));
                          });
            Worker device(stop,
                          [&]
                          {
                              rig.linkRig.ports->deliver(pl::ControllerDevice::redrawRequest());
                              rig.linkRig.ports->deliver(pl::ControllerDevice::pot(7, 30));
                              std::this_thread::sleep_for(std::chrono::milliseconds(3));
                          });
            const auto framesAtStart = processor.getSurface().getFrameCounter();
            EXPECT_TRUE(
                waitFor([&] { return processor.getSurface().getFrameCounter() > framesAtStart + 5; }, 10000));
            processor.getSurface().post([] {});
            processor.getSurface().setBrowse(1, 2, false, pl::Surface::systemClock() - 1000.0);
            juce::Thread::sleep(20);
            stop = true;
        }
        // Work the surface posted (a preview's load among it) is still queued.
        rig.processor.reset();
        SurfaceRig::dispatch();
        EXPECT_GT(blocks.load(), 0);
    }
}

} // namespace
