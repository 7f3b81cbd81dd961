#include "surface/OledCanvas.h"

#include "surface/Utf8Decoder.h"

#include <algorithm>
#include <bit>

namespace pl
{
namespace
{

// Wide enough that no sum or difference of 16-bit coordinates wraps: a shape
// that reaches past an edge is clipped there, never folded back in.
using Coord = std::int64_t;

// Writes pixels into a frame in the draw colour; the unchecked calls take
// coordinates already inside the frame.
struct Pen
{
    std::uint8_t* frame;
    int rows;
    std::uint8_t colour;

    bool inside(Coord x, Coord y) const noexcept
    {
        return x >= 0 && x < OledCanvas::kWidth && y >= 0 && y < rows;
    }

    void applyUnchecked(Coord x, Coord y) const noexcept
    {
        std::uint8_t& byte = frame[(y >> 3) * OledCanvas::kWidth + x];
        const auto mask = static_cast<std::uint8_t>(1u << (y & 7));
        if (colour == 0)
            byte = static_cast<std::uint8_t>(byte & ~mask);
        else if (colour == 1)
            byte = static_cast<std::uint8_t>(byte | mask);
        else
            byte = static_cast<std::uint8_t>(byte ^ mask);
    }

    void pixel(Coord x, Coord y) const noexcept
    {
        if (inside(x, y)) applyUnchecked(x, y);
    }

    void hline(Coord x, Coord y, Coord w) const noexcept
    {
        if (y < 0 || y >= rows || w <= 0) return;
        const Coord first = std::max<Coord>(x, 0);
        const Coord last = std::min<Coord>(x + w - 1, OledCanvas::kWidth - 1);
        for (Coord i = first; i <= last; ++i)
            applyUnchecked(i, y);
    }

    void vline(Coord x, Coord y, Coord h) const noexcept
    {
        if (x < 0 || x >= OledCanvas::kWidth || h <= 0) return;
        const Coord first = std::max<Coord>(y, 0);
        const Coord last = std::min<Coord>(y + h - 1, rows - 1);
        for (Coord i = first; i <= last; ++i)
            applyUnchecked(x, i);
    }

    void box(Coord x, Coord y, Coord w, Coord h) const noexcept
    {
        if (w <= 0) return;
        const Coord first = std::max<Coord>(y, 0);
        const Coord last = std::min<Coord>(y + h - 1, rows - 1);
        for (Coord i = first; i <= last; ++i)
            hline(x, i, w);
    }
};

// The pixels of one curved shape, gathered before any is drawn. Discs and
// rounded shapes are built from overlapping pieces (quarters that share
// their centre row and column, boxes that meet the corners); gathering them
// first lets every pixel of the shape change exactly once, which matters in
// the inverting colour, where a pixel drawn twice would be restored.
class ShapeMask
{
public:
    explicit ShapeMask(int rowCount) noexcept : rows(rowCount) {}

    void set(Coord x, Coord y) noexcept
    {
        if (x < 0 || x >= OledCanvas::kWidth || y < 0 || y >= rows) return;
        bits[y][x >> 6] |= std::uint64_t{1} << (x & 63);
        firstRow = std::min(firstRow, static_cast<int>(y));
        lastRow = std::max(lastRow, static_cast<int>(y));
    }

    void hline(Coord x, Coord y, Coord w) noexcept
    {
        if (y < 0 || y >= rows || w <= 0) return;
        const Coord last = std::min<Coord>(x + w - 1, OledCanvas::kWidth - 1);
        for (Coord i = std::max<Coord>(x, 0); i <= last; ++i)
            set(i, y);
    }

    void vline(Coord x, Coord y, Coord h) noexcept
    {
        if (x < 0 || x >= OledCanvas::kWidth || h <= 0) return;
        const Coord last = std::min<Coord>(y + h - 1, rows - 1);
        for (Coord i = std::max<Coord>(y, 0); i <= last; ++i)
            set(x, i);
    }

    void box(Coord x, Coord y, Coord w, Coord h) noexcept
    {
        const Coord last = std::min<Coord>(y + h - 1, rows - 1);
        for (Coord i = std::max<Coord>(y, 0); i <= last; ++i)
            hline(x, i, w);
    }

    void drawWith(const Pen& pen) const noexcept
    {
        for (int y = firstRow; y <= lastRow; ++y)
            for (int word = 0; word < 2; ++word)
                for (std::uint64_t left = bits[y][word]; left != 0; left &= left - 1)
                    pen.applyUnchecked(word * 64 + std::countr_zero(left), y);
    }

private:
    std::uint64_t bits[64][2] = {};
    int rows;
    int firstRow = 64;
    int lastRow = -1;
};

// The midpoint circle walk of the graphics library the screens were drawn
// with, so that discs, circles and rounded corners have its exact shapes:
// visit(x, y) is called for each step of one octant, from (0, r) until x
// meets y.
template <typename Visit> void walkCircle(Coord r, Visit&& visit)
{
    Coord f = 1 - r;
    Coord ddFx = 1;
    Coord ddFy = -2 * r;
    Coord x = 0;
    Coord y = r;
    visit(x, y);
    while (x < y)
    {
        if (f >= 0)
        {
            --y;
            ddFy += 2;
            f += ddFy;
        }
        ++x;
        ddFx += 2;
        f += ddFx;
        visit(x, y);
    }
}

// A quarter includes the centre's row and column, so neighbouring quarters
// share them.
void addDisc(ShapeMask& mask, Coord x0, Coord y0, Coord r, std::uint8_t quarters) noexcept
{
    walkCircle(r,
               [&](Coord x, Coord y)
               {
                   if (quarters & OledCanvas::upperRight)
                   {
                       mask.vline(x0 + x, y0 - y, y + 1);
                       mask.vline(x0 + y, y0 - x, x + 1);
                   }
                   if (quarters & OledCanvas::upperLeft)
                   {
                       mask.vline(x0 - x, y0 - y, y + 1);
                       mask.vline(x0 - y, y0 - x, x + 1);
                   }
                   if (quarters & OledCanvas::lowerRight)
                   {
                       mask.vline(x0 + x, y0, y + 1);
                       mask.vline(x0 + y, y0, x + 1);
                   }
                   if (quarters & OledCanvas::lowerLeft)
                   {
                       mask.vline(x0 - x, y0, y + 1);
                       mask.vline(x0 - y, y0, x + 1);
                   }
               });
}

void addCircle(ShapeMask& mask, Coord x0, Coord y0, Coord r, std::uint8_t quarters) noexcept
{
    walkCircle(r,
               [&](Coord x, Coord y)
               {
                   if (quarters & OledCanvas::upperRight)
                   {
                       mask.set(x0 + x, y0 - y);
                       mask.set(x0 + y, y0 - x);
                   }
                   if (quarters & OledCanvas::upperLeft)
                   {
                       mask.set(x0 - x, y0 - y);
                       mask.set(x0 - y, y0 - x);
                   }
                   if (quarters & OledCanvas::lowerRight)
                   {
                       mask.set(x0 + x, y0 + y);
                       mask.set(x0 + y, y0 + x);
                   }
                   if (quarters & OledCanvas::lowerLeft)
                   {
                       mask.set(x0 - x, y0 + y);
                       mask.set(x0 - y, y0 + x);
                   }
               });
}

// The corner centres and straight pieces of a rounded box or frame. The
// library asks for w >= 2 (r + 1) and h >= 2 (r + 1) and leaves anything
// else undefined; the radius is clamped to the largest that keeps both, so
// a box too small for its corners is simply a smaller rounded (or a plain)
// box.
struct RoundedShape
{
    Coord x, y, w, h, r;
    Coord left() const { return x + r; }
    Coord top() const { return y + r; }
    Coord right() const { return x + w - r - 1; }
    Coord bottom() const { return y + h - r - 1; }
    Coord straightWidth() const { return w - 2 * r - 2; } // between the corners
    Coord straightHeight() const { return h - 2 * r - 2; }

    // Each corner is the matching quarter of a disc or circle of radius r.
    void addCorners(ShapeMask& mask, void (*add)(ShapeMask&, Coord, Coord, Coord, std::uint8_t)) const
    {
        add(mask, left(), top(), r, OledCanvas::upperLeft);
        add(mask, right(), top(), r, OledCanvas::upperRight);
        add(mask, left(), bottom(), r, OledCanvas::lowerLeft);
        add(mask, right(), bottom(), r, OledCanvas::lowerRight);
    }

    static RoundedShape make(Coord x, Coord y, Coord w, Coord h, Coord r)
    {
        const Coord largest = std::min(w, h) / 2 - 1;
        return {x, y, w, h, std::clamp<Coord>(r, 0, std::max<Coord>(largest, 0))};
    }
};

bool isOutside(Coord x, Coord y, int rows)
{
    return x >= OledCanvas::kWidth || y >= rows;
}

} // namespace

OledCanvas::OledCanvas(int requestedHeight)
    : height(requestedHeight == 64 ? 64 : 32), buffer(static_cast<std::size_t>(height / 8 * kWidth), 0),
      font(&u8g2_font_6x10_tf)
{
}

bool OledCanvas::getPixel(int x, int y) const noexcept
{
    if (x < 0 || x >= kWidth || y < 0 || y >= height) return false;
    return (buffer[static_cast<std::size_t>((y >> 3) * kWidth + x)] >> (y & 7)) & 1;
}

void OledCanvas::drawPixel(std::uint16_t x, std::uint16_t y) noexcept
{
    Pen{buffer.data(), height, drawColour}.pixel(x, y);
}

void OledCanvas::drawHLine(std::uint16_t x, std::uint16_t y, std::uint16_t w) noexcept
{
    Pen{buffer.data(), height, drawColour}.hline(x, y, w);
}

void OledCanvas::drawVLine(std::uint16_t x, std::uint16_t y, std::uint16_t h) noexcept
{
    Pen{buffer.data(), height, drawColour}.vline(x, y, h);
}

// Bresenham's walk as the library does it: the endpoints are put in order
// first, so a line is the same pixels whichever end it is drawn from.
void OledCanvas::drawLine(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2) noexcept
{
    const Pen pen{buffer.data(), height, drawColour};
    Coord ax = x1, ay = y1, bx = x2, by = y2;
    Coord dx = ax > bx ? ax - bx : bx - ax;
    Coord dy = ay > by ? ay - by : by - ay;
    const bool steep = dy > dx;
    if (steep)
    {
        std::swap(dx, dy);
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx)
    {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    Coord err = dx >> 1;
    const Coord step = by > ay ? 1 : -1;
    Coord y = ay;
    for (Coord x = ax; x <= bx; ++x)
    {
        if (steep)
            pen.pixel(y, x);
        else
            pen.pixel(x, y);
        err -= dy;
        if (err < 0)
        {
            y += step;
            err += dx;
        }
    }
}

void OledCanvas::drawBox(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h) noexcept
{
    Pen{buffer.data(), height, drawColour}.box(x, y, w, h);
}

// Top and bottom rows full width, the sides between them, so that every
// pixel changes once (a frame one pixel wide has one side, not two that
// would cancel when inverting).
void OledCanvas::drawFrame(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h) noexcept
{
    if (w == 0 || h == 0) return;
    const Pen pen{buffer.data(), height, drawColour};
    pen.hline(x, y, w);
    if (h < 2) return;
    const Coord bottom = Coord{y} + h - 1;
    pen.hline(x, bottom, w);
    pen.vline(x, Coord{y} + 1, h - 2);
    if (w > 1) pen.vline(Coord{x} + w - 1, Coord{y} + 1, h - 2);
}

void OledCanvas::drawRBox(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                          std::uint16_t r) noexcept
{
    if (w == 0 || h == 0 || isOutside(x, y, height)) return;
    const auto s = RoundedShape::make(x, y, w, h, r);
    ShapeMask mask(height);
    s.addCorners(mask, addDisc);
    mask.box(s.left() + 1, s.y, s.straightWidth(), s.r + 1);
    mask.box(s.left() + 1, s.bottom(), s.straightWidth(), s.r + 1);
    mask.box(s.x, s.top() + 1, s.w, s.straightHeight());
    mask.drawWith(Pen{buffer.data(), height, drawColour});
}

void OledCanvas::drawRFrame(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                            std::uint16_t r) noexcept
{
    if (w == 0 || h == 0 || isOutside(x, y, height)) return;
    const auto s = RoundedShape::make(x, y, w, h, r);
    ShapeMask mask(height);
    s.addCorners(mask, addCircle);
    mask.hline(s.left() + 1, s.y, s.straightWidth());
    mask.hline(s.left() + 1, s.y + s.h - 1, s.straightWidth());
    mask.vline(s.x, s.top() + 1, s.straightHeight());
    mask.vline(s.x + s.w - 1, s.top() + 1, s.straightHeight());
    mask.drawWith(Pen{buffer.data(), height, drawColour});
}

void OledCanvas::drawDisc(std::uint16_t x0, std::uint16_t y0, std::uint16_t r, std::uint8_t quarters) noexcept
{
    ShapeMask mask(height);
    addDisc(mask, x0, y0, r, quarters);
    mask.drawWith(Pen{buffer.data(), height, drawColour});
}

void OledCanvas::drawCircle(std::uint16_t x0, std::uint16_t y0, std::uint16_t r,
                            std::uint8_t quarters) noexcept
{
    ShapeMask mask(height);
    addCircle(mask, x0, y0, r, quarters);
    mask.drawWith(Pen{buffer.data(), height, drawColour});
}

std::uint16_t OledCanvas::drawUTF8(std::uint16_t x, std::uint16_t y, const char* text) noexcept
{
    const Pen pen{buffer.data(), height, drawColour};
    Coord penX = x;
    for (Utf8Decoder reader(text); !reader.atEnd();)
    {
        const OledGlyph* glyph = font->find(reader.read());
        if (glyph == nullptr) continue;

        const Coord left = penX + glyph->xOffset;
        const Coord top = Coord{y} - glyph->height - glyph->yOffset;
        penX += glyph->advance;
        if (left >= kWidth || top >= height || left + glyph->width <= 0 || top + glyph->height <= 0) continue;

        const std::uint8_t* bits = font->bitmaps + glyph->bits;
        int bit = 0;
        for (int row = 0; row < glyph->height; ++row)
        {
            const Coord py = top + row;
            if (py < 0 || py >= height)
            {
                bit += glyph->width;
                continue;
            }
            for (int col = 0; col < glyph->width; ++col, ++bit)
                if ((bits[bit >> 3] << (bit & 7)) & 0x80) pen.pixel(left + col, py);
        }
    }
    return static_cast<std::uint16_t>(penX - x);
}

// A character the font lacks is skipped altogether, so the last glyph is the
// last one the font has. A last glyph without ink (a space) keeps its advance.
std::uint16_t OledCanvas::getUTF8Width(const char* text) const noexcept
{
    Coord width = 0;
    const OledGlyph* last = nullptr;
    for (Utf8Decoder reader(text); !reader.atEnd();)
        if (const OledGlyph* glyph = font->find(reader.read()))
        {
            width += glyph->advance;
            last = glyph;
        }
    if (last != nullptr && last->width != 0) width += last->xOffset + last->width - last->advance;
    return static_cast<std::uint16_t>(std::clamp<Coord>(width, 0, 0xffff));
}

void OledCanvas::drawTextCentred(int cx, int y, const juce::String& text) noexcept
{
    if (text.isEmpty()) return;
    const char* utf8 = text.toRawUTF8();
    const int x = std::max(0, cx - getUTF8Width(utf8) / 2);
    drawUTF8(static_cast<std::uint16_t>(std::min(x, 0xffff)), static_cast<std::uint16_t>(y), utf8);
}

juce::String OledCanvas::fit(const juce::String& text, int maxWidth) const
{
    const auto limit = static_cast<std::uint16_t>(maxWidth);
    juce::String fitted = text;
    while (fitted.isNotEmpty() && getUTF8Width(fitted.toRawUTF8()) > limit)
        fitted = fitted.dropLastCharacters(1);
    return fitted;
}

juce::String OledCanvas::elide(const juce::String& text, int maxWidth) const
{
    const auto limit = static_cast<std::uint16_t>(maxWidth);
    if (getUTF8Width(text.toRawUTF8()) <= limit) return text;
    const juce::String mark("...");
    juce::String kept = text;
    while (kept.isNotEmpty() && getUTF8Width((kept.trimEnd() + mark).toRawUTF8()) > limit)
        kept = kept.dropLastCharacters(1);
    return kept.isEmpty() ? fit(mark, maxWidth) : kept.trimEnd() + mark;
}

} // namespace pl
