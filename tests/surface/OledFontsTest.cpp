// The six fonts as the canvas draws and measures them, checked against the
// X11 font files they were made from.

#include "FontReference.h"
#include "PixelSet.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pl::test
{
namespace
{

struct FontCase
{
    const char* name;
    const OledFont* font;
    const char* path;
};

// Lets GoogleTest print a failing parameter by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const FontCase& c)
{
    return out << c.name;
}

const FontCase kFonts[] = {
    {"font4x6", &u8g2_font_4x6_tf, "/usr/share/fonts/X11/misc/4x6.pcf.gz"},
    {"font5x7", &u8g2_font_5x7_tf, "/usr/share/fonts/X11/misc/5x7.pcf.gz"},
    {"font6x10", &u8g2_font_6x10_tf, "/usr/share/fonts/X11/misc/6x10.pcf.gz"},
    {"font7x14B", &u8g2_font_7x14B_tf, "/usr/share/fonts/X11/misc/7x14B.pcf.gz"},
    {"helvB08", &u8g2_font_helvB08_tf, "/usr/share/fonts/X11/100dpi/helvB08.pcf.gz"},
    {"helvB12", &u8g2_font_helvB12_tf, "/usr/share/fonts/X11/100dpi/helvB12.pcf.gz"},
};

// Goes from code points to UTF-8 through juce::String, so the canvas gets bytes while the
// reference reads the same text as code points.
std::string utf8(const std::u32string& text)
{
    juce::String s;
    for (const char32_t c : text)
        s += juce::String::charToString(static_cast<juce::juce_wchar>(c));
    return s.toStdString();
}

// Runs each test once per entry of kFonts, with the matching font file opened as the reference.
class Font : public ::testing::TestWithParam<FontCase>
{
protected:
    // A skip or a fatal failure in here keeps the test body from running, so the bodies may use
    // reference without checking it.
    void SetUp() override
    {
        if (!std::filesystem::exists(GetParam().path))
            GTEST_SKIP() << GetParam().path
                         << " is missing: scripts/setup installs xfonts-base and xfonts-100dpi";
        reference = std::make_unique<FontReference>(GetParam().path);
        ASSERT_TRUE(reference->loaded()) << "FreeType cannot read " << GetParam().path;
    }

    // Where the font file puts the text's inked pixels with the pen starting
    // at x on baseline y: a bitmap's top row lies `top` rows above the
    // baseline, so its row r is drawn at y - top + r.
    PixelSet expectedText(int x, int y, const std::u32string& text, int height) const
    {
        // Being a set, it holds a pixel once even where two glyphs both ink it.
        PixelSet set;
        for (const char32_t c : text)
        {
            const ReferenceGlyph g = reference->glyph(c);
            for (int r = 0; r < g.rows; ++r)
                for (int col = 0; col < g.columns; ++col)
                {
                    const int px = x + g.left + col, py = y - g.top + r;
                    // Clipping is per pixel, so a glyph that crosses the frame's edge keeps the
                    // part inside it.
                    if (g.inked(r, col) && px >= 0 && px < 128 && py >= 0 && py < height)
                        set.insert({px, py});
                }
            x += g.present ? g.advance : 0;
        }
        return set;
    }

    std::unique_ptr<FontReference> reference;
};

TEST_P(Font, EveryCharacterDrawsAndMeasuresAsInTheFontFile)
{
    OledCanvas canvas(64);
    canvas.setFont(*GetParam().font);
    std::vector<char32_t> codes;
    // The two ranges leave out 127 to 159, which are control characters.
    for (char32_t c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (char32_t c = 160; c <= 255; ++c)
        codes.push_back(c);

    for (const char32_t c : codes)
    {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
        // The canvas is reused, so the previous character has to be wiped before the pixels are
        // compared.
        std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0);
        const std::string text = utf8({c});
        const ReferenceGlyph g = reference->glyph(c);

        const int advance = canvas.drawUTF8(40, 40, text.c_str());
        EXPECT_EQ(litPixels(canvas), expectedText(40, 40, {c}, 64));
        EXPECT_EQ(advance, g.present ? g.advance : 0);
        // Drawing returns the pen's advance, while measuring stops at the last ink: a glyph with
        // advance 6 and ink ending at 5 gives 6 and 5. A blank such as the space measures its full
        // advance.
        EXPECT_EQ(canvas.getUTF8Width(text.c_str()), !g.present ? 0 : g.hasInk() ? g.inkRight() : g.advance);
    }
}

TEST_P(Font, TextsMeasureTheirAdvancesUpToTheLastGlyphsInk)
{
    OledCanvas canvas(64);
    canvas.setFont(*GetParam().font);
    // "a " and " " end in a glyph without ink, so that glyph counts with its full advance. The
    // empty text measures 0.
    for (const std::u32string text : {U"Hi!", U"ml", U"x.", U"AB|", U"W1", U"a ", U"ÿé", U"7,", U"", U" "})
    {
        const std::string bytes = utf8(text);
        SCOPED_TRACE(bytes);
        EXPECT_EQ(canvas.getUTF8Width(bytes.c_str()), reference->width(text));
        std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0);
        canvas.drawUTF8(3, 30, bytes.c_str());
        EXPECT_EQ(litPixels(canvas), expectedText(3, 30, text, 64));
    }
}

// The tables hold code points 32-126 and 160-255 only, so the euro sign and
// the rest lie outside every font even where the X11 file has them; U+0080
// is a control character.
TEST_P(Font, ACharacterTheFontLacksDrawsNothingAndHasNoWidth)
{
    OledCanvas canvas(32);
    canvas.setFont(*GetParam().font);
    // In UTF-8 these take three, two, three and four bytes, so skipping has to work for each of
    // those lengths.
    for (const std::u32string missing : {U"\u20ac", U"\u0080", U"\u4e00", U"\U0001F600"})
    {
        const std::string bytes = utf8(missing);
        EXPECT_EQ(canvas.drawUTF8(10, 20, bytes.c_str()), 0);
        EXPECT_EQ(canvas.getUTF8Width(bytes.c_str()), 0);
        EXPECT_TRUE(litPixels(canvas).empty());

        // The missing character stands once after the A, where it must not replace it as the last
        // glyph measured, and once before it, where it must not move the pen.
        const std::string after = utf8(U"A" + missing), before = utf8(missing + U"A");
        EXPECT_EQ(canvas.getUTF8Width(after.c_str()), reference->width(U"A"));
        canvas.drawUTF8(10, 20, before.c_str());
        EXPECT_EQ(litPixels(canvas), expectedText(10, 20, U"A", 32));
        // Cleared at the end of the round because the next one expects an empty frame after
        // drawing its missing character.
        std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0);
    }
}

TEST_P(Font, TextPartlyOutsideTheFrameIsClipped)
{
    struct Place
    {
        int x, y;
    };
    // The places cut the text at the right edge, at the top and at the bottom. Baselines 35 and 36
    // lie below the last row, 31, so only the upper parts of glyphs can show.
    for (const Place place : {Place{120, 4}, Place{0, 2}, Place{60, 35}, Place{125, 36}, Place{127, 10}})
    {
        OledCanvas canvas(32);
        canvas.setFont(*GetParam().font);
        canvas.drawUTF8(static_cast<std::uint16_t>(place.x), static_cast<std::uint16_t>(place.y), "Wgj{");
        EXPECT_EQ(litPixels(canvas), expectedText(place.x, place.y, U"Wgj{", 32))
            << place.x << ", " << place.y;
    }
}

// GoogleTest puts these names into the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(OledFonts, Font, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

// Both canvases keep their default font and are compared with each other, so this test needs no
// font files.
TEST(OledFonts, BytesThatAreNotWellFormedUtf8DrawNothing)
{
    OledCanvas expected(32), canvas(32);
    expected.drawUTF8(5, 20, "AB");
    // In turn: a byte UTF-8 never uses, a lead byte without its continuation, an overlong form, an
    // encoded surrogate and a lone continuation byte. The B after each must survive, so a decoder
    // may not swallow it along with the bad bytes. The literals are split because a hex escape
    // would otherwise take the B as another digit.
    for (const char* text : {"A\xff"
                             "B",
                             "A\xc3"
                             "B",
                             "A\xc0\x81"
                             "B",
                             "A\xed\xa0\x80"
                             "B",
                             "A\x80"
                             "B"})
    {
        std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0);
        canvas.drawUTF8(5, 20, text);
        EXPECT_EQ(litPixels(canvas), litPixels(expected));
        EXPECT_EQ(canvas.getUTF8Width(text), expected.getUTF8Width("AB"));
    }
    // Here the text ends right after a lead byte, so decoding has to stop at the terminating zero
    // instead of reading a continuation beyond it.
    EXPECT_EQ(canvas.getUTF8Width("\xc3"), 0);
}

} // namespace
} // namespace pl::test
