// The processor as a host drives it: chunked rendering, output layouts,
// controller-message filtering, quality, latency, undo grouping and the
// audio thread's allocation discipline.

#include "processor/PluginProcessor.h"
#include "processor/Settings.h"
#include "processor/VoiceGovernor.h"
#include "support/AllocationCounter.h"
#include "support/MtsBytes.h"
#include "support/Measure.h"
#include "support/ScratchSettings.h"
#include "support/TempFolder.h"
#include "surface/ControllerMessages.h"

#include <gtest/gtest.h>

namespace pid = pl::pid;

namespace
{

class Processor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<pl::PumicelightProcessor>();
        // Most tests look at the init sound's dry voice: no reverb tail, no
        // oversampling filter, rather than the first factory patch it starts with.
        processor->initPatch();
        processor->setValue(pid::rv_on, 0.0f);
        processor->setHighQuality(false);
    }

    // Renders one block with the given MIDI into a buffer of `channels` channels.
    juce::AudioBuffer<float> render(int samples, juce::MidiBuffer midi = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer(channels, samples);
        buffer.clear();
        processor->processBlock(buffer, midi);
        return buffer;
    }

    // Processes a copy of the block in `scratch`, which keeps its capacity,
    // as a host hands over its own buffer block after block.
    void play(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& scratch, const juce::MidiBuffer& block)
    {
        scratch.clear();
        scratch.addEvents(block, 0, -1, 0);
        processor->processBlock(buffer, scratch);
    }

    static int firstNonZero(const juce::AudioBuffer<float>& buffer, int channel = 0)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample(channel, i) != 0.0f) return i;
        return -1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    pl::test::ScratchSettings settings; // every test starts without a settings file
    std::unique_ptr<pl::PumicelightProcessor> processor;
};

juce::MidiBuffer noteAt(int sample, int note = 60)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), sample);
    return midi;
}

} // namespace

TEST_F(Processor, LongBlocksRenderInChunksWithEventsOnTheirSample)
{
    processor->prepareToPlay(48000, 256);
    const auto out = render(1024, noteAt(700));
    // The output trails the events by the reported latency (the limiter's look-ahead).
    const int heard = 700 + processor->getLatencySamples();
    EXPECT_EQ(firstNonZero(out, 0), heard);
    EXPECT_EQ(firstNonZero(out, 1), heard);
    EXPECT_GT(pl::test::peak(out.getReadPointer(0, heard), 1024 - heard), 0.01f);
}

TEST_F(Processor, TinyBlockSizesArePreparedAsSixteen)
{
    processor->prepareToPlay(44100, 8);
    EXPECT_EQ(processor->getPreparedBlockSize(), 16);
    const int latency = processor->getLatencySamples();
    const auto out = render(40 + latency, noteAt(33));
    EXPECT_EQ(firstNonZero(out), 33 + latency);
}

// A host may play before it prepares (a VST3 host may process before it
// activates): that block is silent and its MIDI leaves the host's buffer,
// but the notes start the first prepared block instead of being lost.
TEST_F(Processor, NotesPlayedBeforePreparationStartTheFirstPreparedBlock)
{
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.applyGain(0.0f);
    buffer.setSample(0, 3, 1.0f);
    auto midi = noteAt(40);
    processor->processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 64), 0.0f);
    EXPECT_TRUE(midi.isEmpty());

    processor->prepareToPlay(48000, 256);
    const int latency = processor->getLatencySamples();
    const auto out = render(256 + latency);
    EXPECT_EQ(firstNonZero(out), latency);
    // Once only: the next prepared block does not start the note again.
    processor->engine.releaseAll();
    const auto later = render(48000);
    EXPECT_LT(later.getMagnitude(0, 47000, 1000), 0.001f);
}

// Hosts prepare again with nothing changed (Ardour on activation and around
// an export) after notes have reached us: those notes keep sounding. A
// change of rate or quality re-prepares for real.
TEST_F(Processor, PreparingAgainKeepsNotesUnlessTheSettingsChange)
{
    struct Case
    {
        double rate;
        int block;
        bool keeps;
    };
    for (const auto& c : {Case{48000, 256, true}, Case{48000, 64, true}, Case{44100, 256, false}})
    {
        SetUp();
        processor->prepareToPlay(48000, 256);
        render(256, noteAt(0));
        processor->prepareToPlay(c.rate, c.block);
        const float level = render(4096).getMagnitude(0, 2048, 2048);
        if (c.keeps)
            EXPECT_GT(level, 0.01f) << c.rate << " / " << c.block;
        else
            EXPECT_EQ(level, 0.0f) << c.rate << " / " << c.block;
    }
}

TEST_F(Processor, MonoGetsTheMidAndExtraChannelsAreSilent)
{
    processor->prepareToPlay(48000, 512);
    const auto stereo = render(2048, noteAt(10, 64));

    pl::PumicelightProcessor other;
    other.initPatch();
    other.setValue(pid::rv_on, 0.0f);
    other.setHighQuality(false);
    other.prepareToPlay(48000, 512);
    juce::AudioBuffer<float> mono(1, 2048);
    auto midi = noteAt(10, 64);
    other.processBlock(mono, midi);
    for (int i = 0; i < 2048; ++i)
        ASSERT_FLOAT_EQ(mono.getSample(0, i), 0.5f * stereo.getSample(0, i) + 0.5f * stereo.getSample(1, i))
            << i;

    processor->prepareToPlay(48000, 512);
    const auto quad = render(2048, noteAt(10, 64), 4);
    EXPECT_GT(quad.getMagnitude(0, 0, 2048), 0.01f);
    EXPECT_EQ(quad.getMagnitude(2, 0, 2048), 0.0f);
    EXPECT_EQ(quad.getMagnitude(3, 0, 2048), 0.0f);
}

TEST_F(Processor, BusLayoutsAreStereoOrMono)
{
    juce::AudioProcessor::BusesLayout layout;
    for (auto [set, ok] : {std::pair{juce::AudioChannelSet::stereo(), true},
                           {juce::AudioChannelSet::mono(), true},
                           {juce::AudioChannelSet::quadraphonic(), false},
                           {juce::AudioChannelSet::disabled(), false}})
    {
        layout.outputBuses = {set};
        EXPECT_EQ(processor->isBusesLayoutSupported(layout), ok) << set.getDescription();
    }
}

TEST(ControllerMessages, OnlyTheControllersOwnTrafficIsRecognised)
{
    const juce::uint8 ours[] = {0x7D, 0x51, 0x56, 0x01};
    const juce::uint8 foreign[] = {0x7D, 0x51, 0x57, 0x01};
    const juce::uint8 tooShort[] = {0x7D, 0x51, 0x56};
    struct Case
    {
        juce::MidiMessage message;
        bool controller;
    };
    const Case cases[] = {
        {juce::MidiMessage::createSysExMessage(ours, 4), true},
        {juce::MidiMessage::createSysExMessage(foreign, 4), false},
        {juce::MidiMessage::createSysExMessage(tooShort, 3), false}, // five bytes in all
        {juce::MidiMessage::controllerEvent(15, 2, 10), true},
        {juce::MidiMessage::controllerEvent(15, 26, 10), true},
        {juce::MidiMessage::controllerEvent(15, 27, 10), false},
        {juce::MidiMessage::controllerEvent(15, 70, 10), true},
        {juce::MidiMessage::controllerEvent(15, 99, 10), true},
        {juce::MidiMessage::controllerEvent(15, 1, 10), false},
        {juce::MidiMessage::controllerEvent(14, 70, 10), false},
        {juce::MidiMessage::noteOn(15, 60, (juce::uint8)100), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pl::isControllerMessage(c.message), c.controller) << c.message.getDescription();
}

TEST_F(Processor, ControllerMessagesNeverReachTheEngine)
{
    processor->prepareToPlay(48000, 256);
    juce::MidiBuffer midi;
    const juce::uint8 sysex[] = {0x7D, 0x51, 0x56, 0x10, 0x00};
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, 5), 0);
    for (int cc = 70; cc < 100; ++cc)
        midi.addEvent(juce::MidiMessage::controllerEvent(15, cc, 127), 1);
    midi.addEvent(juce::MidiMessage::controllerEvent(15, 1, 127),
                  2); // the mod wheel on that channel is a keyboard's
    const auto out = render(256, midi);
    EXPECT_EQ(out.getMagnitude(0, 256), 0.0f);
    EXPECT_EQ(processor->engine.activeVoiceCount(), 0);
}

TEST_F(Processor, QualityChangesReprepareAndPersistOnlyWhenTheyChange)
{
    processor->prepareToPlay(48000, 256);
    settings.file().deleteFile();                  // written when the set-up turned the quality down
    EXPECT_EQ(processor->getLatencySamples(), 58); // the limiter's look-ahead at 48 kHz

    render(256, noteAt(0));
    processor->setHighQuality(false); // already off: nothing happens
    EXPECT_EQ(processor->engine.activeVoiceCount(), 1) << "the engine was prepared again";
    EXPECT_FALSE(settings.file().exists()) << "the settings file was written";

    processor->setHighQuality(true);
    EXPECT_EQ(processor->engine.getOversampling(), 2);
    EXPECT_EQ(processor->engine.activeVoiceCount(), 0);
    EXPECT_EQ(processor->getLatencySamples(), 19 + 58); // and the decimator's delay
    EXPECT_TRUE(pl::Settings::get().getBool("highQuality", false));

    // Other keys survive the read-modify-write, and a new instance reads the choice.
    ASSERT_TRUE(pl::Settings::get().set("takeover", "2"));
    processor->setHighQuality(false);
    EXPECT_EQ(pl::Settings::get().getString("takeover", {}), "2");
    EXPECT_FALSE(pl::Settings::get().getBool("highQuality", true));
    EXPECT_FALSE(pl::PumicelightProcessor().isHighQuality());
}

TEST(Settings, BrokenOrForeignFilesReadAsEmpty)
{
    pl::test::TempFolder folder;
    const pl::Settings settings(folder.get());
    const auto file = settings.file();
    EXPECT_EQ(file, folder.child("settings.xml"));
    for (const char* text :
         {"", "not xml", "<Other highQuality=\"0\"/>", "<!DOCTYPE x [<!ENTITY a \"a\">]><x/>"})
    {
        ASSERT_TRUE(file.replaceWithText(text));
        const auto root = settings.read();
        EXPECT_TRUE(root->hasTagName("PumicelightSettings")) << text;
        EXPECT_EQ(root->getNumAttributes(), 0) << text;
        EXPECT_TRUE(settings.getBool("highQuality", true)) << text;
    }
    struct Case
    {
        const char* value;
        bool yes;
    };
    for (auto [value, yes] :
         {Case{"1", true}, {" yes", true}, {"True", true}, {"0", false}, {"no", false}, {"", false}})
    {
        juce::XmlElement root("PumicelightSettings");
        root.setAttribute("highQuality", value);
        ASSERT_TRUE(root.writeTo(file));
        EXPECT_EQ(settings.getBool("highQuality", !yes), yes) << value;
    }
}

TEST_F(Processor, SettersSanitise)
{
    processor->setValue(pid::a_semi, 7.6f);
    EXPECT_EQ(processor->getValue(pid::a_semi), 8.0f);
    processor->setValue(pid::a_morph, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(processor->getValue(pid::a_morph), 0.4f);
    processor->setNormalised(pid::f1_cutoff, 0.5f, true);
    EXPECT_NEAR(processor->getValue(pid::f1_cutoff), 632.46f, 0.05f);
    processor->setNormalised(pid::f1_cutoff, 7.0f, false);
    EXPECT_FLOAT_EQ(processor->getValue(pid::f1_cutoff), 20000.0f);
    processor->setValue(-1, 1.0f); // out of the table: ignored
    processor->setValue(pl::kNumParams, 1.0f);
}

TEST_F(Processor, EditsCloserThan600msUndoTogether)
{
    juce::int64 now = 100000;
    processor->setClock([&now] { return now; });
    auto edit = [&](float cutoff)
    {
        processor->setValue(pid::f1_cutoff, cutoff);
        processor->timerCallback();
        processor->parameters.copyState(); // the parameter tree records its undo step when it syncs
    };
    processor->undoManager.clearUndoHistory();

    edit(1000.0f);
    now += 300;
    edit(2000.0f);
    now += 700;
    edit(3000.0f);

    processor->undoManager.undo();
    processor->parameters.copyState();
    EXPECT_FLOAT_EQ(processor->getValue(pid::f1_cutoff), 2000.0f);
    processor->undoManager.undo();
    processor->parameters.copyState();
    EXPECT_FLOAT_EQ(processor->getValue(pid::f1_cutoff), 12000.0f) << "the two close edits form one step";
}

TEST_F(Processor, ModifiedFollowsTheStoredValues)
{
    processor->timerCallback();
    EXPECT_TRUE(processor->isModified()) << "reverb was switched off in SetUp";
    processor->setValue(pid::rv_on, 1.0f);
    processor->timerCallback();
    EXPECT_FALSE(processor->isModified());
}

TEST_F(Processor, SteadyStateProcessingAllocatesNothing)
{
    processor->setHighQuality(true);
    processor->prepareToPlay(48000, 512);
    juce::AudioBuffer<float> buffer(2, 2048);
    std::vector<juce::MidiBuffer> blocks(4);
    for (int n = 0; n < 8; ++n)
        blocks[0].addEvent(juce::MidiMessage::noteOn(1, 50 + 3 * n, (juce::uint8)90), 100 * n);
    blocks[1].addEvent(juce::MidiMessage::controllerEvent(1, 1, 100), 5);
    blocks[1].addEvent(juce::MidiMessage::controllerEvent(15, 70, 100), 6);
    for (int n = 0; n < 8; ++n)
        blocks[2].addEvent(juce::MidiMessage::noteOff(1, 50 + 3 * n), 200 * n);
    for (auto& block : blocks)
        block.ensureSize(8192);
    auto scratch = blocks;
    processor->processBlock(buffer, scratch[0]); // first use
    processor->keyboardState.noteOn(1, 72, 0.7f);

    // Counted on this thread only: the surface thread draws meanwhile.
    const auto allocationsBefore = pl::test::allocationsOnThisThread();
    for (int round = 0; round < 3; ++round)
        for (size_t b = 0; b < blocks.size(); ++b)
            play(buffer, scratch[b], blocks[b]);
    EXPECT_EQ(pl::test::allocationsOnThisThread() - allocationsBefore, 0);
}

TEST_F(Processor, SysExFromTheHostAllocatesNothingAndKeepsTheNotes)
{
    // SysEx of any length may arrive with the notes: the controller's own,
    // a foreign device's and tuning messages. Reading either as a juce::MidiMessage (which
    // the on-screen keyboard's bookkeeping does too) puts anything longer
    // than eight bytes on the heap.
    processor->prepareToPlay(48000, 512);
    std::vector<juce::uint8> dump(400);
    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = (juce::uint8)(i % 128);
    const juce::uint8 ours[] = {0x7D, 0x51, 0x56, 0x10, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

    std::vector<juce::MidiBuffer> blocks(2);
    blocks[0].addEvent(juce::MidiMessage::createSysExMessage(dump.data(), (int)dump.size()), 3);
    blocks[0].addEvent(juce::MidiMessage::createSysExMessage(ours, (int)sizeof(ours)), 4);
    blocks[0].addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 50);
    blocks[1].addEvent(juce::MidiMessage::createSysExMessage(ours, (int)sizeof(ours)), 0);
    blocks[1].addEvent(juce::MidiMessage::noteOff(1, 60), 100);
    blocks[1].addEvent(juce::MidiMessage::allSoundOff(1), 101); // silent again before the next round
    // Tuning messages among them go on to the engine: a bulk dump (every key
    // a quarter tone up), then a single-note change moving key 69 to 70.
    const auto tuningDump = pl::test::mtsBulkDump(
        [](int key) {
            return pl::test::MtsFrequency{key, 0x20, 0};
        });
    const auto tuningChange = pl::test::mtsSingleNote({{69, {70, 0, 0}}});
    blocks[0].addEvent(juce::MidiMessage::createSysExMessage(tuningDump.data(), (int)tuningDump.size()), 2);
    blocks[1].addEvent(juce::MidiMessage::createSysExMessage(tuningChange.data(), (int)tuningChange.size()),
                       7);
    for (auto& block : blocks)
        block.ensureSize(8192);
    auto scratch = blocks;
    juce::AudioBuffer<float> buffer(2, 512);
    processor->processBlock(buffer, scratch[0]); // first use
    processor->processBlock(buffer, scratch[1]);

    // Counted on this thread only: the surface thread draws meanwhile.
    const auto allocationsBefore = pl::test::allocationsOnThisThread();
    int firstSound = -1;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        play(buffer, scratch[b], blocks[b]);
        if (b == 0) firstSound = firstNonZero(buffer);
    }
    EXPECT_EQ(pl::test::allocationsOnThisThread() - allocationsBefore, 0);
    EXPECT_EQ(firstSound, 50 + processor->getLatencySamples());
    EXPECT_FLOAT_EQ(processor->engine.tuning().pitch(60), 60.25f);
    EXPECT_FLOAT_EQ(processor->engine.tuning().pitch(69), 70.0f);
}

TEST(VoiceGovernor, CapsUnderLoadAndGrowsBackSlowly)
{
    pl::VoiceGovernor governor;
    EXPECT_EQ(governor.update(0.8, 5, 10.0, false), 5);
    EXPECT_EQ(governor.update(0.8, 9, 10.0, false), 5) << "never raised under load";
    EXPECT_EQ(governor.update(0.8, 1, 10.0, false), 2) << "never below two";
    EXPECT_EQ(governor.update(0.6, 1, 10.0, false), 2) << "between the thresholds nothing changes";

    int limit = 2;
    int blocks = 0;
    while (limit < 3)
    {
        limit = governor.update(0.3, 1, 10.0, false);
        ++blocks;
    }
    EXPECT_EQ(blocks, 11) << "one voice back per 100 ms of audio";
    for (int i = 0; i < 10000; ++i)
        limit = governor.update(0.1, 1, 10.0, false);
    EXPECT_EQ(limit, 32);

    governor.update(0.9, 3, 10.0, false);
    EXPECT_EQ(governor.update(0.99, 3, 10.0, true), 32) << "offline rendering has no budget";
}

// A host's transport may be anything: infinite, zero, negative or NaN
// tempi and positions. Every beat-synced clock (the arpeggiator, the synced
// delay and LFO) keeps time at a sane tempo and the sound stays finite.
TEST_F(Processor, AbsurdHostTransportKeepsEveryClockFinite)
{
    struct BrokenPlayHead : juce::AudioPlayHead
    {
        double bpm = 0.0, ppq = 0.0;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm(bpm);
            info.setPpqPosition(ppq);
            info.setIsPlaying(true);
            return info;
        }
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [bpm, ppq] : {std::pair{inf, 0.0}, {0.0, nan}, {-inf, inf}, {nan, -inf}, {1e300, 1e300}})
    {
        SetUp();
        BrokenPlayHead head;
        head.bpm = bpm;
        head.ppq = ppq;
        processor->setPlayHead(&head);
        for (const int id : {pid::arp_on, pid::dl_on, pid::dl_sync, pid::l1_sync})
            processor->setValue(id, 1.0f);
        processor->prepareToPlay(48000, 512);

        juce::AudioBuffer<float> out(2, 512);
        float loudest = 0.0f;
        bool finite = true;
        for (int block = 0; block < 90; ++block)
        {
            auto midi = block == 0 ? noteAt(0, 60) : juce::MidiBuffer();
            out.clear();
            processor->processBlock(out, midi);
            finite = finite && pl::test::allFinite(out.getReadPointer(0), 512) &&
                     pl::test::allFinite(out.getReadPointer(1), 512);
            loudest = std::max(loudest, out.getMagnitude(0, 512));
        }
        EXPECT_TRUE(finite) << "bpm " << bpm << ", position " << ppq;
        EXPECT_TRUE(std::isfinite(processor->engine.getBeatPosition()))
            << "bpm " << bpm << ", position " << ppq;
        EXPECT_GT(loudest, 0.01f) << "the arpeggiator stopped at bpm " << bpm << ", position " << ppq;
        processor->setPlayHead(nullptr);
    }
}
