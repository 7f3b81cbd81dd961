#pragma once

// Reads an X11 bitmap font with FreeType on its own, so that the canvas's
// text can be checked against the font file rather than against the tables
// generated from it.

#include <cstdint>
#include <string>
#include <vector>

namespace pl::test
{

struct ReferenceGlyph
{
    bool present = false;
    int advance = 0;
    int left = 0; // bitmap's left column relative to the pen
    int top = 0;  // rows from the bitmap's top row down to the baseline
    int rows = 0, columns = 0;
    std::vector<bool> ink; // rows x columns

    bool inked(int row, int column) const { return ink[static_cast<std::size_t>(row * columns + column)]; }
    bool hasInk() const;
    // One past the rightmost inked column, relative to the pen.
    int inkRight() const;
};

class FontReference
{
public:
    explicit FontReference(const std::string& path);
    ~FontReference();
    FontReference(const FontReference&) = delete;
    FontReference& operator=(const FontReference&) = delete;

    bool loaded() const { return face != nullptr; }
    ReferenceGlyph glyph(std::uint32_t codePoint) const;

    // The width rule: advances of the characters the font has, except that
    // the last of them counts to its rightmost ink (when it has ink).
    int width(const std::u32string& text) const;

private:
    void* library = nullptr;
    void* face = nullptr;
};

} // namespace pl::test
