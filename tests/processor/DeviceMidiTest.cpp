// MIDI that the stand-alone's JACK device delivers with its block: each
// event at its sample, in a block the framework plays whole or cut in two,
// without an allocation; and a plug-in's processor never looks.

#include "processor/DeviceMidi.h"
#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace pid = pl::pid;

namespace
{

// Queues MIDI events in a DeviceMidi and checks that each comes out, or sounds, at its own sample.
// The first tests use the queue alone: add takes a position in the whole device block, and each
// takeNext hands over the next stretch with positions counted from that stretch's start. The
// others offer a queue to a processor through a DeviceMidi::Scope, which must be alive while
// processBlock runs. The MidiBuffer they pass along is empty, so a note that sounds can only have
// come from the queue.
constexpr std::uint8_t kNoteOn[3] = {0x90, 60, 100};

std::unique_ptr<pl::PumicelightProcessor> makeProcessor(juce::AudioProcessor::WrapperType type)
{
    // The AudioProcessor constructor reads this setting, so it has to be made before the processor
    // is created. It is put back straight afterwards so that processors created later do not
    // inherit the type.
    juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    auto processor = std::make_unique<pl::PumicelightProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    // The init sound's dry voice, as in the processor's own tests.
    processor->initPatch();
    processor->setValue(pid::rv_on, 0.0f);
    processor->setHighQuality(false);
    processor->prepareToPlay(48000, 256);
    return processor;
}

// The first sample of `buffer` that is not silent, -1 when all are.
int firstSound(const juce::AudioBuffer<float>& buffer)
{
    // Only channel 0 is read, and the comparison is exact, so even the faintest non-zero sample
    // counts as the start of the note.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample(0, i) != 0.0f) return i;
    return -1;
}

class DeviceMidiInProcessor : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so JUCE is running before the
    // settings exist and until they are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    pl::test::ScratchSettings settings;
};

} // namespace

TEST(DeviceMidi, BlocksCutShortStillGiveEveryEventAtItsSample)
{
    pl::DeviceMidi midi;
    ASSERT_TRUE(midi.add(10, kNoteOn, 3));
    ASSERT_TRUE(midi.add(300, kNoteOn, 3));
    ASSERT_TRUE(midi.add(511, kNoteOn, 3));

    struct Cut
    {
        int samples;
        std::vector<int> positions;
    };
    // The cuts follow on from each other and cover samples 0-255, 256-383, 384-483 and 484-511.
    // The event at 300 thus comes out at 300 - 256 = 44, the third cut is empty, and 511 comes out
    // at 511 - 484 = 27.
    const std::vector<Cut> cuts = {{256, {10}}, {128, {44}}, {100, {}}, {28, {27}}};
    for (const auto& cut : cuts)
    {
        juce::MidiBuffer into;
        midi.takeNext(into, cut.samples);
        std::vector<int> positions;
        for (const auto metadata : into)
            positions.push_back(metadata.samplePosition);
        EXPECT_EQ(positions, cut.positions) << "cut of " << cut.samples;
    }

    midi.clear();
    juce::MidiBuffer into;
    midi.takeNext(into, 512);
    EXPECT_TRUE(into.isEmpty()) << "a new block forgets the last one's events";
}

TEST(DeviceMidi, AFullBlockDropsWhatDoesNotFit)
{
    pl::DeviceMidi midi;
    for (int i = 0; i < pl::DeviceMidi::kMaxEvents; ++i)
        ASSERT_TRUE(midi.add(i % 256, kNoteOn, 3));
    // A full queue refuses the event and keeps what it has; it neither grows nor overwrites.
    EXPECT_FALSE(midi.add(255, kNoteOn, 3));
    EXPECT_EQ(midi.size(), pl::DeviceMidi::kMaxEvents);

    pl::DeviceMidi sysex;
    // This message leaves exactly two bytes free. The three-byte message is refused, and the
    // two-byte one after it still fits, so a refused message uses up no room.
    std::vector<std::uint8_t> long_(pl::DeviceMidi::kMaxBytes - 2, 0x01);
    long_.front() = 0xf0, long_.back() = 0xf7;
    EXPECT_TRUE(sysex.add(0, long_.data(), (int)long_.size()));
    EXPECT_FALSE(sysex.add(1, kNoteOn, 3)) << "two bytes left, three asked";
    EXPECT_TRUE(sysex.add(1, kNoteOn, 2));
    // Zero bytes would fit in what is left, so this one is refused for its length alone.
    EXPECT_FALSE(sysex.add(2, kNoteOn, 0));
    EXPECT_EQ(sysex.size(), 2);
}

TEST(DeviceMidi, OfferedOnlyInsideItsScope)
{
    pl::DeviceMidi outer, inner;
    EXPECT_EQ(pl::DeviceMidi::current(), nullptr);
    {
        const pl::DeviceMidi::Scope a(outer);
        EXPECT_EQ(pl::DeviceMidi::current(), &outer);
        {
            const pl::DeviceMidi::Scope b(inner);
            EXPECT_EQ(pl::DeviceMidi::current(), &inner);
        }
        // Leaving the inner scope brings back the outer queue, not null, so scopes may nest.
        EXPECT_EQ(pl::DeviceMidi::current(), &outer);
    }
    EXPECT_EQ(pl::DeviceMidi::current(), nullptr);
}

TEST_F(DeviceMidiInProcessor, TheStandaloneSoundsEachNoteFromItsSample)
{
    // A 256-sample device block played whole, and a 512-sample one that the
    // framework's wrapper cuts into two of 256 (a device whose period
    // outgrew what the processor was prepared for).
    struct Case
    {
        int deviceBlock, noteAt;
    };
    // The notes fall on the first, a middle and the last sample of a block. In the 512-sample
    // block, 300 lands in the second part at 44, and 40 in the first.
    for (const auto c : {Case{256, 0}, Case{256, 100}, Case{256, 255}, Case{512, 300}, Case{512, 40}})
    {
        auto processor = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
        const int latency = processor->getLatencySamples();
        pl::DeviceMidi device;
        ASSERT_TRUE(device.add(c.noteAt, kNoteOn, 3));
        // The extra 256 samples catch sound that the latency pushes past the device block: a note
        // at 255 is expected at 255 + latency.
        juce::AudioBuffer<float> out(2, c.deviceBlock + 256);
        out.clear();
        {
            // One scope spans all the parts, so the second part goes on reading where the first
            // stopped.
            const pl::DeviceMidi::Scope offered(device);
            for (int pos = 0; pos < c.deviceBlock; pos += 256)
            {
                // This buffer refers to the memory of out from pos onwards, so the parts join up
                // there without copying.
                juce::AudioBuffer<float> part(out.getArrayOfWritePointers(), 2, pos, 256);
                juce::MidiBuffer none;
                processor->processBlock(part, none);
            }
        }
        juce::AudioBuffer<float> tail(out.getArrayOfWritePointers(), 2, c.deviceBlock, 256);
        juce::MidiBuffer none;
        processor->processBlock(tail, none); // the next cycle, no device block offered
        EXPECT_EQ(firstSound(out), c.noteAt + latency)
            << "note at " << c.noteAt << " of a " << c.deviceBlock << "-sample device block";
    }
}

TEST_F(DeviceMidiInProcessor, APluginNeverTakesADevicesMidi)
{
    // The wrapper type is what differs from the stand-alone test: the queue is offered in the same
    // way, yet the output must stay silent.
    auto processor = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    pl::DeviceMidi device;
    ASSERT_TRUE(device.add(0, kNoteOn, 3));
    juce::AudioBuffer<float> out(2, 512);
    out.clear();
    const pl::DeviceMidi::Scope offered(device);
    juce::MidiBuffer none;
    processor->processBlock(out, none);
    EXPECT_EQ(firstSound(out), -1);
}

TEST_F(DeviceMidiInProcessor, AFullDeviceBlockAllocatesNothing)
{
    auto processor = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    juce::AudioBuffer<float> out(2, 256);
    pl::DeviceMidi device;
    const auto playBlock = [&](bool on)
    {
        // The queue is emptied and filled inside the lambda, so the measured rounds count
        // allocations made by add as well as by processBlock.
        device.clear();
        for (int i = 0; i < pl::DeviceMidi::kMaxEvents; ++i)
        {
            const std::uint8_t message[3] = {(std::uint8_t)(on ? 0x90 : 0x80), (std::uint8_t)(36 + i % 48),
                                             90};
            device.add(i / 4, message, 3);
        }
        const pl::DeviceMidi::Scope offered(device);
        juce::MidiBuffer none;
        processor->processBlock(out, none);
    };
    // Whatever is allocated only on first use is done with here, before the counter is read.
    playBlock(true); // first use
    playBlock(false);

    const auto before = pl::test::allocationsOnThisThread();
    for (int round = 0; round < 3; ++round)
    {
        playBlock(true);
        playBlock(false);
    }
    EXPECT_EQ(pl::test::allocationsOnThisThread() - before, 0);
}
