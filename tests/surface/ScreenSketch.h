#pragma once

// What a screen should look like, drawn element by element with the
// canvas's own primitives at the documented positions, so a test compares
// a screen with an expectation built from the documented numbers rather than
// from the screen code. Also the view and source fixtures the screen tests
// share.

#include "PixelSet.h"
#include "ScreenFake.h"

#include "surface/SurfaceScreens.h"

#include <algorithm>

namespace pl::test
{

class Sketch
{
public:
    explicit Sketch(int height = 32) : canvas(height) {}

    int width(const OledFont& font, const juce::String& s)
    {
        canvas.setFont(font);
        return canvas.getUTF8Width(s.toRawUTF8());
    }

    juce::String fit(const OledFont& font, const juce::String& s, int room)
    {
        canvas.setFont(font);
        return canvas.fit(s, room);
    }

    juce::String elide(const OledFont& font, const juce::String& s, int room)
    {
        canvas.setFont(font);
        return canvas.elide(s, room);
    }

    void text(const OledFont& font, int x, int baseline, const juce::String& s, int colour = 1)
    {
        canvas.setFont(font);
        canvas.setDrawColor((std::uint8_t)colour);
        canvas.drawUTF8((std::uint16_t)x, (std::uint16_t)baseline, s.toRawUTF8());
        canvas.setDrawColor(1);
    }

    // Right-aligned: the text's width ends at `right`.
    void right(const OledFont& font, int rightEdge, int baseline, const juce::String& s, int colour = 1)
    {
        text(font, std::max(0, rightEdge - width(font, s)), baseline, s, colour);
    }

    void centred(const OledFont& font, int cx, int baseline, const juce::String& s, int colour = 1)
    {
        text(font, std::max(0, cx - width(font, s) / 2), baseline, s, colour);
    }

    void box(int x, int y, int w, int h, int colour = 1)
    {
        canvas.setDrawColor((std::uint8_t)colour);
        canvas.drawBox((std::uint16_t)x, (std::uint16_t)y, (std::uint16_t)w, (std::uint16_t)h);
        canvas.setDrawColor(1);
    }

    void frame(int x, int y, int w, int h)
    {
        canvas.drawFrame((std::uint16_t)x, (std::uint16_t)y, (std::uint16_t)w, (std::uint16_t)h);
    }
    void pixel(int x, int y) { canvas.drawPixel((std::uint16_t)x, (std::uint16_t)y); }

    PixelSet pixels() const { return litPixels(canvas); }

    OledCanvas canvas;
};

// The pixels of a set inside the rectangle x0..x1, y0..y1 (inclusive).
inline PixelSet within(const PixelSet& set, int x0, int y0, int x1, int y1)
{
    PixelSet out;
    for (const auto& [x, y] : set)
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) out.insert({x, y});
    return out;
}

// The pixels of a set outside that rectangle.
inline PixelSet without(const PixelSet& set, int x0, int y0, int x1, int y1)
{
    PixelSet out;
    for (const auto& [x, y] : set)
        if (!(x >= x0 && x <= x1 && y >= y0 && y <= y1)) out.insert({x, y});
    return out;
}

inline bool lit(const PixelSet& set, int x, int y)
{
    return set.count({x, y}) != 0;
}

// A view with a known patch, and sources with 32 patches in every factory
// category and none in User.
struct ScreenFixture
{
    ScreenFixture()
    {
        view.patch.name = "Glass Choir";
        view.patch.category = 0;
        view.patch.index = 3;
        view.factoryPatchCount = 512;
        view.takeover = kTakeoverJump; // no pickup marker unless a test asks
        sources.counts.fill(32);
        sources.counts[kUserCategory] = 0;
    }

    PixelSet draw(int display)
    {
        OledCanvas canvas(display == kMainDisplay ? 64 : 32);
        std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0xff); // render must clear
        screens::render(display, canvas, view, sources);
        return litPixels(canvas);
    }

    SurfaceView view;
    FakeSources sources;
};

} // namespace pl::test
