/*
 * Shows one display of the replica as an image inside a bezel. The constructor works out, once,
 * which display pixel each screen pixel belongs to and which colours each screen row can take.
 * After that refresh() fetches new frame bytes, compose() turns them into the image by table
 * lookup, and paint() only stretches that image into place. Frame data is touched in refresh() and
 * compose() alone, so a repaint for other reasons costs no recomputing. Clicks and wheel moves are
 * passed on to callbacks.
 */
#include "editor/Theme.h"
#include "editor/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pl
{
namespace
{

constexpr int kWidth = 128;
const juce::Colour kBezelFill{0xff050505};
const juce::Colour kBezelEdge{0xff2b2d31};
constexpr float kReflectionAlpha = 0x0d / 255.0f; // white, fading out over the upper half
constexpr float kGlowOpacity = 0.32f;

int clampDisplay(int d)
{
    return std::clamp(d, 0, 15);
}

// At 1.25 four display pixels take five screen pixels, so one in four is two wide and has room for
// a grid line; 128 columns become 160. At 1.0 no cell is wider than one pixel and no grid appears.
float scaleOf(int display)
{
    return (display == 13 || display == 14) ? 1.0f : 1.25f;
}

// Display pixel k covers the screen pixels from round(k * scale) up to
// round((k + 1) * scale).
int edgeOf(int k, float scale)
{
    // Neighbouring cells share the same rounded edge, so no screen pixel is left out or claimed
    // twice.
    return juce::roundToInt(static_cast<float>(k) * scale);
}

// Blends linearly and always returns an opaque pixel; the alpha of the inputs is ignored. An
// amount of 0 gives from, 1 gives to.
juce::PixelARGB mix(juce::PixelARGB from, juce::PixelARGB to, float amount) noexcept
{
    auto channel = [amount](juce::uint8 a, juce::uint8 b)
    {
        // Worked out in float so that a falling channel cannot wrap: from 200 to 100 at 0.5 gives
        // 150.
        return static_cast<juce::uint8>(
            juce::roundToInt(static_cast<float>(a) + (static_cast<float>(b) - a) * amount));
    };
    juce::PixelARGB p;
    p.setARGB(255, channel(from.getRed(), to.getRed()), channel(from.getGreen(), to.getGreen()),
              channel(from.getBlue(), to.getBlue()));
    return p;
}

} // namespace

// The rows and the scale are derived from the clamped display number, so display has to be
// declared ahead of them in the class: members are initialised in declaration order.
OledView::OledView(const ReplicaFrames& f, int d)
    : frames(f), display(clampDisplay(d)), rows(display == kMainDisplay ? 64 : 32), scale(scaleOf(display))
{
    const int w = edgeOf(kWidth, scale);
    const int h = edgeOf(rows, scale);
    columnOf.resize(static_cast<size_t>(w));
    rowOf.resize(static_cast<size_t>(h));
    gapColumn.resize(static_cast<size_t>(w));
    gapRow.resize(static_cast<size_t>(h));
    reflection.resize(static_cast<size_t>(h));
    // A cell two screen pixels wide (or high) keeps its last column (or
    // row) dark, so the grid shows where the scale leaves room for it.
    for (int k = 0; k < kWidth; ++k)
        for (int x = edgeOf(k, scale); x < edgeOf(k + 1, scale); ++x)
        {
            columnOf[static_cast<size_t>(x)] = k;
            gapColumn[static_cast<size_t>(x)] = static_cast<std::uint8_t>(
                edgeOf(k + 1, scale) - edgeOf(k, scale) > 1 && x == edgeOf(k + 1, scale) - 1);
        }
    for (int k = 0; k < rows; ++k)
        for (int y = edgeOf(k, scale); y < edgeOf(k + 1, scale); ++y)
        {
            rowOf[static_cast<size_t>(y)] = k;
            gapRow[static_cast<size_t>(y)] = static_cast<std::uint8_t>(
                edgeOf(k + 1, scale) - edgeOf(k, scale) > 1 && y == edgeOf(k + 1, scale) - 1);
        }
    // The reflection falls in a straight line from the top to the middle, sampled at pixel
    // centres. With 40 rows, row 0 gets 1 - 0.5 / 20 = 0.975, row 19 gets 0.025, and from row 20
    // on it is held at 0.
    for (int y = 0; y < h; ++y)
        reflection[static_cast<size_t>(y)] =
            std::max(0.0f, 1.0f - (static_cast<float>(y) + 0.5f) / (0.5f * static_cast<float>(h)));

    // Colour depends on the row but not on the column, so blending here once per row spares
    // compose() any arithmetic on colours.
    const auto yellow = theme::oled.getPixelARGB();
    const auto blue = theme::oledBlue.getPixelARGB();
    const auto white = juce::Colours::white.getPixelARGB();
    const auto grid = kGridColour.getPixelARGB();
    const auto dark = kScreenColour.getPixelARGB();
    rowColours.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
    {
        const auto on =
            (display == kMainDisplay && rowOf[static_cast<size_t>(y)] >= kBlueFromRow) ? blue : yellow;
        const float glass = kReflectionAlpha * reflection[static_cast<size_t>(y)];
        auto& colours = rowColours[static_cast<size_t>(y)];
        colours.lit = mix(on, white, glass);
        // Base 0 is the grid colour and base 1 the dark gap between cells; compose() picks between
        // them with its gap flags, so the two must keep the same meaning.
        for (int base = 0; base < 2; ++base)
            for (int g = 0; g <= kFullGlow; ++g)
                colours.off[static_cast<size_t>(base)][static_cast<size_t>(g)] =
                    mix(mix(base == 0 ? grid : dark, on, kGlowOpacity * static_cast<float>(g) / kFullGlow),
                        white, glass);
    }

    // Left uncleared because compose() writes each of its pixels before it is ever painted.
    screen = juce::Image(juce::Image::ARGB, w, h, false);
    compose();
    setSize(getNaturalWidth(), getNaturalHeight());
}

void OledView::refresh()
{
    // The counter is read before the bytes are copied. A frame that arrives in between moves the
    // counter on, and the next refresh picks it up.
    const auto counter = frames.frameCounter();
    // Without the flag, a first counter equal to the initial lastCounter would be taken for a
    // frame already seen.
    if (seenAnyFrame && counter == lastCounter) return;
    seenAnyFrame = true;
    lastCounter = counter;

    // One bit per pixel: 64 rows give 1024 bytes, 32 rows give 512.
    const auto bytes = static_cast<std::size_t>(rows) * kWidth / 8;
    frames.copyFrame(display, incoming.data(), bytes);
    // A new count does not mean that this display's picture differs; equal bytes skip both
    // composing and repainting.
    if (std::memcmp(incoming.data(), frame.data(), bytes) == 0) return;
    std::memcpy(frame.data(), incoming.data(), bytes);
    compose();
    ++repaintRequests;
    repaint();
}

void OledView::compose()
{
    // Each display pixel's shade: lit, or the glow of a dark one, in halves
    // of a neighbour: the four beside it count two, the four on the
    // diagonals one, up to 6 (full glow).
    constexpr int stride = kWidth + 2;
    // The mask has a border one cell wide, so the neighbours of an edge pixel can be read without
    // range checks. These loops write only inside it, and the glow at the edges relies on the
    // border staying 0.
    for (int y = 0; y < rows; ++y)
    {
        // A byte holds eight pixels one above the other, lowest bit on top. Row 13 is in the
        // second page, from byte 128 on, at bit 5.
        const auto* page = frame.data() + (y / 8) * kWidth;
        auto* maskRow = litMask.data() + (y + 1) * stride + 1;
        for (int x = 0; x < kWidth; ++x)
            maskRow[x] = static_cast<std::uint8_t>((page[x] >> (y % 8)) & 1);
    }
    for (int y = 0; y < rows; ++y)
    {
        const auto* m = litMask.data() + (y + 1) * stride + 1;
        auto* s = shade.data() + y * kWidth;
        for (int x = 0; x < kWidth; ++x)
        {
            if (m[x] != 0)
            {
                s[x] = kLitShade;
                continue;
            }
            const int sides = m[x - 1] + m[x + 1] + m[x - stride] + m[x + stride];
            const int corners = m[x - stride - 1] + m[x - stride + 1] + m[x + stride - 1] + m[x + stride + 1];
            // Two lit sides and one lit corner give 5; eight lit neighbours would give 12 and are
            // held at full glow. The cap also keeps the value a valid index into the off colours.
            s[x] = static_cast<std::uint8_t>(std::min(kFullGlow, 2 * sides + corners));
        }
    }

    const juce::Image::BitmapData data(screen, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < screen.getHeight(); ++y)
    {
        const auto& colours = rowColours[static_cast<size_t>(y)];
        const int rowGap = gapRow[static_cast<size_t>(y)];
        const auto* shades = shade.data() + rowOf[static_cast<size_t>(y)] * kWidth;
        // The cast holds because the image was created in the ARGB format.
        auto* line = reinterpret_cast<juce::PixelARGB*>(data.getLinePointer(y));
        for (int x = 0; x < screen.getWidth(); ++x)
        {
            const auto s = shades[columnOf[static_cast<size_t>(x)]];
            // A lit pixel fills its whole cell, gap included; the gap, by column or by row, shows
            // only in dark cells.
            line[x] = s == kLitShade
                          ? colours.lit
                          : colours.off[static_cast<size_t>(rowGap | gapColumn[static_cast<size_t>(x)])][s];
        }
    }
}

void OledView::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(kBezelFill);
    g.fillRoundedRectangle(bounds, 5.0f);
    g.setColour(kBezelEdge);
    g.drawRoundedRectangle(bounds.reduced(0.5f), 5.0f, 1.0f);

    const auto area = getLocalBounds().reduced(kBezel);
    if (area.isEmpty()) return;
    // Square, sharp pixels at any size the window gives the display.
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImage(screen, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}

void OledView::mouseUp(const juce::MouseEvent& e)
{
    // Releasing after a drag does not count as a click.
    if (!e.mouseWasDraggedSinceMouseDown() && onClick) onClick();
}

void OledView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (onWheel) onWheel(wheel.deltaY);
}

} // namespace pl
