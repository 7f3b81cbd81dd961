#pragma once

// Pixels as sets of (x, y), so that a test can state a shape as a small
// picture and compare it with what a canvas holds.

#include "surface/OledCanvas.h"

#include <initializer_list>
#include <set>
#include <string>
#include <utility>

namespace pl::test
{

using PixelSet = std::set<std::pair<int, int>>;

// The lit pixels of a canvas, read through the frame layout directly
// (byte page * 128 + x, bit row % 8), not through the canvas's own reader.
inline PixelSet litPixels(const OledCanvas& canvas)
{
    PixelSet lit;
    const std::uint8_t* frame = canvas.getBuffer();
    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < 128; ++x)
            if ((frame[(y / 8) * 128 + x] >> (y % 8)) & 1) lit.insert({x, y});
    return lit;
}

// '#' marks a lit pixel; the picture's top left corner is at (left, top).
inline PixelSet picture(int left, int top, std::initializer_list<std::string> rows)
{
    PixelSet set;
    int y = top;
    for (const std::string& row : rows)
    {
        for (int x = 0; x < static_cast<int>(row.size()); ++x)
            if (row[static_cast<std::size_t>(x)] == '#') set.insert({left + x, y});
        ++y;
    }
    return set;
}

// All pixels of the rectangle that lie inside a canvas of the given height.
inline PixelSet rectangle(long x, long y, long w, long h, int height)
{
    PixelSet set;
    for (long j = y; j < y + h; ++j)
        for (long i = x; i < x + w; ++i)
            if (i >= 0 && i < 128 && j >= 0 && j < height)
                set.insert({static_cast<int>(i), static_cast<int>(j)});
    return set;
}

} // namespace pl::test
