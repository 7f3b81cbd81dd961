// The arpeggiator's patterns: the eight modes over up to four octaves, the
// velocity modes, CHORD's climbing octaves, and the position it publishes.

#include "ArpeggiatorFixtures.h"
#include "support/VoiceStartLog.h"

#include "dsp/arp/Arpeggiator.h"

#include <gtest/gtest.h>

#include <set>

using pl::dsp::Arpeggiator;
namespace pid = pl::pid;

namespace
{

struct Keys
{
    int note;
    float velocity = 0.8f;
};

// An arpeggiator holding `keys` (in press order), built and started.
Arpeggiator holding(const std::vector<Keys>& keys, const Arpeggiator::Settings& settings)
{
    Arpeggiator arp;
    for (const auto& k : keys)
        arp.addNote(k.note, k.velocity);
    // Comes after the last addNote, since the pattern is built from the keys already held.
    arp.build(settings.mode, settings.octaves);
    arp.start();
    return arp;
}

std::vector<std::vector<int>> steps(Arpeggiator& arp, const Arpeggiator::Settings& settings, int count)
{
    pl::dsp::Rng rng;
    std::vector<std::vector<int>> result;
    for (int i = 0; i < count; ++i)
    {
        std::vector<int> chord;
        for (const auto& n : arp.step(settings, rng))
            chord.push_back(n.note);
        result.push_back(chord);
    }
    return result;
}

// Loses the step boundaries: {{60}, {64}} and {{60, 64}} both become {60, 64}, so a caller to whom
// that matters must check the chord sizes itself.
std::vector<int> flat(const std::vector<std::vector<int>>& chords)
{
    std::vector<int> notes;
    for (const auto& c : chords)
        notes.insert(notes.end(), c.begin(), c.end());
    return notes;
}

struct PatternCase
{
    const char* name;
    int mode;
    int octaves;
    std::vector<int> keys; // in press order
    // Its length sets how many steps are taken; keep it longer than one cycle, or the wrap goes
    // untested.
    std::vector<int> expected;
};

class ArpeggiatorPattern : public ::testing::TestWithParam<PatternCase>
{
};

} // namespace

TEST_P(ArpeggiatorPattern, PlaysTheNotesInTurn)
{
    const auto& c = GetParam();
    Arpeggiator::Settings settings;
    settings.mode = c.mode;
    settings.octaves = c.octaves;
    std::vector<Keys> keys;
    for (int k : c.keys)
        keys.push_back({k});
    auto arp = holding(keys, settings);
    const auto played = steps(arp, settings, (int)c.expected.size());
    for (const auto& chord : played)
        EXPECT_EQ(chord.size(), 1u);
    EXPECT_EQ(flat(played), c.expected);
}

// CASCADE takes one key through its octaves before the next: 60, 72, then 64, 76. UPDOWN turns
// back without repeating either end, so three notes make a cycle of four, and two notes, with
// nothing between the ends, stay at two. With 110 and 120 over three octaves only 122 is added, as
// 132, 134 and 144 lie above 127.
INSTANTIATE_TEST_SUITE_P(
    Modes, ArpeggiatorPattern,
    ::testing::Values(
        PatternCase{"UpOneNoteOverThreeOctaves", Arpeggiator::kUp, 3, {60}, {60, 72, 84, 60, 72, 84, 60}},
        PatternCase{"UpDownTwoNotesAppendsNothing", Arpeggiator::kUpDown, 1, {60, 64}, {60, 64, 60, 64}},
        PatternCase{
            "CascadeTwoNotesOverTwoOctaves", Arpeggiator::kCascade, 2, {60, 64}, {60, 72, 64, 76, 60}},
        PatternCase{"UpDownThreeNotes", Arpeggiator::kUpDown, 1, {67, 60, 64}, {60, 64, 67, 64, 60, 64}},
        PatternCase{"DownUpThreeNotes", Arpeggiator::kDownUp, 1, {60, 64, 67}, {67, 64, 60, 64, 67}},
        PatternCase{"DownOverTwoOctaves", Arpeggiator::kDown, 2, {64, 60}, {76, 72, 64, 60, 76}},
        PatternCase{"UpOverFourOctaves", Arpeggiator::kUp, 4, {60}, {60, 72, 84, 96, 60}},
        PatternCase{
            "OrderKeepsThePressOrder", Arpeggiator::kOrder, 2, {64, 60, 67}, {64, 60, 67, 76, 72, 79, 64}},
        PatternCase{"NotesAbove127AreSkipped", Arpeggiator::kUp, 3, {110, 120}, {110, 120, 122, 110}}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparing sets catches both a missing entry and a foreign note. If the six entries are drawn
// evenly, 200 draws miss one with a chance of about 1e-15.
TEST(ArpeggiatorPatterns, RandomDrawsEveryEntryAndNothingElse)
{
    Arpeggiator::Settings settings;
    settings.mode = Arpeggiator::kRandom;
    settings.octaves = 2;
    auto arp = holding({{60}, {64}, {67}}, settings);
    const auto played = flat(steps(arp, settings, 200));
    const std::set<int> pattern = {60, 64, 67, 72, 76, 79};
    EXPECT_EQ(std::set<int>(played.begin(), played.end()), pattern);
    // Repeats are allowed, so a random walk is not a cycle of the pattern.
    bool repeated = false;
    for (size_t i = 1; i < played.size(); ++i)
        repeated = repeated || played[i] == played[i - 1];
    EXPECT_TRUE(repeated);
}

// Step k, counted from 0, shifts the whole chord by 12 * (k % 3), so the fourth is back at the
// played pitch. Pressing 64 before 60 shows that press order is kept, not sorted.
TEST(ArpeggiatorPatterns, ChordClimbsAnOctavePerStepAndWraps)
{
    Arpeggiator::Settings settings;
    settings.mode = Arpeggiator::kChord;
    settings.octaves = 3;
    auto arp = holding({{64}, {60}}, settings);
    const std::vector<std::vector<int>> expected = {{64, 60}, {76, 72}, {88, 84}, {64, 60}};
    EXPECT_EQ(steps(arp, settings, 4), expected);
}

// The limit counts notes that sound. The first step leaves out 47 and 48; an octave up, 120 drops
// out as 132, which lets 47 in as 59, while 48 is still one too many.
TEST(ArpeggiatorPatterns, ChordPlaysAtMostEightNotesAndSkipsThoseAbove127)
{
    Arpeggiator::Settings settings;
    settings.mode = Arpeggiator::kChord;
    settings.octaves = 2;
    std::vector<Keys> keys;
    for (int note : {120, 40, 41, 42, 43, 44, 45, 46, 47, 48})
        keys.push_back({note});
    auto arp = holding(keys, settings);
    const auto played = steps(arp, settings, 2);
    EXPECT_EQ(played[0], (std::vector<int>{120, 40, 41, 42, 43, 44, 45, 46}));
    EXPECT_EQ(played[1], (std::vector<int>{52, 53, 54, 55, 56, 57, 58, 59})) << "132 is skipped, not counted";
}

// The keys' own velocities, 0.3 and 0.9, show only in the kPlayed case. Accents go by the step,
// not the note: in CHORD both notes of a step share one value, and the fifth step is back at 1.0.
TEST(ArpeggiatorPatterns, VelocityModes)
{
    struct Case
    {
        int velocityMode;
        int mode;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {Arpeggiator::kPlayed, Arpeggiator::kUp, {0.3f, 0.9f, 0.3f, 0.9f, 0.3f}},
        {Arpeggiator::kFixed, Arpeggiator::kUp, {0.79f, 0.79f, 0.79f, 0.79f, 0.79f}},
        {Arpeggiator::kAccent, Arpeggiator::kUp, {1.0f, 0.62f, 0.8f, 0.62f, 1.0f}},
        {Arpeggiator::kAccent, Arpeggiator::kChord, {1.0f, 0.62f, 0.8f, 0.62f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        Arpeggiator::Settings settings;
        settings.mode = c.mode;
        settings.velocityMode = c.velocityMode;
        auto arp = holding({{60, 0.3f}, {64, 0.9f}}, settings);
        pl::dsp::Rng rng;
        for (float expected : c.expected)
            for (const auto& n : arp.step(settings, rng))
                EXPECT_FLOAT_EQ(n.velocity, expected)
                    << "velocity mode " << c.velocityMode << " mode " << c.mode;
    }
}

// The literals rest on 32 notes and 4 octaves: a climb of 128 entries, and 254 with the way down,
// which leaves out both ends. Entry 127 is the top (31 + 36 = 67), 128 the first one down, and 253
// is note 1, because note 0 opens the next cycle.
TEST(ArpeggiatorPatterns, AFullListStillBouncesAllTheWayDown)
{
    Arpeggiator arp;
    for (int note = 0; note < Arpeggiator::kMaxNotes + 1; ++note)
        EXPECT_EQ(arp.addNote(note, 0.5f), note < Arpeggiator::kMaxNotes);
    arp.build(Arpeggiator::kUpDown, Arpeggiator::kMaxOctaves);
    const int climb = Arpeggiator::kMaxNotes * Arpeggiator::kMaxOctaves;
    ASSERT_EQ(arp.getPatternLength(), 2 * climb - 2);
    EXPECT_EQ(arp.getPatternEntry(climb - 1).note, 31 + 36);
    EXPECT_EQ(arp.getPatternEntry(climb).note, 30 + 36);
    EXPECT_EQ(arp.getPatternEntry(2 * climb - 3).note, 1);
}

// Each render of 3000 samples holds one step, so the position read after it belongs to that step:
// the pattern index over its length, 1/3 for the second of three, or -1 when idle.
TEST(ArpeggiatorPatterns, ReachesTheVoicesAndPublishesItsPosition)
{
    pl::test::arp::Rig rig;
    rig.player.host.bpm = 240.0; // a step every 3000 samples, host stopped
    rig.set(pid::arp_oct, 3.0f);
    auto& display = rig.engine().display;
    EXPECT_FLOAT_EQ(display.arpStep.load(), -1.0f);

    pl::test::VoiceStartLog log(rig.player);
    rig.press(60);
    std::vector<float> positions;
    for (int i = 0; i < 4; ++i)
    {
        log.render(3000, 50);
        positions.push_back(display.arpStep.load());
    }
    EXPECT_EQ(log.notes(), (std::vector<int>{60, 72, 84, 60}));
    EXPECT_EQ(positions, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 0.0f}));

    rig.lift(60);
    EXPECT_FLOAT_EQ(display.arpStep.load(), -1.0f);
    EXPECT_FALSE(rig.engine().arpeggiator().isRunning());
    // Earlier notes may still be fading, so an active voice is fine as long as it is releasing.
    for (int i = 0; i < pl::dsp::Engine::kNumVoices; ++i)
    {
        const auto& v = rig.engine().voice(i);
        EXPECT_TRUE(!v.isActive() || v.isReleasing()) << "voice " << i;
    }
}

TEST(ArpeggiatorPatterns, ModeAndOctaveChangesApplyWithoutNewKeys)
{
    pl::test::arp::Rig rig;
    rig.player.host.bpm = 240.0;
    rig.set(pid::arp_latch, 1.0f);
    pl::test::VoiceStartLog log(rig.player);
    rig.press(60);
    rig.press(64);
    rig.lift(60);
    rig.lift(64);
    log.render(9000, 50);

    rig.set(pid::arp_mode, (float)Arpeggiator::kDown);
    rig.set(pid::arp_oct, 2.0f);
    // Cleared after both changes, so that only notes of the new pattern are counted: 24000 samples
    // at 3000 a step make 8.
    log.clear();
    log.render(24000, 50);
    const std::vector<int> down = {76, 72, 64, 60};
    const auto notes = log.notes();
    ASSERT_EQ(notes.size(), 8u);
    // Where in the cycle the change lands is left open, so each note is checked against the one
    // before: 60, at index 3, must lead to (3 + 1) % 4 = 0, which is 76.
    for (size_t i = 1; i < notes.size(); ++i)
    {
        const auto at = std::find(down.begin(), down.end(), notes[i - 1]);
        ASSERT_NE(at, down.end()) << notes[i - 1];
        EXPECT_EQ(notes[i], down[(size_t)(at - down.begin() + 1) % down.size()]) << "step " << i;
    }
}
