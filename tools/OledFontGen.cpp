// Writes source/surface/OledFonts.cpp: the glyph tables of the six OLED
// fonts, read with FreeType from the X11 bitmap fonts Debian ships
// (xfonts-base and xfonts-100dpi).
//
//     pumicelight-fontgen <output.cpp> [folder holding misc/ and 100dpi/]
//
// The output depends only on the font files, so running it again on the same
// fonts gives the same bytes; a test checks the committed file that way.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

namespace
{

struct FontSource
{
    const char* file;    // under the font folder
    const char* object;  // the font's name in the program
    const char* tables;  // prefix of its tables
    const char* package; // the Debian package that ships it
};

const FontSource kFonts[] = {
    {"misc/4x6.pcf.gz", "u8g2_font_4x6_tf", "k4x6", "xfonts-base"},
    {"misc/5x7.pcf.gz", "u8g2_font_5x7_tf", "k5x7", "xfonts-base"},
    {"misc/6x10.pcf.gz", "u8g2_font_6x10_tf", "k6x10", "xfonts-base"},
    {"misc/7x14B.pcf.gz", "u8g2_font_7x14B_tf", "k7x14B", "xfonts-base"},
    {"100dpi/helvB08.pcf.gz", "u8g2_font_helvB08_tf", "kHelvB08", "xfonts-100dpi"},
    {"100dpi/helvB12.pcf.gz", "u8g2_font_helvB12_tf", "kHelvB12", "xfonts-100dpi"},
};

// Code points 32-126, then 160-255: the order of OledFont's glyph table.
std::vector<std::uint32_t> codePoints()
{
    std::vector<std::uint32_t> points;
    for (std::uint32_t c = 32; c <= 126; ++c)
        points.push_back(c);
    for (std::uint32_t c = 160; c <= 255; ++c)
        points.push_back(c);
    return points;
}

struct Glyph
{
    bool present = false;
    int width = 0, height = 0, xOffset = 0, yOffset = 0, advance = 0;
    std::vector<bool> pixels; // row by row, trimmed to the ink
};

// The glyph's bitmap cut down to the rows and columns that hold ink. FreeType
// gives X11 fonts' bitmaps as stored, which for the fixed fonts is the whole
// character cell.
Glyph trimmed(const FT_GlyphSlot slot)
{
    Glyph glyph;
    glyph.present = true;
    glyph.advance = static_cast<int>(slot->advance.x >> 6);

    const FT_Bitmap& bitmap = slot->bitmap;
    auto inked = [&](int row, int col)
    { return (bitmap.buffer[row * bitmap.pitch + col / 8] & (0x80 >> (col % 8))) != 0; };
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row)
        for (int col = 0; col < static_cast<int>(bitmap.width); ++col)
            if (inked(row, col))
            {
                if (top < 0) top = row;
                bottom = row;
                left = left < 0 ? col : std::min(left, col);
                right = std::max(right, col);
            }
    if (top < 0) return glyph;

    glyph.width = right - left + 1;
    glyph.height = bottom - top + 1;
    glyph.xOffset = slot->bitmap_left + left;
    // bitmap_top is the height of the bitmap's top edge above the baseline,
    // so its row r sits at r rows below row bitmap_top - 1.
    glyph.yOffset = slot->bitmap_top - 1 - bottom;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            glyph.pixels.push_back(inked(row, col));
    return glyph;
}

bool fitsTable(const Glyph& g)
{
    auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    return inRange(g.width, 0, 255) && inRange(g.height, 0, 255) && inRange(g.xOffset, -128, 127) &&
           inRange(g.yOffset, -128, 127) && inRange(g.advance, 0, 255);
}

std::string hexByte(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", v & 0xff);
    return text;
}

// Appends one font's tables to out; false (with a message) when the font
// cannot be read or does not fit the table's fields.
bool writeFont(FT_Library library, const std::filesystem::path& folder, const FontSource& source,
               std::ostream& out)
{
    const auto path = (folder / source.file).string();
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
    {
        std::cerr << "pumicelight-fontgen: cannot read " << path << " (package " << source.package << ")\n";
        return false;
    }
    bool ok = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    if (ok && face->num_fixed_sizes > 0) ok = FT_Select_Size(face, 0) == 0;

    std::vector<Glyph> glyphs;
    for (const std::uint32_t c : codePoints())
    {
        if (!ok) break;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0)
        {
            glyphs.emplace_back();
            continue;
        }
        ok = FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
             face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        if (ok) glyphs.push_back(trimmed(face->glyph));
        ok = ok && fitsTable(glyphs.back());
    }
    FT_Done_Face(face);
    if (!ok)
    {
        std::cerr << "pumicelight-fontgen: " << path << " is not a font this table can hold\n";
        return false;
    }

    std::vector<unsigned> bytes;
    out << "const OledGlyph " << source.tables << "Glyphs[OledFont::kGlyphCount] = {\n";
    const auto points = codePoints();
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        const Glyph& g = glyphs[i];
        if (bytes.size() > 0xffff)
        {
            std::cerr << "pumicelight-fontgen: " << path
                      << " has more bitmap bytes than the table can address\n";
            return false;
        }
        char entry[96];
        std::snprintf(entry, sizeof entry, "    {%zu, %d, %d, %d, %d, %d, %d}, // U+%04X\n", bytes.size(),
                      g.width, g.height, g.xOffset, g.yOffset, g.advance, g.present ? 1 : 0, points[i]);
        out << entry;
        for (std::size_t bit = 0; bit < g.pixels.size(); bit += 8)
        {
            unsigned byte = 0;
            for (std::size_t k = 0; k < 8; ++k)
                if (bit + k < g.pixels.size() && g.pixels[bit + k]) byte |= 0x80u >> k;
            bytes.push_back(byte);
        }
    }
    out << "};\n\n";

    out << "const std::uint8_t " << source.tables << "Bitmaps[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i % 16 == 0 ? "\n    " : " ") << hexByte(bytes[i]) << ",";
    if (bytes.empty()) out << "0";
    out << "\n};\n\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: pumicelight-fontgen <output.cpp> [font folder, default /usr/share/fonts/X11]\n";
    if (argc >= 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help"))
    {
        std::cout << kUsage;
        return 0;
    }
    // An option is never a file name: "--help" used to become one.
    bool optionGiven = false;
    for (int i = 1; i < argc; ++i)
        optionGiven = optionGiven || argv[i][0] == '-';
    if (argc < 2 || argc > 3 || optionGiven)
    {
        std::cerr << kUsage;
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::filesystem::path folder = argc > 2 ? argv[2] : "/usr/share/fonts/X11";

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        std::cerr << "pumicelight-fontgen: FreeType did not start\n";
        return 1;
    }

    std::ostringstream tables;
    bool ok = true;
    for (const FontSource& source : kFonts)
        ok = ok && writeFont(library, folder, source, tables);
    FT_Done_FreeType(library);
    if (!ok) return 1;

    std::ostringstream text;
    text << "// Generated by tools/pumicelight-fontgen from Debian's X11 bitmap fonts; do not edit.\n"
            "// 4x6, 5x7, 6x10 and 7x14B come from xfonts-base (public domain), helvB08 and\n"
            "// helvB12 from xfonts-100dpi (Adobe and DEC notice in docs/FONTS.md).\n"
            "// Glyph fields: bitmap offset, width, height, x offset, y offset, advance, present.\n\n"
            "#include \"surface/OledFont.h\"\n\n"
            "// clang-format off\n"
            "namespace pl\n{\nnamespace\n{\n\n"
         << tables.str() << "} // namespace\n\n";
    for (const FontSource& source : kFonts)
        text << "const OledFont " << source.object << "{\"" << source.object << "\", " << source.tables
             << "Glyphs, " << source.tables << "Bitmaps};\n";
    text << "\n} // namespace pl\n// clang-format on\n";

    // Into a sibling first, so that a failed run never leaves half a file.
    const std::filesystem::path temporary = output.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary);
        file << text.str();
        if (!file.flush())
        {
            std::cerr << "pumicelight-fontgen: cannot write " << temporary << "\n";
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, output, error);
    if (error)
    {
        std::cerr << "pumicelight-fontgen: cannot replace " << output << ": " << error.message() << "\n";
        std::filesystem::remove(temporary, error);
        return 1;
    }
    return 0;
}
