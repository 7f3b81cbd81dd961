// Reading Scala scales: the forms of pitch the format allows, and every kind
// of broken file refused with the line at fault named.

#include "dsp/tuning/Scale.h"
#include "TuningFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using pl::dsp::Scale;
namespace fixture = pl::test::tuning;

TEST(Scale, ReadsCentsRatiosAndWholeNumbers)
{
    // The form decides the unit: a number with a point is cents, even a bare "701.", while "3/2"
    // and a plain "2" are ratios, the latter 2/1 or 1200 cents. Text after a count or pitch is
    // ignored, and so are blank lines and comments among the pitches.
    const auto read = Scale::read("! mixed.scl\n"
                                  "! a comment before the description\n"
                                  "  Mixed forms  \n"
                                  " 5 notes, then text\n"
                                  "100.0\n"
                                  "-50.5 below the first note is allowed\n"
                                  "3/2\n"
                                  "! a comment among the pitches\n"
                                  "\n"
                                  "701.\n"
                                  "2\n");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->description, "Mixed forms");
    ASSERT_EQ(read.value->size(), 5);
    const double expected[] = {100.0, -50.5, 1200.0 * std::log2(1.5), 701.0, 1200.0};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(read.value->cents[(size_t)i], expected[i], 1e-9) << i;
    // The period is the last pitch, not a fixed octave; here it is the ratio 2.
    EXPECT_DOUBLE_EQ(read.value->period(), 1200.0);
}

TEST(Scale, KeepsAnEmptyDescriptionAndWindowsLineEnds)
{
    // A blank line in the description's place is the description, unlike one among the pitches.
    // The carriage returns must be stripped, or the description would hold one instead of being
    // empty.
    const auto read = Scale::read("!\r\n\r\n1\r\n3/1\r\n");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->description, "");
    EXPECT_NEAR(read.value->period(), 1200.0 * std::log2(3.0), 1e-9);
}

TEST(Scale, ReadsTheFixtures)
{
    const auto equal = Scale::read(fixture::equal19Scale());
    ASSERT_TRUE(equal) << equal.error;
    EXPECT_EQ(equal.value->size(), 19);
    EXPECT_EQ(equal.value->description, "19-tone equal temperament");
    const auto just = Scale::read(fixture::kJustScale);
    ASSERT_TRUE(just) << just.error;
    EXPECT_EQ(just.value->size(), 7);
    // The list leaves out the starting note at 0 cents, so index 1 is the second pitch above it,
    // here 5/4.
    EXPECT_NEAR(just.value->cents[1], 1200.0 * std::log2(1.25), 1e-9);
    const auto bp = Scale::read(fixture::kBohlenPierceScale);
    ASSERT_TRUE(bp) << bp.error;
    EXPECT_EQ(bp.value->size(), 13);
}

TEST(Scale, DegreesCountOnThroughThePeriods)
{
    // Taken by value, since the read result is a temporary that is gone after this statement.
    const auto bp = *Scale::read(fixture::kBohlenPierceScale).value;
    const double tritave = 1200.0 * std::log2(3.0);
    EXPECT_DOUBLE_EQ(bp.degreeCents(0), 0.0);
    EXPECT_NEAR(bp.degreeCents(13), tritave, 1e-9);
    EXPECT_NEAR(bp.degreeCents(14), tritave + 146.304, 1e-9);
    // Degrees below zero round down to a period: -1 is one period lower plus the twelfth pitch,
    // -1901.955 + 1755.651 = -146.304 cents. Rounding toward zero would pick the wrong period.
    // Likewise -26 is exactly two periods down, with nothing left over.
    EXPECT_NEAR(bp.degreeCents(-1), -tritave + 1755.651, 1e-9);
    EXPECT_NEAR(bp.degreeCents(-26), -2.0 * tritave, 1e-9);
}

TEST(Scale, HoldsUpTo1024Notes)
{
    std::string text = "big\n1024\n";
    // std::to_string writes six decimals, so each line has a point and is read as cents; the last
    // is 1200.000000, a valid period.
    for (int i = 1; i <= 1024; ++i)
        text += std::to_string(1200.0 * i / 1024.0) + "\n";
    const auto read = Scale::read(text);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->size(), 1024);
}

TEST(Scale, RefusesBrokenFilesNamingTheLine)
{
    struct Case
    {
        // A std::string rather than a C string, because one case contains a zero byte and others
        // are built by joining pieces.
        std::string text;
        const char* expected; // the start of the message
    };
    // The first eight bytes are a valid scale and the rest is a comment, so size alone causes the
    // refusal. That message names no line.
    const std::string tooLarge = "x\n1\n2/1\n" + std::string(pl::dsp::kMaxTuningFileBytes, '!');
    // Near misses sit side by side. "nan." has a point, so it fails as cents, while "inf" has none
    // and fails as neither form. 9223372036854775809 is just past a signed 64-bit integer, and 400
    // nines are past a double. A last pitch of 0 cents or less is refused, though earlier pitches
    // may be negative. ED A0 80 would encode a surrogate, which UTF-8 forbids. The zero-byte case
    // passes its length, 12, because the text would otherwise end at the zero.
    const Case cases[] = {
        {"", "line 1: the file ends before the scale's description line"},
        {"! only comments\n!\n", "line 3: the file ends before the scale's description line"},
        {"desc\n", "line 2: the file ends before the number of notes"},
        {"desc\ntwelve\n100.0\n", "line 2: \"twelve\" is not a number of notes"},
        {"desc\n0\n", "line 2: a scale holds 1 to 1024 notes, not 0"},
        {"desc\n-3\n100.0\n", "line 2: a scale holds 1 to 1024 notes, not -3"},
        {"desc\n1025\n", "line 2: a scale holds 1 to 1024 notes, not 1025"},
        {"desc\n9223372036854775809\n", "line 2: \"9223372036854775809\" is not a number of notes"},
        {"desc\n3\n100.0\n200.0\n", "line 5: the file ends after 2 of the 3 pitches"},
        {"desc\n2\n100.0\n200.0\n300.0\n", "line 5: more pitches than the 2"},
        {"desc\n2\n0/1\n2/1\n", "line 3: the ratio \"0/1\" is not positive"},
        {"desc\n2\n-3/2\n2/1\n", "line 3: the ratio \"-3/2\" is not positive"},
        {"desc\n2\n3/0\n2/1\n", "line 3: the ratio \"3/0\" divides by zero"},
        {"desc\n1\n0\n", "line 3: the ratio \"0\" is not positive"},
        {"desc\n1\n" + std::string(400, '9') + ".0\n", "line 3: \"9999"},
        {"desc\n1\n" + std::string(40, '9') + "/2\n", "line 3: the ratio \"9999"},
        {"desc\n1\n2.0.0\n", "line 3: \"2.0.0\" is not a number of cents"},
        {"desc\n1\nnan.\n", "line 3: \"nan.\" is not a number of cents"},
        {"desc\n1\ninf\n", "line 3: \"inf\" is neither cents"},
        {"desc\n1\n1e9.\n", "line 3: \"1e9.\" is not a number of cents"},
        {"desc\n1\n2000000.0\n", "line 3: \"2000000.0\" cents lies further"},
        {"desc\n2\n100.0\n0.0\n", "line 4: the period (the last pitch) must rise above the first note"},
        {"desc\n2\n100.0\n-1200.0\n", "line 4: the period (the last pitch) must rise"},
        {"desc\n2\n100.0\n1/1\n", "line 4: the period"},
        {"desc\n1\n\xC3\x28.0\n", "line 3: the text is not UTF-8"},
        {"caf\xE9\n1\n2/1\n", "line 1: the text is not UTF-8"},
        {"desc\n1\n\xED\xA0\x80\n", "line 3: the text is not UTF-8"},
        {std::string("desc\n1\n2/1\0\n", 12), "line 3: the text holds a zero byte"},
        {tooLarge, "the file is "},
    };
    for (const Case& c : cases)
    {
        const auto read = Scale::read(c.text);
        EXPECT_FALSE(read) << c.expected;
        // Only the start is compared, so long quoted input such as the run of nines need not be
        // spelled out.
        EXPECT_EQ(read.error.rfind(c.expected, 0), 0u) << "got: " << read.error;
    }
}
