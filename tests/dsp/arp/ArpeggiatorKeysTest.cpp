// The arpeggiator and the keys: latch and hold, the voice modes its notes go
// through, switching it on and off under held keys, and an audio path that
// allocates nothing.

#include "ArpeggiatorFixtures.h"
#include "support/AllocationCounter.h"
#include "support/VoiceStartLog.h"

#include <gtest/gtest.h>

#include <set>

using pl::test::VoiceStartLog;
using pl::test::arp::Rig;
namespace pid = pl::pid;

namespace
{

constexpr int kStep = 3000; // a sixteenth at 240 bpm and 48 kHz

// An arpeggiator running on its own clock at 240 bpm, so steps come quickly,
// with a log of the notes it starts.
struct QuickRig : Rig
{
    // The player belongs to the base class and is therefore built before the log that is attached
    // to it.
    VoiceStartLog log{player};

    QuickRig() { player.host.bpm = 240.0; }

    // Presses the keys and lets the first step sound.
    void play(std::initializer_list<int> keys)
    {
        for (int k : keys)
            press(k);
        log.render(kStep, 50);
    }
    // This overload hides the base's lift(int), so the call below has to name Rig.
    void lift(std::initializer_list<int> keys)
    {
        for (int k : keys)
            Rig::lift(k);
    }
    // The log is cleared first, so only notes started during these steps count, not one that is
    // already sounding. The set drops order and repeats: a chord of two over four steps gives two
    // notes.
    std::set<int> played(int steps)
    {
        log.clear();
        log.render(steps * kStep, 50);
        const auto notes = log.notes();
        return {notes.begin(), notes.end()};
    }
};

// Notes of the voices that sound and are not letting go.
std::multiset<int> heldVoices(pl::dsp::Engine& engine)
{
    // A multiset, so that two voices on the same note count as two. Voices in their release or
    // being killed are still active and have to be ruled out separately.
    std::multiset<int> notes;
    for (int i = 0; i < pl::dsp::Engine::kNumVoices; ++i)
    {
        const auto& v = engine.voice(i);
        if (v.isActive() && !v.isReleasing() && !v.isKilled()) notes.insert(v.getNote());
    }
    return notes;
}

} // namespace

TEST(ArpeggiatorKeys, LatchKeepsTheChordUntilANewOneReplacesIt)
{
    QuickRig rig;
    rig.set(pid::arp_latch, 1.0f);
    rig.play({60, 64});
    rig.lift({60, 64});
    EXPECT_EQ(rig.played(4), (std::set<int>{60, 64})) << "latched after the keys are up";

    rig.press(67); // all keys were up: a new chord
    EXPECT_EQ(rig.played(3), std::set<int>{67});
    // 67 is still down at this point, so 72 joins the chord; only a press after all keys are up
    // replaces it.
    rig.press(72); // added to the chord being played
    EXPECT_EQ(rig.played(4), (std::set<int>{67, 72}));
}

TEST(ArpeggiatorKeys, LatchTurnedOffLetsGoOfKeysThatAreUp)
{
    QuickRig rig;
    rig.set(pid::arp_latch, 1.0f);
    rig.play({60, 64});
    rig.lift({64});
    EXPECT_EQ(rig.played(2), (std::set<int>{60, 64}));

    // Parameters reach the engine with the next render, so the latched 64 goes during the steps
    // that follow.
    rig.set(pid::arp_latch, 0.0f);
    EXPECT_EQ(rig.played(3), std::set<int>{60}) << "60 is still down";
    rig.lift({60});
    // Nothing is rendered after the last key is lifted: the note-off itself must stop the pattern
    // and release its voice.
    EXPECT_FALSE(rig.engine().arpeggiator().isRunning());
    EXPECT_TRUE(heldVoices(rig.engine()).empty());
}

TEST(ArpeggiatorKeys, HoldKeepsReleasedKeysAndANewChordReplacesThem)
{
    QuickRig rig;
    rig.setHold(true);
    rig.play({60, 64});
    rig.lift({60, 64});
    EXPECT_EQ(rig.played(4), (std::set<int>{60, 64}));

    rig.press(67);
    EXPECT_EQ(rig.played(3), std::set<int>{67});
}

TEST(ArpeggiatorKeys, HoldOffReleasesWhatItHeldUnlessTheKeyIsDown)
{
    QuickRig rig;
    rig.setHold(true);
    rig.play({60, 64});
    rig.lift({64});
    EXPECT_EQ(rig.played(4), (std::set<int>{60, 64}));

    // 64 is up and was kept by hold alone, so it goes, while 60 stays because its key is still
    // down.
    rig.setHold(false);
    EXPECT_EQ(rig.played(4), std::set<int>{60});

    rig.lift({60});
    EXPECT_FALSE(rig.engine().arpeggiator().isRunning());
    // The display shows −1 as the step when no pattern runs.
    EXPECT_FLOAT_EQ(rig.engine().display.arpStep.load(), -1.0f);
    EXPECT_TRUE(heldVoices(rig.engine()).empty());

    // Everything held goes when hold ends with no key down.
    rig.setHold(true);
    rig.play({48});
    rig.lift({48});
    // The notes do not matter here; the step is rendered so that the pattern is seen running with
    // no key down.
    rig.played(1);
    EXPECT_TRUE(rig.engine().arpeggiator().isRunning());
    rig.setHold(false);
    // The single sample rendered by setHold is enough for the release, so no further steps are
    // needed before checking.
    EXPECT_FALSE(rig.engine().arpeggiator().isRunning());
    EXPECT_TRUE(heldVoices(rig.engine()).empty());
}

class ArpeggiatorMonoModes : public ::testing::TestWithParam<int>
{
};

TEST_P(ArpeggiatorMonoModes, HeldStepsGlideInOneVoiceThatIsNeverReleased)
{
    const int mode = GetParam();
    const bool legato = mode == 2;
    Rig rig; // 120 bpm, host stopped: an eighth is 12000 samples
    rig.set(pid::v_mode, (float)mode);
    rig.set(pid::v_gmode, 2.0f); // glide only between overlapping notes
    rig.set(pid::v_glide, 0.03f);
    rig.set(pid::arp_rate, pl::test::arp::kRateEighth);
    // At full gate each step lasts until the next one begins. The notes then overlap, which the
    // glide mode above needs in order to glide.
    rig.set(pid::arp_gate, 1.0f);
    rig.press(60);
    rig.press(67);
    // Stays well inside the first step of 12000 samples, so the voice found below is the one that
    // plays the first note.
    rig.player.render(2400);

    ASSERT_EQ(heldVoices(rig.engine()).size(), 1u);
    const pl::dsp::Voice* voice = nullptr;
    // The assertion above guarantees one held voice, so the pointer is set before it is used. The
    // same voice is then followed through every step.
    for (int i = 0; i < pl::dsp::Engine::kNumVoices; ++i)
        if (rig.engine().voice(i).isActive()) voice = &rig.engine().voice(i);
    const auto serial = voice->getSerial();

    int note = voice->getNote(), glides = 0;
    float lowestEnvelope = 1.0f;
    // 48000 samples are four eighths, enough for the three or more changes expected at the end.
    // The pieces of 64 samples are short against the glide of 0.03 s, or 1440 samples, so a new
    // note is caught while its pitch is still between the two.
    for (int done = 0; done < 48000; done += 64)
    {
        rig.player.render(64);
        ASSERT_EQ(rig.engine().activeVoiceCount(), 1);
        ASSERT_TRUE(voice->isActive());
        EXPECT_FALSE(voice->isReleasing());
        lowestEnvelope = std::min(lowestEnvelope, voice->ampEnvelope());
        if (voice->getNote() != note)
        {
            const float lo = (float)std::min(note, voice->getNote()),
                        hi = (float)std::max(note, voice->getNote());
            EXPECT_GT(voice->getPitch(), lo) << "the step glides";
            EXPECT_LT(voice->getPitch(), hi) << "the step glides";
            note = voice->getNote();
            ++glides;
        }
        // Only LEGATO has to keep the serial; MONO is free to change it from step to step.
        if (legato)
        {
            EXPECT_EQ(voice->getSerial(), serial) << "LEGATO never retriggers";
        }
    }
    EXPECT_GE(glides, 3);
    EXPECT_GT(lowestEnvelope, 0.5f) << "the sound never falls away between steps";
}

INSTANTIATE_TEST_SUITE_P(VoiceModes, ArpeggiatorMonoModes, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Mono" : "Legato"; });

TEST(ArpeggiatorKeys, SwitchingItOnOrOffHandsTheHeldKeysOver)
{
    QuickRig rig;
    rig.set(pid::arp_on, 0.0f);
    rig.play({60, 64});
    EXPECT_EQ(heldVoices(rig.engine()), (std::multiset<int>{60, 64}));

    rig.set(pid::arp_on, 1.0f);
    // 50 samples are far less than a step of 3000, so just the arpeggio's first note may be held.
    rig.player.render(50);
    EXPECT_EQ(heldVoices(rig.engine()).size(), 1u) << "the plain notes made way for the arpeggio";
    EXPECT_EQ(rig.played(4), (std::set<int>{60, 64}));

    rig.set(pid::arp_on, 0.0f);
    rig.player.render(50);
    EXPECT_FALSE(rig.engine().arpeggiator().isRunning());
    EXPECT_FLOAT_EQ(rig.engine().display.arpStep.load(), -1.0f);
    // The keys were never lifted, so switching off must bring back both as plain notes, without a
    // new press.
    EXPECT_EQ(heldVoices(rig.engine()), (std::multiset<int>{60, 64})) << "the keys sound as they are";

    rig.lift({60, 64});
    EXPECT_TRUE(heldVoices(rig.engine()).empty()) << "nothing is left hanging";
}

TEST(ArpeggiatorKeys, AllNotesOffAndPanicStopALatchedPattern)
{
    enum Silencer
    {
        kAllNotesOff,
        kAllSoundOff,
        kPanic
    };
    for (const auto silencer : {kAllNotesOff, kAllSoundOff, kPanic})
    {
        QuickRig rig;
        rig.set(pid::arp_latch, 1.0f);
        rig.play({60, 64});
        rig.lift({60, 64});
        // Makes sure the latched pattern is playing with no key down, since silence later would
        // prove nothing otherwise.
        ASSERT_FALSE(rig.played(2).empty());

        // Panic is a flag on the engine, while the other two arrive as MIDI controllers 123 and
        // 120 at the player's current position, ahead of the steps rendered next.
        if (silencer == kPanic)
            rig.engine().panic = true;
        else
            rig.player.controller(rig.player.position(), silencer == kAllNotesOff ? 123 : 120, 0);
        EXPECT_TRUE(rig.played(4).empty()) << "silencer " << silencer;
        EXPECT_FALSE(rig.engine().arpeggiator().isRunning());
        EXPECT_FLOAT_EQ(rig.engine().display.arpStep.load(), -1.0f);
    }
}

TEST(ArpeggiatorKeys, AllocatesNothingWhileItPlays)
{
    QuickRig rig;
    rig.player.render(2048);
    auto& engine = rig.engine();
    auto& snapshot = rig.player.snapshot;
    auto& host = rig.player.host;

    // Every block's MIDI is built before counting: the buffers themselves allocate.
    std::vector<juce::MidiBuffer> blocks(8);
    // Even blocks press forty keys and odd blocks lift the same ones. At 6 samples apart the last
    // event falls on 234, inside the block of 256.
    for (size_t b = 0; b < blocks.size(); ++b)
        for (int n = 0; n < 40; ++n)
            blocks[b].addEvent(b % 2 == 0 ? juce::MidiMessage::noteOn(1, 40 + n, (juce::uint8)(30 + n))
                                          : juce::MidiMessage::noteOff(1, 40 + n),
                               6 * n);
    std::vector<float> left(256), right(256);

    pl::test::AllocationCounter allocations;
    // The settings repeat with different periods, so the rounds mix them in many combinations, and
    // changes fall on a pattern that is already running.
    for (int round = 0; round < 16; ++round)
    {
        snapshot[pid::arp_mode] = (float)(round % 8);
        snapshot[pid::arp_oct] = (float)(1 + round % 4);
        snapshot[pid::arp_vel] = (float)(round % 3);
        snapshot[pid::arp_swing] = round % 2 == 0 ? 0.75f : 0.0f;
        snapshot[pid::arp_gate] = round % 3 == 0 ? 1.0f : 0.05f;
        snapshot[pid::arp_latch] = round % 4 < 2 ? 1.0f : 0.0f;
        snapshot[pid::arp_rate] = (float)(round % 9);
        snapshot[pid::v_mode] = (float)(round % 3);
        // One round in the middle switches the arpeggiator off, so both handovers, to plain notes
        // and back, are counted as well.
        snapshot[pid::arp_on] = round == 7 ? 0.0f : 1.0f;
        engine.hold = round % 5 == 0;
        host.isPlaying = round % 3 != 0;
        // The position jumps between rounds, so the arpeggiator also has to find its place again
        // without allocating.
        host.ppqPosition = round * 7.3;
        for (const auto& midi : blocks)
        {
            engine.process(left.data(), right.data(), 256, midi, snapshot, host);
            // Moves the host on by one block at 240 bpm: 256 samples are about 0.0213 beats.
            host.ppqPosition += 256.0 * 240.0 / (60.0 * 48000.0);
        }
    }
    EXPECT_EQ(allocations.count(), 0);
}
