/*
 * Loads one bitmap font through FreeType and answers what each character looks like and how wide a
 * text is. The constructor opens the font, and a failure on the way leaves the face null, which
 * loaded() reports. width() builds on glyph(), which copies what it needs out of FreeType's shared
 * glyph slot.
 */
#include "FontReference.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace pl::test
{

bool ReferenceGlyph::hasInk() const
{
    return std::find(ink.begin(), ink.end(), true) != ink.end();
}

int ReferenceGlyph::inkRight() const
{
    // Starting at 0 means a glyph without ink, or with ink only left of the pen, gives 0.
    int right = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (inked(r, c)) right = std::max(right, left + c + 1);
    return right;
}

FontReference::FontReference(const std::string& path)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    // Stored before the face is opened, so the destructor frees the library even when a later step
    // fails.
    library = lib;
    FT_Face f = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &f) != 0) return;
    if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0 ||
        (f->num_fixed_sizes > 0 && FT_Select_Size(f, 0) != 0))
    {
        FT_Done_Face(f);
        return;
    }
    face = f;
}

FontReference::~FontReference()
{
    // The face goes first, because closing the library also destroys its faces.
    if (face != nullptr) FT_Done_Face(static_cast<FT_Face>(face));
    if (library != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library));
}

ReferenceGlyph FontReference::glyph(std::uint32_t codePoint) const
{
    ReferenceGlyph g;
    const auto f = static_cast<FT_Face>(face);
    const FT_UInt index = FT_Get_Char_Index(f, codePoint);
    if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return g;
    const FT_GlyphSlot slot = f->glyph;
    g.present = true;
    // FreeType advances are in 1/64 pixel: 384 becomes 6.
    g.advance = static_cast<int>(slot->advance.x / 64);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.rows = static_cast<int>(slot->bitmap.rows);
    g.columns = static_cast<int>(slot->bitmap.width);
    // Mono bitmaps pack eight pixels a byte, leftmost in the top bit: column 10 is byte 1, shifted
    // left by 2.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
            g.ink.push_back(((slot->bitmap.buffer[r * slot->bitmap.pitch + c / 8] << (c % 8)) & 0x80) != 0);
    return g;
}

int FontReference::width(const std::u32string& text) const
{
    int total = 0;
    ReferenceGlyph last;
    for (const char32_t c : text)
        if (ReferenceGlyph g = glyph(c); g.present)
        {
            total += g.advance;
            last = std::move(g);
        }
    // With advances 6 and 6 and the last ink ending at 5, the width is 12 + 5 - 6 = 11.
    if (last.present && last.hasInk()) total += last.inkRight() - last.advance;
    return total;
}

} // namespace pl::test
