#pragma once

// A one-bit bitmap font for the controller's OLED screens, made from one of
// X11's bitmap fonts by tools/pumicelight-fontgen (see OledFonts.cpp).

#include <cstdint>

namespace pl
{

// One character's bitmap, trimmed to its inked pixels. xOffset is the first
// inked column relative to the pen position, yOffset the lowest inked row
// relative to the baseline (up is positive, as in the X11 fonts).
struct OledGlyph
{
    std::uint16_t bits = 0; // byte offset of the bitmap in the font's bitmap table
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::int8_t xOffset = 0;
    std::int8_t yOffset = 0;
    std::uint8_t advance = 0;
    std::uint8_t present = 0; // 0: the font has no such character
};

// Code points 32-126 and 160-255, in that order. Each bitmap is stored row
// by row, most significant bit first, rows packed without padding so that
// a glyph starts on a byte boundary.
struct OledFont
{
    static constexpr int kGlyphCount = 95 + 96;

    const char* name;
    const OledGlyph* glyphs; // kGlyphCount entries
    const std::uint8_t* bitmaps;

    // nullptr when the font lacks the character.
    const OledGlyph* find(std::uint32_t codePoint) const noexcept
    {
        int index = -1;
        if (codePoint >= 32 && codePoint <= 126)
            index = static_cast<int>(codePoint) - 32;
        else if (codePoint >= 160 && codePoint <= 255)
            index = static_cast<int>(codePoint) - 160 + 95;
        if (index < 0 || glyphs[index].present == 0) return nullptr;
        return glyphs + index;
    }
};

// The six fonts the screens use, named after the fonts of the monochrome
// graphics library the screens were first drawn with, so that screen code
// reads the same.
// NOLINTBEGIN(readability-identifier-naming)
extern const OledFont u8g2_font_4x6_tf;
extern const OledFont u8g2_font_5x7_tf;
extern const OledFont u8g2_font_6x10_tf;
extern const OledFont u8g2_font_7x14B_tf;
extern const OledFont u8g2_font_helvB08_tf;
extern const OledFont u8g2_font_helvB12_tf;
// NOLINTEND(readability-identifier-naming)

} // namespace pl
