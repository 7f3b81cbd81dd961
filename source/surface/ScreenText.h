#pragma once

// Small drawing helpers shared by the screens: rounding as the screens round,
// and text placed by its left edge, its right edge or a width limit.

#include "surface/OledCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pl::screens::detail
{

// A value that is not a number (a broken source) draws as the fallback.
inline double finiteOr(double v, double fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

// Halves away from zero; 0 for a value that is not finite, and never beyond
// what an int holds, so a broken value draws somewhere harmless.
inline int roundInt(double v) noexcept
{
    if (!std::isfinite(v)) return 0;
    return (int)std::lround(std::clamp(v, -1.0e9, 1.0e9));
}

// Canvas coordinates are unsigned: negative positions become 0.
inline std::uint16_t px(int v) noexcept
{
    return (std::uint16_t)std::clamp(v, 0, 0xffff);
}

inline int textWidth(const OledCanvas& canvas, const juce::String& text) noexcept
{
    return canvas.getUTF8Width(text.toRawUTF8());
}

inline void drawText(OledCanvas& canvas, int x, int baseline, const juce::String& text) noexcept
{
    if (text.isNotEmpty()) canvas.drawUTF8(px(x), px(baseline), text.toRawUTF8());
}

// Right edge at `right` (the text ends just before it), never left of 0.
inline void drawRight(OledCanvas& canvas, int right, int baseline, const juce::String& text) noexcept
{
    drawText(canvas, std::max(0, right - textWidth(canvas, text)), baseline, text);
}

// The big value line: u8g2_font_7x14B_tf, or u8g2_font_helvB08_tf when the
// text is wider than the room; either way fitted to the room (a name with
// "..." where it is cut). Leaves the chosen font set and returns the text.
enum class Cut
{
    plain,
    marked
};
inline juce::String fitBig(OledCanvas& canvas, const juce::String& text, int room, Cut cut = Cut::plain)
{
    canvas.setFont(u8g2_font_7x14B_tf);
    if (textWidth(canvas, text) > room) canvas.setFont(u8g2_font_helvB08_tf);
    return cut == Cut::marked ? canvas.elide(text, room) : canvas.fit(text, room);
}

} // namespace pl::screens::detail
