// The table a scale and a map make: each key's frequency as the Scala
// formats define it, the keys that do not sound, and the standard default.

#include "dsp/tuning/KeyboardMap.h"
#include "dsp/tuning/Scale.h"
#include "dsp/tuning/TuningMailbox.h"
#include "dsp/tuning/TuningTable.h"
#include "TuningFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using pl::dsp::KeyboardMap;
using pl::dsp::Scale;
using pl::dsp::TuningTable;
namespace fixture = pl::test::tuning;

namespace
{

// Builds a table from Scala texts, where an empty text selects the standard scale or map. Pass
// only texts that read successfully, as the parsed value is dereferenced unchecked. A failed build
// is recorded as a test failure with its error and yields a default table, so the caller runs on
// without touching an empty optional.
TuningTable tableOf(const std::string& scl, const std::string& kbm = {})
{
    const auto scale = scl.empty() ? Scale::standard() : *Scale::read(scl).value;
    const auto map = kbm.empty() ? KeyboardMap::standard() : *KeyboardMap::read(kbm).value;
    std::string error;
    const auto table = TuningTable::build(scale, map, error);
    EXPECT_TRUE(table.has_value()) << error;
    return table.value_or(TuningTable{});
}

// Signed distance, positive when hz is the higher: 880 against 440 gives 1200, one octave.
// Tolerances in cents weigh low and high keys alike, which a tolerance in Hz would not.
double centsBetween(double hz, double referenceHz)
{
    return 1200.0 * std::log2(hz / referenceHz);
}

} // namespace

TEST(TuningTable, TheDefaultIsEveryKeyItsOwnNumber)
{
    const TuningTable standard;
    EXPECT_TRUE(standard.isStandard());
    EXPECT_EQ(standard.keysPerOctave(), 12);
    for (int key = 0; key < TuningTable::kNumKeys; ++key)
    {
        // Exact comparison works because whole numbers this small have exact float values.
        EXPECT_EQ(standard.pitch(key), (float)key);
        EXPECT_TRUE(standard.sounds(key));
    }
    EXPECT_DOUBLE_EQ(standard.frequency(69), 440.0);
}

TEST(TuningTable, TwelveEqualStepsFromAFileMatchTheStandard)
{
    // In a Scala file a number with a period is in cents and one without is a ratio, hence "100."
    // beside "2/1".
    const auto table = tableOf("12-TET\n12\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n"
                               "1100.\n2/1\n");
    // Pitches that agree to within rounding do not make a table standard.
    EXPECT_FALSE(table.isStandard());
    for (int key = 0; key < TuningTable::kNumKeys; ++key)
        EXPECT_NEAR(table.pitch(key), (float)key, 2e-5f) << key;
}

TEST(TuningTable, NineteenEqualLeavesA440AndStepsBy19ths)
{
    const auto table = tableOf(fixture::equal19Scale());
    EXPECT_EQ(table.keysPerOctave(), 19);
    for (int key = 0; key < TuningTable::kNumKeys; ++key)
    {
        // Key 88 lies 19 keys above 69, so it comes out at 880 Hz.
        const double expected = 440.0 * std::exp2((key - 69) / 19.0);
        EXPECT_NEAR(centsBetween(table.frequency(key), expected), 0.0, 0.01) << key;
    }
}

TEST(TuningTable, JustScaleRepeatsByOctavesFromMiddleC)
{
    const auto table = tableOf(fixture::kJustScale);
    // Degree 0 on key 60; key 69 is degree 9 = one octave and 5/4 up, held at 440 Hz.
    const double middleC = 440.0 / (2.0 * 5.0 / 4.0);
    for (int key = 0; key < TuningTable::kNumKeys; ++key)
    {
        const int degree = key - 60;
        // floor, unlike integer division, rounds down below key 60 too. Key 59 has degree -1 and
        // octave -1, so the index is -1 + 7 = 6, the 15/8 of the octave below; truncation would
        // give index -1.
        const int octave = (int)std::floor(degree / 7.0);
        const double expected = middleC * std::exp2(octave) * fixture::kJustRatios[degree - 7 * octave];
        const double pitch = std::log2(expected / 440.0) * 12.0 + 69.0;
        // Such keys are held at the limits and no longer follow the scale's formula.
        if (pitch > TuningTable::kHighestPitch || pitch < TuningTable::kLowestPitch) continue;
        EXPECT_NEAR(centsBetween(table.frequency(key), expected), 0.0, 0.01) << key;
    }
}

TEST(TuningTable, AReferenceOf432MovesEveryKey)
{
    // Only the reference moves, so each key drops by the same 1200 × log2(432/440), about 31.8
    // cents.
    const auto table = tableOf({}, fixture::k432Map);
    EXPECT_NEAR(table.frequency(69), 432.0, 1e-3); // pitches are floats: a ten-thousandth of a cent
    for (int key = 0; key < TuningTable::kNumKeys; ++key)
        EXPECT_NEAR(centsBetween(table.frequency(key), 432.0 * std::exp2((key - 69) / 12.0)), 0.0, 0.01);
}

TEST(TuningTable, UnmappedKeysAndKeysOutsideTheMapDoNotSound)
{
    const auto white = tableOf(fixture::kJustScale, fixture::kWhiteKeysMap);
    // The 12-entry pattern repeats both ways from key 60: 49 falls on entry 1 and 106 on entry 10,
    // both x.
    for (int key : {61, 63, 66, 68, 70, 49, 106})
        EXPECT_FALSE(white.sounds(key)) << key;
    for (int key : {60, 62, 64, 65, 67, 69, 71, 72, 48})
        EXPECT_TRUE(white.sounds(key)) << key;
    // Key 69 is degree 5 (5/3) and holds 440 Hz; key 72 an octave above 60.
    EXPECT_NEAR(white.frequency(69), 440.0, 1e-9);
    EXPECT_NEAR(centsBetween(white.frequency(60), 440.0 * 3.0 / 5.0), 0.0, 0.01);
    EXPECT_NEAR(centsBetween(white.frequency(72), 2.0 * white.frequency(60)), 0.0, 0.01);
    // Key 67 is entry 7 of the map, which holds degree 4, the 3/2.
    EXPECT_NEAR(centsBetween(white.frequency(67), 1.5 * white.frequency(60)), 0.0, 0.01);

    // A map of size 0 lists no entries and maps keys to degrees in a straight line. Its first and
    // last keys, 48 and 72, both sound.
    const auto narrow = tableOf({}, "0\n48\n72\n60\n69\n440\n0\n");
    EXPECT_FALSE(narrow.sounds(47));
    EXPECT_TRUE(narrow.sounds(48));
    EXPECT_TRUE(narrow.sounds(72));
    EXPECT_FALSE(narrow.sounds(73));
}

TEST(TuningTable, AnUnmappedReferenceKeyIsRefused)
{
    std::string error;
    // The map itself must read successfully; the refusal comes from build. Key 61 is entry 1
    // counted from middle key 60, which is the x.
    const auto map = *KeyboardMap::read("12\n0\n127\n60\n61\n440\n12\n0\nx\n").value;
    EXPECT_FALSE(TuningTable::build(Scale::standard(), map, error).has_value());
    EXPECT_NE(error.find("reference key 61 is unmapped"), std::string::npos) << error;
}

TEST(TuningTable, KeysTunedOutOfRangeAreHeldAtItsEnds)
{
    // One note an octave wide, every key a whole octave from the last.
    const auto table = tableOf("octaves\n1\n2/1\n");
    EXPECT_EQ(table.pitch(127), TuningTable::kHighestPitch);
    EXPECT_EQ(table.pitch(0), TuningTable::kLowestPitch);
    // One key above the reference is already a full octave, 880 Hz or pitch 81.
    EXPECT_NEAR(table.pitch(70), 69.0f + 12.0f, 1e-4f);
}

TEST(TuningTable, TheMailboxHandsOverTheNewestTable)
{
    pl::dsp::TuningMailbox mailbox;
    TuningTable taken;
    EXPECT_FALSE(mailbox.take(taken));
    const auto equal19 = tableOf(fixture::equal19Scale());
    const auto a432 = tableOf({}, fixture::k432Map);
    mailbox.post(equal19);
    // Replaces the table still waiting, so the take below yields this one, and a second take finds
    // nothing.
    mailbox.post(a432);
    ASSERT_TRUE(mailbox.take(taken));
    EXPECT_EQ(taken, a432);
    EXPECT_FALSE(mailbox.take(taken));
    mailbox.post(equal19);
    ASSERT_TRUE(mailbox.take(taken));
    EXPECT_EQ(taken, equal19);
}

TEST(TuningTable, TheMailboxNeverHandsOverAHalfWrittenTable)
{
    // The writer posts tables whose keys all hold one number, counting up;
    // the reader must only ever see whole tables, and the last one in the end.
    pl::dsp::TuningMailbox mailbox;
    constexpr int kTables = 20000;
    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            for (int n = 1; n <= kTables; ++n)
            {
                TuningTable table;
                // Neighbouring tables differ in every key, so a mix of two would show as unequal
                // pitches.
                for (int key = 0; key < TuningTable::kNumKeys; ++key)
                    table.retune(key, (float)(n % 100));
                mailbox.post(table);
            }
            // Set only after the last post, which lets the reader treat an empty mailbox as final
            // once it has seen the flag.
            done = true;
        });
    TuningTable taken;
    int torn = 0, seen = 0;
    for (;;)
    {
        // Read before taking: a table posted before the writer finished is still taken.
        const bool finished = done;
        if (mailbox.take(taken))
        {
            ++seen;
            for (int key = 1; key < TuningTable::kNumKeys; ++key)
                torn += taken.pitch(key) != taken.pitch(0) ? 1 : 0;
        }
        else if (finished)
            break;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    // Tables replaced before being taken are never seen, so the count has no fixed value, but the
    // loop cannot end before the last one is taken.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(taken.pitch(0), (float)(kTables % 100)); // the last one posted arrives
}
