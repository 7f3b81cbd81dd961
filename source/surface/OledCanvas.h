#pragma once

// An off-screen one-bit frame for one of the controller's OLED displays,
// 128 pixels wide and 64 or 32 rows high, with the drawing operations the
// screens use. The frame is kept in the displays' own memory layout (pages
// of eight rows, one byte per column, bit 0 the top row of the page), so its
// rows go to the device and to the editor's replica without conversion.
//
// Coordinates are unsigned 16-bit: callers clamp negative positions to 0.
// Whatever falls outside the frame is clipped. Drawing never allocates.
// A canvas belongs to one thread at a time (the surface thread draws it).

#include "surface/OledFont.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pl
{

class OledCanvas
{
public:
    static constexpr int kWidth = 128;

    // Which quarters of a disc or circle to draw, as the rounded shapes use them.
    enum Quarter : std::uint8_t
    {
        upperRight = 1,
        upperLeft = 2,
        lowerLeft = 4,
        lowerRight = 8,
        allQuarters = 15
    };

    // 64 gives a 128 x 64 canvas, any other height a 128 x 32 one. A new
    // canvas is clear, draws in colour 1 with u8g2_font_6x10_tf.
    explicit OledCanvas(int height);

    int getWidth() const noexcept { return kWidth; }
    int getHeight() const noexcept { return height; }

    // Byte page * 128 + x, bit n: row 8 * page + n. A set bit is a lit pixel.
    std::uint8_t* getBuffer() noexcept { return buffer.data(); }
    const std::uint8_t* getBuffer() const noexcept { return buffer.data(); }
    std::size_t getBufferSize() const noexcept { return buffer.size(); }

    bool getPixel(int x, int y) const noexcept;

    // 0 clears, 1 sets, 2 inverts (any other value inverts too).
    void setDrawColor(std::uint8_t colour) noexcept { drawColour = colour; }
    std::uint8_t getDrawColor() const noexcept { return drawColour; }

    void setFont(const OledFont& newFont) noexcept { font = &newFont; }
    const OledFont& getFont() const noexcept { return *font; }

    void drawPixel(std::uint16_t x, std::uint16_t y) noexcept;
    void drawHLine(std::uint16_t x, std::uint16_t y, std::uint16_t w) noexcept;
    void drawVLine(std::uint16_t x, std::uint16_t y, std::uint16_t h) noexcept;
    void drawLine(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2) noexcept;
    void drawBox(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h) noexcept;
    void drawFrame(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h) noexcept;
    void drawRBox(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                  std::uint16_t r) noexcept;
    void drawRFrame(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                    std::uint16_t r) noexcept;
    void drawDisc(std::uint16_t x0, std::uint16_t y0, std::uint16_t r,
                  std::uint8_t quarters = allQuarters) noexcept;
    void drawCircle(std::uint16_t x0, std::uint16_t y0, std::uint16_t r,
                    std::uint8_t quarters = allQuarters) noexcept;

    // Draws UTF-8 text in the current font, transparently (only the inked
    // pixels change), with its left edge at x and its baseline at y: the
    // lowest row of a capital letter is y - 1. Returns the advance.
    std::uint16_t drawUTF8(std::uint16_t x, std::uint16_t y, const char* text) noexcept;

    // The width of a text in the current font: the sum of the advances,
    // except that the last character counts only as far as its ink reaches.
    std::uint16_t getUTF8Width(const char* text) const noexcept;

    // Nothing for an empty text; otherwise the text with its left edge at
    // max(0, cx - width / 2) and its baseline at y.
    void drawTextCentred(int cx, int y, const juce::String& text) noexcept;

    // The text, shortened by whole characters from the end until its width
    // is at most maxWidth (compared as unsigned 16-bit values). No ellipsis.
    juce::String fit(const juce::String& text, int maxWidth) const;

    // The text itself when it fits maxWidth; otherwise shortened by whole
    // characters (and spaces before the cut) and ended with "..." so that it
    // fits, showing that it goes on. Names are drawn this way.
    juce::String elide(const juce::String& text, int maxWidth) const;

private:
    int height;
    std::vector<std::uint8_t> buffer;
    const OledFont* font;
    std::uint8_t drawColour = 1;
};

} // namespace pl
