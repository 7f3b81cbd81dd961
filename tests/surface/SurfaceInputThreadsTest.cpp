// The controls from every thread at once, for the ThreadSanitizer build: the
// MIDI input thread working pots, encoder and buttons through the link, the
// editor turning replica knobs and pressing buttons on the message thread,
// the audio thread playing and handing over the host's controller messages,
// and the surface's own thread drawing and acting on them.

#include "InputRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using pl::test::InputRig;
using Device = pl::ControllerDevice;
namespace pid = pl::pid;

class Worker
{
public:
    template <typename Body>
    Worker(std::atomic<bool>& stop, Body body)
        : thread(
              [&stop, body]() mutable
              {
                  for (int n = 0; !stop.load(); ++n)
                      body(n);
              })
    {
    }
    ~Worker() { thread.join(); }

private:
    std::thread thread;
};

TEST(SurfaceInputThreads, DeviceEditorAudioAndSurfaceThreadsAtOnce)
{
    InputRig rig(true);
    auto& processor = *rig.processor;
    auto& surface = rig.surface();
    processor.prepareToPlay(48000.0, 128);
    std::atomic<bool> stop{false};
    std::atomic<int> deviceRounds{0}, audioBlocks{0};
    {
        Worker device(stop,
                      [&](int n)
                      {
                          auto& ports = *rig.linkRig.ports;
                          ports.deliver(Device::pot(1 + n % 12, (n * 7) % 128));
                          ports.deliver(Device::pot(15 + n % 15, (n * 3) % 128));
                          if (n % 5 == 0) ports.deliver(Device::pot(0, (n * 11) % 128));
                          if (n % 7 == 0) ports.deliver(Device::encoderTurn(n % 2 == 0 ? 1 : -1));
                          if (n % 11 == 0) ports.deliver(Device::button(2 + n % 9, true));
                          if (n % 13 == 0) ports.deliver(Device::button(16, true)); // MENU
                          if (n % 17 == 0) ports.deliver(Device::button(11, true)); // HOLD
                          if (n % 19 == 0) ports.deliver(Device::button(18, true)); // FLT / ENV
                          if (n % 23 == 0) ports.deliver(Device::potPositions({10, 20, 30}));
                          deviceRounds.fetch_add(1);
                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      });
        Worker audio(stop,
                     [&](int n)
                     {
                         juce::AudioBuffer<float> buffer(2, 128);
                         juce::MidiBuffer midi;
                         if (n % 40 == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 48 + n % 24, 0.8f), 0);
                         if (n % 40 == 20) midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
                         processor.processBlock(buffer, midi);
                         // As processBlock does with the host's copy when the ports are closed.
                         surface.queueHostMessage(Device::pot(2, n % 128));
                         audioBlocks.fetch_add(1);
                         std::this_thread::sleep_for(std::chrono::microseconds(500));
                     });

        // The message thread: the editor's knobs and buttons, and posted work.
        const auto end = juce::Time::getMillisecondCounter() + 1500;
        for (int n = 0; juce::Time::getMillisecondCounter() < end; ++n)
        {
            surface.guiSetPot(3 + n % 10, (float)(n % 100) / 100.0f, n % 2 == 0);
            surface.guiSetPot(13 + n % 2, (float)(n % 17) / 16.0f, true);
            if (n % 9 == 0) surface.button(17, true);  // BACK
            if (n % 10 == 0) surface.button(23, true); // COMPARE, posted
            if (n % 25 == 0) surface.setTakeover(n % 3);
            InputRig::dispatch();
            processor.timerCallback();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        stop = true;
    }
    InputRig::dispatch();
    EXPECT_GT(deviceRounds.load(), 10);
    EXPECT_GT(audioBlocks.load(), 10);
    EXPECT_GT(surface.getFrameCounter(), 5u);
    EXPECT_GE(surface.potRecord(0).position.load(), 0) << "the device's page pot arrived";
}

} // namespace
