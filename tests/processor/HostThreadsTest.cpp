// The processor inside a plug-in host on Linux: the framework runs a message
// thread of its own (our timer and the parameter tree's run there), while
// the host creates, prepares, saves, restores, switches programs and
// destroys the instance on its own threads and renders on another, in real
// time and offline. The sanitizer builds run these to catch what a DAW
// showed as heap corruption at the end of an export.

#include "processor/HostCallLock.h"
#include "params/ParamIds.h"
#include "processor/PluginProcessor.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace juce
{
// The framework's own dispatch step, as its plug-in message thread uses it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

// The message thread a plug-in gets on Linux: a thread of the framework's,
// not the host's. The test's own thread plays the host.
class PluginMessageThread : public juce::Thread
{
public:
    PluginMessageThread() : juce::Thread("plug-in message thread")
    {
        startThread();
        running.wait(10000);
    }

    ~PluginMessageThread() override
    {
        stopThread(10000);
        // Give the message manager back to the thread that owned it.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        running.signal();
        while (!threadShouldExit())
            if (!juce::dispatchNextMessageOnSystemQueue(true)) juce::Thread::sleep(1);
    }

private:
    juce::WaitableEvent running;
};

// Counts its callbacks on the message thread.
struct TickCounter : juce::Timer
{
    std::atomic<int> ticks{0};
    void timerCallback() override { ++ticks; }
};

juce::MidiBuffer chord(int sample)
{
    juce::MidiBuffer midi;
    for (const int note : {60, 64, 67})
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), sample);
    return midi;
}

class HostThreads : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    PluginMessageThread messageThread;
};

} // namespace

TEST_F(HostThreads, AHostCallHoldsTheMessageThreadOnlyWhileItRuns)
{
    TickCounter timer;
    timer.startTimer(1);
    auto ticksWithin = [&](int ms)
    {
        const int before = timer.ticks.load();
        juce::Thread::sleep(ms);
        return timer.ticks.load() - before;
    };
    ASSERT_GT(ticksWithin(50), 0) << "the message thread runs timers";

    {
        const pl::HostCallLock hostCall;
        EXPECT_TRUE(hostCall.isHeld());
        EXPECT_EQ(ticksWithin(50), 0) << "a timer ran during a host call";
    }
    EXPECT_GT(ticksWithin(50), 0) << "the message thread was not released";

    // On the message thread itself there is nothing to hold (and holding
    // would deadlock).
    std::atomic<bool> heldThere{true};
    juce::WaitableEvent done;
    juce::MessageManager::callAsync(
        [&]
        {
            const pl::HostCallLock hostCall;
            heldThere = hostCall.isHeld();
            done.signal();
        });
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(heldThere.load());
    timer.stopTimer();
}

// A DAW's session, several times over: each instance is created, prepared,
// plays in real time and offline (an export) while the host saves and
// restores its state and switches programs from its own thread, and is then
// released and destroyed, all while the message thread's timers run.
TEST_F(HostThreads, InstancesLiveAndDieBesideTheMessageThread)
{
    constexpr int kInstances = 6;
    constexpr int kBlock = 256;
    for (int instance = 0; instance < kInstances; ++instance)
    {
        auto processor = std::make_unique<pl::PumicelightProcessor>();
        processor->setRateAndBufferSizeDetails(48000.0, kBlock);
        processor->prepareToPlay(48000.0, kBlock);

        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        std::atomic<float> exportPeak{0.0f};
        std::atomic<bool> finite{true};
        std::thread audio(
            [&]
            {
                juce::AudioBuffer<float> buffer(2, kBlock);
                for (int b = 0; !stop.load(); ++b)
                {
                    // Offline for a stretch, as an export runs, then back to real time.
                    const bool offline = (b / 40) % 2 == 1;
                    processor->setNonRealtime(offline);
                    auto midi = b % 40 == 0 ? chord(b % kBlock) : juce::MidiBuffer();
                    buffer.clear();
                    const juce::ScopedLock lock(processor->getCallbackLock());
                    processor->processBlock(buffer, midi);
                    if (!pl::test::allFinite(buffer.getReadPointer(0), kBlock) ||
                        !pl::test::allFinite(buffer.getReadPointer(1), kBlock))
                        finite = false;
                    if (offline) exportPeak = std::max(exportPeak.load(), buffer.getMagnitude(0, kBlock));
                    ++blocks;
                }
            });

        juce::MemoryBlock state;
        for (int call = 0; call < 12; ++call)
        {
            processor->getStateInformation(state);
            processor->setCurrentProgram((instance * 37 + call * 11) % processor->getNumPrograms());
            processor->setStateInformation(state.getData(), (int)state.getSize());
            processor->setValue(pl::pid::f1_cutoff, 300.0f + 100.0f * (float)call);
            juce::Thread::sleep(15); // long enough for both timers to run between calls
        }
        while (blocks.load() < 100)
            juce::Thread::yield();
        stop = true;
        audio.join();
        processor->releaseResources();

        EXPECT_TRUE(finite.load());
        EXPECT_GT(exportPeak.load(), 0.0f) << "instance " << instance << " was silent offline";
        processor.reset(); // while the timers still run
    }
}
