// Centred text and fitting a text to a width, measured against the font file.

#include "FontReference.h"
#include "PixelSet.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pl::test
{
namespace
{

// Checks how OledCanvas centres, cuts and elides text, taking the expected widths from the font
// file through FontReference. The centring tests draw a text twice, once centred and once at a
// start worked out from the measured width, and compare the lit pixels. The fit and elide tests
// shorten the text one character at a time until the reference says it fits, then expect the
// canvas to give the same string. Except where a test calls setFont, they rely on a new canvas
// measuring in the font loaded here.
const char* const k6x10Path = "/usr/share/fonts/X11/misc/6x10.pcf.gz";

class TextLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so no test meets
        // a null reference.
        if (!std::filesystem::exists(k6x10Path))
            GTEST_SKIP() << k6x10Path << " is missing: scripts/setup installs xfonts-base";
        reference = std::make_unique<FontReference>(k6x10Path);
        ASSERT_TRUE(reference->loaded());
    }

    std::unique_ptr<FontReference> reference;
};

juce::String fromUtf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

std::u32string codePoints(const juce::String& text)
{
    // One element per code point, so that substr cuts between whole characters: "Grün" is five
    // UTF-8 bytes but four elements here.
    std::u32string points;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        points += static_cast<char32_t>(p.getAndAdvance());
    return points;
}

TEST_F(TextLayout, CentredTextStartsHalfItsWidthLeftOfTheCentre)
{
    // Widths 11 and 17 (odd), 6x10 advances 6: the half is rounded down.
    for (const char* text : {"AB", "ABC", "Hi!"})
    {
        const std::u32string wide = codePoints(fromUtf8(text));
        const int width = reference->width(wide);
        OledCanvas centred(64), placed(64);
        centred.drawTextCentred(64, 30, fromUtf8(text));
        // Width 11 gives 11 / 2 = 5 and a start at 59; width 17 gives 8 and a start at 56.
        placed.drawUTF8(static_cast<std::uint16_t>(64 - width / 2), 30, text);
        EXPECT_EQ(litPixels(centred), litPixels(placed)) << text;
        // Two blank canvases would also compare equal, so something must have been drawn.
        EXPECT_FALSE(litPixels(centred).empty());
    }
}

TEST_F(TextLayout, CentringATextWiderThanTheCentreAllowsStartsAtZero)
{
    // 24 characters of 6x10: 23 advances of 6 and the last glyph's ink.
    const juce::String text = juce::String::repeatedString("M", 24);
    // Half of 140 is 70, which would put the start at 64 - 70 = -6, left of the edge.
    ASSERT_GE(reference->width(std::u32string(24, U'M')), 140);
    OledCanvas centred(64), placed(64);
    centred.drawTextCentred(64, 12, text);
    placed.drawUTF8(0, 12, text.toRawUTF8());
    EXPECT_EQ(litPixels(centred), litPixels(placed));
}

TEST_F(TextLayout, CentringAnEmptyTextDrawsNothing)
{
    OledCanvas canvas(32);
    canvas.drawTextCentred(64, 12, {});
    EXPECT_TRUE(litPixels(canvas).empty());
}

TEST_F(TextLayout, FitKeepsTheLongestPrefixOfWholeCharactersThatFits)
{
    const OledCanvas canvas(32);
    const juce::String text = fromUtf8("Grün über Öl");
    const std::u32string wide = codePoints(text);
    for (int maxWidth = 0; maxWidth <= reference->width(wide) + 2; ++maxWidth)
    {
        std::size_t keep = wide.size();
        // Each prefix is measured afresh, because its last character counts only to its ink: two
        // characters with advances of 6 can be 11 wide, not 12.
        while (keep > 0 && reference->width(wide.substr(0, keep)) > maxWidth)
            --keep;
        const juce::String fitted = canvas.fit(text, maxWidth);
        EXPECT_EQ(codePoints(fitted), wide.substr(0, keep)) << "maxWidth " << maxWidth;
    }
}

// A name too wide for its room ends in "..." where it is cut: the longest
// prefix of whole characters, spaces before the cut dropped, that fits with
// the mark; a name that fits is left alone.
TEST_F(TextLayout, ElideMarksWhereANameIsCut)
{
    const OledCanvas canvas(32);
    const juce::String text = fromUtf8("My Crested Mutation");
    const std::u32string wide = codePoints(text);
    const int full = reference->width(wide);
    // Begins where one character and the mark have room; narrower widths are not checked here.
    for (int maxWidth = reference->width(U"A..."); maxWidth <= full + 2; ++maxWidth)
    {
        const auto elided = canvas.elide(text, maxWidth);
        if (maxWidth >= full)
        {
            EXPECT_EQ(elided, text) << "maxWidth " << maxWidth;
            continue;
        }
        std::size_t keep = wide.size();
        auto withMark = [&](std::size_t n)
        {
            auto prefix = wide.substr(0, n);
            // Trimmed before measuring, so keeping "My" or "My " gives the same "My...".
            while (!prefix.empty() && prefix.back() == U' ')
                prefix.pop_back();
            return prefix + U"...";
        };
        while (keep > 0 && reference->width(withMark(keep)) > maxWidth)
            --keep;
        EXPECT_EQ(codePoints(elided), withMark(keep)) << "maxWidth " << maxWidth;
        EXPECT_LE(reference->width(codePoints(elided)), maxWidth);
    }
    // An empty text gets no mark.
    EXPECT_EQ(canvas.elide({}, 10), juce::String());
}

TEST_F(TextLayout, FitOfAnEmptyTextIsEmpty)
{
    const OledCanvas canvas(32);
    EXPECT_TRUE(canvas.fit({}, 0).isEmpty());
    EXPECT_TRUE(canvas.fit({}, 100).isEmpty());
}

TEST_F(TextLayout, FitOfOneCharacterWiderThanTheWidthIsEmpty)
{
    const OledCanvas canvas(32);
    ASSERT_GT(reference->width(U"W"), 3);
    EXPECT_TRUE(canvas.fit("W", 3).isEmpty());
    // Two bytes in UTF-8, dropped as one character.
    EXPECT_TRUE(canvas.fit(fromUtf8("Ä"), 3).isEmpty());
}

TEST_F(TextLayout, FitComparesTheWidthAsAnUnsigned16BitValue)
{
    // -1 is 65535, wider than any text.
    const OledCanvas canvas(32);
    EXPECT_EQ(canvas.fit("PUMICELIGHT", -1), "PUMICELIGHT");
    // 65536 wraps to 0 in 16 bits, so not even one character fits.
    EXPECT_TRUE(canvas.fit("PUMICELIGHT", 65536).isEmpty());
}

TEST_F(TextLayout, FitMeasuresInTheCurrentFont)
{
    OledCanvas canvas(32);
    const std::u32string text = U"SECTION";
    // The pixel width stays fixed while the font changes: the larger font must cut the text, the
    // smaller one must keep it whole.
    const int wideIn6x10 = reference->width(text);
    canvas.setFont(u8g2_font_helvB12_tf);
    EXPECT_NE(canvas.fit("SECTION", wideIn6x10), "SECTION");
    canvas.setFont(u8g2_font_4x6_tf);
    EXPECT_EQ(canvas.fit("SECTION", wideIn6x10), "SECTION");
}

} // namespace
} // namespace pl::test
