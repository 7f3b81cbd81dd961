// Reading Scala keyboard mappings: every field, the unmapped keys, and the
// broken files refused with the line at fault named.

#include "dsp/tuning/KeyboardMap.h"
#include "TuningFixtures.h"

#include <gtest/gtest.h>

using pl::dsp::KeyboardMap;
namespace fixture = pl::test::tuning;

// The nine short lines before the entries are read in a fixed order, so each gets a different
// value here; two fields swapped by the reader would show up.
TEST(KeyboardMap, ReadsEveryField)
{
    // The first line is a comment, and the size line carries text after its number; neither
    // disturbs the values. The blank line after the entry 3 ends nothing and adds no entry.
    const auto read = KeyboardMap::read("! a map\n"
                                        "5 ! size\n"
                                        "20\n"
                                        "100\n"
                                        "62\n"
                                        "64\n"
                                        "261.6256\n"
                                        "7\n"
                                        "0\nx\n3\n\n! left out: the last two are unmapped\n");
    ASSERT_TRUE(read) << read.error;
    const KeyboardMap& map = *read.value;
    EXPECT_EQ(map.mapSize, 5);
    EXPECT_EQ(map.firstKey, 20);
    EXPECT_EQ(map.lastKey, 100);
    EXPECT_EQ(map.middleKey, 62);
    EXPECT_EQ(map.referenceKey, 64);
    EXPECT_DOUBLE_EQ(map.referenceHz, 261.6256);
    EXPECT_EQ(map.octaveDegree, 7);
    // Only the three entries written in the file are stored, although the size is 5. Code that
    // indexes degrees by a position up to mapSize must therefore treat positions 3 and 4 as
    // unmapped.
    EXPECT_EQ(map.degrees, (std::vector<int>{0, KeyboardMap::kUnmapped, 3}));

    // Key 62 plays the first entry; five keys on, a repeat higher; below, a repeat lower.
    struct Case
    {
        int key;
        bool sounds;
        std::int64_t entry, repeats;
    };
    // The position is the key's distance from middle key 62, wrapped into 0 to 4 by rounding down.
    // Key 59 is -3, which is one repeat lower at position 2, so entry 3 and repeats -1. Key 19 is
    // -43, also position 2, so it is silent only because it lies below the first key, 20.
    for (const Case& c :
         {Case{62, true, 0, 0}, Case{63, false, 0, 0}, Case{64, true, 3, 0}, Case{65, false, 0, 0},
          Case{66, false, 0, 0}, Case{67, true, 0, 1}, Case{61, false, 0, 0}, Case{59, true, 3, -1},
          Case{57, true, 0, -1}, Case{19, false, 0, 0}, Case{101, false, 0, 0}})
    {
        EXPECT_EQ(map.sounds(c.key), c.sounds) << c.key;
        // Silent cases carry placeholder zeros for entry and repeats, so they stop here.
        if (!c.sounds || c.key < map.firstKey || c.key > map.lastKey) continue;
        const auto degree = map.degreeOf(c.key);
        ASSERT_TRUE(degree.has_value()) << c.key;
        EXPECT_EQ(degree->entry, c.entry) << c.key;
        EXPECT_EQ(degree->repeats, c.repeats) << c.key;
    }
}

TEST(KeyboardMap, ALinearMapGivesEveryKeyTheNextDegree)
{
    // A size of 0 leaves no pattern to wrap around: the entry is simply the key minus the middle
    // key, 75 - 60 = 15, and repeats stays 0.
    const auto read = KeyboardMap::read("0\n0\n127\n60\n69\n440.0\n0\n");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->degreeOf(59)->entry, -1);
    EXPECT_EQ(read.value->degreeOf(75)->entry, 15);
    EXPECT_EQ(read.value->degreeOf(75)->repeats, 0);
}

TEST(KeyboardMap, ReadsTheFixtures)
{
    const auto a432 = KeyboardMap::read(fixture::k432Map);
    ASSERT_TRUE(a432) << a432.error;
    EXPECT_DOUBLE_EQ(a432.value->referenceHz, 432.0);
    const auto white = KeyboardMap::read(fixture::kWhiteKeysMap);
    ASSERT_TRUE(white) << white.error;
    // Key 61 is a black key and 62 a white one, so neighbours must differ.
    EXPECT_FALSE(white.value->sounds(61));
    EXPECT_TRUE(white.value->sounds(62));
}

TEST(KeyboardMap, RefusesBrokenFilesNamingTheLine)
{
    struct Case
    {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "line 1: the file ends before the map size"},
        {"12\n0\n127\n60\n69\n", "line 6: the file ends before the reference frequency"},
        {"12\n0\n127\n60\n69\n440.0\n", "line 7: the file ends before the formal octave's degree"},
        {"twelve\n", "line 1: the map size \"twelve\" is not a whole number"},
        {"-1\n", "line 1: the map size must lie from 0 to 1024, not -1"},
        {"9223372036854775809.0\n", "line 1: the map size \"9223372036854775809.0\" is not a whole number"},
        {"12\n0\n127\n60\n99999999999999999999\n", "line 5: the reference key \"9999"},
        {"12\n0\n128\n", "line 3: the last key must lie from 0 to 127, not 128"},
        {"12\n60\n59\n", "line 3: the last key (59) lies below the first (60)"},
        {"12\n0\n127\n60\n69\n0.0\n12\n", "line 6: the reference frequency \"0.0\" is not a positive"},
        {"12\n0\n127\n60\n69\n-440\n12\n", "line 6: the reference frequency \"-440\" is not a positive"},
        {"12\n0\n127\n60\n69\n" + std::string(400, '9') + ".0\n12\n", "line 6: the reference frequency"},
        {"12\n0\n127\n60\n69\nA440\n12\n", "line 6: the reference frequency \"A440\""},
        {"12\n0\n127\n60\n69\n440\n-12\n", "line 7: the formal octave's degree \"-12\""},
        {"2\n0\n127\n60\n69\n440\n2\n0\n1\n2\n", "line 10: more entries than the map size (2)"},
        {"2\n0\n127\n60\n69\n440\n2\n0\ny\n", "line 9: the mapping's entry \"y\" is neither"},
        {"2\n0\n127\n60\n69\n440\n2\n0\n-1\n", "line 9: the mapping's entry \"-1\" is neither"},
        {"2\n0\n127\n60\n69\n440\n2\n0\n\xFF\n", "line 9: the text is not UTF-8"},
    };
    for (const Case& c : cases)
    {
        const auto read = KeyboardMap::read(c.text);
        EXPECT_FALSE(read) << c.expected;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; expected texts may stop before the message does.
        EXPECT_EQ(read.error.rfind(c.expected, 0), 0u) << "got: " << read.error;
    }
}
