// Voice allocation, voice modes, glide, the sustain pedal and hold.

#include "support/EnginePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>

using pl::test::EnginePlayer;
namespace pid = pl::pid;

namespace
{

// Checks how the engine hands out, steals, glides and releases voices by playing notes and reading
// the voice objects directly. noteOn and noteOff act at once, while controllers and the hold
// switch are followed by a render before they are checked. Rendering is also what moves glides,
// fades and envelopes on. Pointers from activeVoices() and voiceOn() refer to the engine's own
// voices, so a test can keep one and watch that voice being killed or released.
constexpr int kBlock = 256;

std::vector<const pl::dsp::Voice*> activeVoices(pl::dsp::Engine& engine)
{
    std::vector<const pl::dsp::Voice*> result;
    for (int i = 0; i < pl::dsp::Engine::kNumVoices; ++i)
        if (engine.voice(i).isActive()) result.push_back(&engine.voice(i));
    return result;
}

// Returns the first match in slot order, or null. A releasing voice still counts, but a killed one
// is skipped even while it is active, so fetch a voice before the step expected to kill it.
const pl::dsp::Voice* voiceOn(pl::dsp::Engine& engine, int note)
{
    for (auto* v : activeVoices(engine))
        if (v->getNote() == note && !v->isKilled()) return v;
    return nullptr;
}

// A player whose notes ring long after release, so releasing voices stay visible.
struct Rig
{
    EnginePlayer player;
    Rig()
    {
        player.snapshot[pid::amp_r] = 5.0f;
        player.snapshot[pid::v_drift] = 0.0f;
    }
    pl::dsp::Engine& engine() { return player.engine(); }
    void on(int note) { engine().noteOn(note, 0.8f, player.snapshot); }
    void off(int note) { engine().noteOff(note, player.snapshot); }
    void run(int samples = kBlock) { player.render(samples); }
};

} // namespace

TEST(EngineNotes, PolyphonyOfOneKillsThePreviousVoiceWithAShortFade)
{
    Rig rig;
    rig.player.snapshot[pid::v_poly] = 1.0f;
    rig.on(60);
    rig.run();
    const auto* first = voiceOn(rig.engine(), 60);
    ASSERT_NE(first, nullptr);

    rig.on(64);
    EXPECT_TRUE(first->isKilled());
    ASSERT_NE(voiceOn(rig.engine(), 64), nullptr);
    EXPECT_NE(voiceOn(rig.engine(), 64), first) << "POLY with one voice is not MONO: a new voice starts";

    rig.run(150); // 3 ms at 48 kHz is 144 samples
    EXPECT_FALSE(first->isActive());
    EXPECT_EQ(activeVoices(rig.engine()).size(), 1u);
}

TEST(EngineNotes, StealingTakesTheOldestReleasingVoiceThenTheOldestHeld)
{
    Rig rig;
    rig.player.snapshot[pid::v_poly] = 3.0f;
    for (int note : {60, 62, 64})
    {
        rig.on(note);
        rig.run(64);
    }
    // Keys go up in the reverse of their start order, so killing 60 first shows that age counts
    // from the note's start, not from its release.
    rig.off(62); // releasing, long release
    rig.off(60);
    rig.run(64);
    const auto* released60 = voiceOn(rig.engine(), 60);
    const auto* released62 = voiceOn(rig.engine(), 62);
    ASSERT_TRUE(released60 && released62 && released60->isReleasing() && released62->isReleasing());

    rig.on(65); // over the limit: the oldest releasing voice goes first
    EXPECT_TRUE(released60->isKilled());
    EXPECT_FALSE(released62->isKilled());

    // 200 samples outlast the 144-sample fade, so the killed voice is gone and 62, 64 and 65 fill
    // the three places.
    rig.run(200);
    rig.on(67); // still over: the remaining releasing voice
    EXPECT_TRUE(released62->isKilled());

    rig.run(200);
    const auto* held64 = voiceOn(rig.engine(), 64);
    ASSERT_NE(held64, nullptr);
    rig.on(69); // nothing releasing: the oldest held voice
    EXPECT_TRUE(held64->isKilled());
    EXPECT_NE(voiceOn(rig.engine(), 65), nullptr);
    EXPECT_NE(voiceOn(rig.engine(), 67), nullptr);
}

TEST(EngineNotes, GovernorLimitCapsPolyphony)
{
    Rig rig;
    rig.engine().setMaxVoices(4);
    for (int i = 0; i < 10; ++i)
        rig.on(50 + i);
    // activeVoices() also counts voices that are fading out, so the six surplus ones need time to
    // finish.
    rig.run(400);
    EXPECT_EQ(activeVoices(rig.engine()).size(), 4u);
    rig.engine().setMaxVoices(0);
    EXPECT_EQ(rig.engine().getMaxVoices(), 2);
}

TEST(EngineNotes, RestrikingAHeldNoteStartsASecondVoice)
{
    Rig rig;
    rig.on(60);
    rig.run();
    const auto* first = voiceOn(rig.engine(), 60);
    rig.on(60);
    // The old voice is released, not killed, so both stay active. voiceOn() might return either
    // one, hence the search below for a voice that isn't releasing.
    EXPECT_TRUE(first->isReleasing());
    const auto voices = activeVoices(rig.engine());
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(std::any_of(voices.begin(), voices.end(),
                            [](auto* v) { return v->getNote() == 60 && !v->isReleasing(); }));
}

TEST(EngineNotes, MonoReturnsToTheHeldNoteWithGlideAndWithoutRetrigger)
{
    Rig rig;
    rig.player.snapshot[pid::v_mode] = 1.0f;  // MONO
    rig.player.snapshot[pid::v_gmode] = 1.0f; // ALWAYS
    rig.player.snapshot[pid::v_glide] = 0.1f;
    rig.on(60);
    rig.run(4800);
    rig.on(64);
    rig.run(4800);
    ASSERT_EQ(activeVoices(rig.engine()).size(), 1u);
    const auto* voice = activeVoices(rig.engine())[0];
    EXPECT_FLOAT_EQ(voice->getPitch(), 64.0f);
    // An unchanged serial shows that the voice wasn't restarted, which the pointer alone can't
    // tell because a slot can be reused.
    const auto serial = voice->getSerial();
    const float envelopeBefore = voice->ampEnvelope();

    rig.off(64);
    // One block is about 5 ms, short enough to catch the glide on its way from 64 to 60.
    rig.run(kBlock);
    EXPECT_EQ(voice->getNote(), 60);
    EXPECT_EQ(voice->getSerial(), serial) << "returning to a held note must not restart the voice";
    EXPECT_FALSE(voice->isReleasing());
    EXPECT_GT(voice->getPitch(), 60.5f) << "the return glides";
    EXPECT_LT(voice->getPitch(), 64.0f);
    EXPECT_GT(voice->ampEnvelope(), 0.5f * envelopeBefore) << "the envelope carries on";

    rig.run(9600);
    EXPECT_FLOAT_EQ(voice->getPitch(), 60.0f);
    rig.off(60);
    EXPECT_TRUE(voice->isReleasing());
}

TEST(EngineNotes, LegatoWithoutGlideJumpsAndKeepsTheEnvelopes)
{
    Rig rig;
    rig.player.snapshot[pid::v_mode] = 2.0f;  // LEGATO
    rig.player.snapshot[pid::v_gmode] = 0.0f; // OFF
    rig.on(60);
    rig.run(4800);
    const auto* voice = activeVoices(rig.engine())[0];
    const auto serial = voice->getSerial();
    rig.on(67);
    rig.run(32);
    EXPECT_FLOAT_EQ(voice->getPitch(), 67.0f);
    EXPECT_EQ(voice->getSerial(), serial);
    EXPECT_EQ(activeVoices(rig.engine()).size(), 1u);
}

TEST(EngineNotes, PolyGlideFollowsTheGlideMode)
{
    struct Case
    {
        float glideMode;
        bool glides;
    };
    // A fresh Rig for each mode keeps the pitch of the previous case from becoming a glide's
    // starting point.
    for (auto [glideMode, glides] : {Case{0.0f, false}, Case{1.0f, true}, Case{2.0f, false}})
    {
        Rig rig;
        rig.player.snapshot[pid::v_gmode] = glideMode;
        rig.player.snapshot[pid::v_glide] = 0.5f;
        rig.on(60);
        rig.run();
        rig.on(72);
        rig.run(kBlock);
        const auto* voice = voiceOn(rig.engine(), 72);
        ASSERT_NE(voice, nullptr);
        if (glides)
        {
            // One block into the climb from 60 to 72 the pitch has moved by less than a semitone;
            // a voice that didn't glide would already be at 72.
            EXPECT_LT(voice->getPitch(), 61.0f) << "mode " << glideMode;
        }
        else
        {
            EXPECT_FLOAT_EQ(voice->getPitch(), 72.0f) << "mode " << glideMode;
        }
    }
}

TEST(EngineNotes, SustainPedalKeepsKeysThatAreStillDown)
{
    Rig rig;
    auto& engine = rig.engine();
    // MIDI controller 64 is the sustain pedal: 127 is down, 0 is up.
    rig.player.controller(0, 64, 127);
    rig.run();
    rig.on(60);
    rig.on(62);
    rig.run();
    rig.off(62);
    rig.run();
    EXPECT_FALSE(voiceOn(engine, 62)->isReleasing()) << "the pedal sustains a released key";

    rig.player.controller(rig.player.position(), 64, 0);
    rig.run();
    EXPECT_TRUE(voiceOn(engine, 62)->isReleasing());
    EXPECT_FALSE(voiceOn(engine, 60)->isReleasing()) << "a key still down keeps sounding";
}

TEST(EngineNotes, HoldLatchesUntilANewChordOrHoldOff)
{
    Rig rig;
    auto& engine = rig.engine();
    engine.hold = true;
    rig.run();
    rig.on(60);
    rig.run();
    rig.off(60);
    rig.run();
    EXPECT_FALSE(voiceOn(engine, 60)->isReleasing());
    EXPECT_TRUE(engine.display.hold.load());

    rig.on(64); // first key of a new chord lets the old one go
    rig.run();
    EXPECT_TRUE(voiceOn(engine, 60)->isReleasing());
    // 67 is struck while 64 is still down, so it joins the chord. With this line and the next
    // swapped, no key would be down, and 67 would start a new chord and release 64.
    rig.on(67);
    rig.off(64);
    rig.run();
    EXPECT_FALSE(voiceOn(engine, 64)->isReleasing());

    engine.hold = false; // 64 is up and goes; 67 is still down and stays
    rig.run();
    EXPECT_TRUE(voiceOn(engine, 64)->isReleasing());
    EXPECT_FALSE(voiceOn(engine, 67)->isReleasing());
}

TEST(EngineNotes, AllNotesOffAndAllSoundOff)
{
    Rig rig;
    rig.on(60);
    rig.on(64);
    rig.run();
    // Controller 123 is MIDI All Notes Off. The long release keeps both voices around for the loop
    // below to check.
    rig.player.controller(rig.player.position(), 123, 0);
    rig.run();
    for (auto* v : activeVoices(rig.engine()))
        EXPECT_TRUE(v->isReleasing() || v->isKilled());

    rig.on(67);
    rig.run();
    // Controller 120, All Sound Off, must silence the held 67 as well as the voices still in their
    // long release.
    rig.player.controller(rig.player.position(), 120, 0);
    rig.run(200);
    EXPECT_TRUE(activeVoices(rig.engine()).empty()) << "all sound off fades everything within 3 ms";
}
