/*
 * Shows one small monochrome display as a glowing screen behind a bezel. The data passes through
 * three stages: refresh copies a frame of packed bits, compose turns it into one shade per display
 * pixel, and composeScreen colours those shades into an image at device resolution. The last stage
 * waits for paint, because only there is the device scale known; a stale flag and the last
 * placement tell paint whether the image can be used again. Clicks and wheel movements are handed
 * to callbacks.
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

const juce::Colour kBezelFill{0xff050505};
const juce::Colour kBezelEdge{0xff2b2d31};
constexpr float kReflectionAlpha = 0x0d / 255.0f; // white, fading out over the upper half
constexpr float kGlowOpacity = 0.32f;
// A whole number of device pixels per display pixel is used when the screen
// then keeps at least this share of its place's width; else it is resampled.
constexpr float kWholeCellShare = 0.75f;

int clampDisplay(int d)
{
    return std::clamp(d, 0, 15);
}

float scaleOf(int display)
{
    // Component units per display pixel; displays 13 and 14 are drawn smaller than the others.
    return (display == 13 || display == 14) ? 1.0f : 1.25f;
}

juce::PixelARGB mix(juce::PixelARGB from, juce::PixelARGB to, float amount) noexcept
{
    auto channel = [amount](juce::uint8 a, juce::uint8 b)
    {
        // Amount 0 gives the first colour and 1 the second: from 0 to 200 at 0.25 gives 50. The
        // result is opaque whatever the inputs' alpha.
        return static_cast<juce::uint8>(
            juce::roundToInt(static_cast<float>(a) + (static_cast<float>(b) - a) * amount));
    };
    juce::PixelARGB p;
    p.setARGB(255, channel(from.getRed(), to.getRed()), channel(from.getGreen(), to.getGreen()),
              channel(from.getBlue(), to.getBlue()));
    return p;
}

// The display pixels under device pixel i when n display pixels are drawn
// as `size` device pixels: at most four, with the share of i each covers.
struct Span
{
    std::array<int, 4> pixel{};
    std::array<float, 4> weight{};
    int count = 0;
};

Span spanOf(int i, int n, int size)
{
    // With 128 pixels on 160, each device pixel covers 0.8 of a display pixel. Device pixel 1
    // spans 0.8 to 1.6, so it takes a quarter from pixel 0 and three quarters from pixel 1.
    const double per = (double)n / (double)size; // display pixels per device pixel
    const double from = i * per, to = (i + 1) * per;
    Span span;
    // Four entries are enough up to three display pixels per device pixel; the shares then add up
    // to one.
    for (int k = (int)std::floor(from); k < n && k < to && span.count < 4; ++k)
    {
        const double overlap = std::min(to, (double)k + 1.0) - std::max(from, (double)k);
        if (overlap <= 0.0) continue;
        span.pixel[(size_t)span.count] = k;
        span.weight[(size_t)span.count] = (float)(overlap / per);
        ++span.count;
    }
    return span;
}

} // namespace

// Rows and scale read the clamped member, so display has to be declared before them. Composing
// here gives the view a picture before any frame arrives.
OledView::OledView(const ReplicaFrames& f, int d)
    : frames(f), display(clampDisplay(d)), rows(display == kMainDisplay ? 64 : 32), scale(scaleOf(display))
{
    compose();
    setSize(getNaturalWidth(), getNaturalHeight());
}

OledView::Placement OledView::placementFor(float deviceScale) const noexcept
{
    const float perPixel = scale * std::max(deviceScale, 0.01f);
    // The small addition lets a scale that rounding left just below a whole number count as whole.
    const int whole = (int)std::floor(perPixel + 1.0e-3f);
    // At scale 1.25, a device scale of 2 gives 2.5, and cells of 2 keep 80 percent of the width. A
    // device scale of 1.5 gives 1.875, where cells of 1 would keep 53 percent, so cell 0 is
    // returned to ask for resampling.
    if (whole >= 1 && (float)whole >= kWholeCellShare * perPixel)
        return {whole, kWidth * whole, rows * whole};
    return {0, std::max(1, juce::roundToInt(kWidth * perPixel)),
            std::max(1, juce::roundToInt((float)rows * perPixel))};
}

void OledView::refresh()
{
    // Read before the copy, so a frame arriving in between moves the counter on and is fetched by
    // the next refresh.
    const auto counter = frames.frameCounter();
    if (seenAnyFrame && counter == lastCounter) return;
    seenAnyFrame = true;
    lastCounter = counter;

    const auto bytes = static_cast<std::size_t>(rows) * kWidth / 8;
    frames.copyFrame(display, incoming.data(), bytes);
    // The counter is not tied to one display, so it can advance while this one's bytes stay the
    // same.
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
    for (int y = 0; y < rows; ++y)
    {
        // Each byte holds eight rows of one column, lowest bit on top: row 10 is bit 2 of the
        // second group of bytes.
        const auto* page = frame.data() + (y / 8) * kWidth;
        // The mask is one cell larger on every side, so the neighbours of edge pixels can be read
        // without bounds tests.
        auto* maskRow = litMask.data() + (y + 1) * stride + 1;
        for (int x = 0; x < kWidth; ++x)
            maskRow[x] = static_cast<std::uint8_t>((page[x] >> (y % 8)) & 1);
    }
    // Needs a second pass, because the glow also looks at the row below, which must already be
    // unpacked.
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
            // One lit neighbour beside and two on diagonals give 4; three or more beside reach the
            // limit.
            s[x] = static_cast<std::uint8_t>(std::min(kFullGlow, 2 * sides + corners));
        }
    }
    screenStale = true;
}

OledView::RowColours OledView::coloursOfRow(int displayRow, float glass) const
{
    static const auto yellow = theme::oled.getPixelARGB();
    static const auto blue = theme::oledBlue.getPixelARGB();
    static const auto white = juce::Colours::white.getPixelARGB();
    static const auto grid = kGridColour.getPixelARGB();
    static const auto dark = kScreenColour.getPixelARGB();
    // The main display changes colour at a fixed row; the others use one colour throughout.
    const auto on = (display == kMainDisplay && displayRow >= kBlueFromRow) ? blue : yellow;
    RowColours colours;
    // The reflection is mixed in last, over lit and dark pixels alike, as it lies on the glass in
    // front of them.
    colours.lit = mix(on, white, glass);
    for (int base = 0; base < 2; ++base)
        for (int g = 0; g <= kFullGlow; ++g)
            colours.off[static_cast<size_t>(base)][static_cast<size_t>(g)] =
                mix(mix(base == 0 ? grid : dark, on, kGlowOpacity * static_cast<float>(g) / kFullGlow), white,
                    glass);
    return colours;
}

void OledView::composeScreen(Placement place)
{
    // The image is kept while its size fits. A new one is not cleared, since each of its pixels is
    // written below.
    if (screen.getWidth() != place.width || screen.getHeight() != place.height)
        screen = juce::Image(juce::Image::ARGB, place.width, place.height, false);
    screenPlacement = place;
    screenStale = false;

    const juce::Image::BitmapData data(screen, juce::Image::BitmapData::writeOnly);
    const int w = place.width, h = place.height;
    auto glassOf = [h](int y)
    { return kReflectionAlpha * std::max(0.0f, 1.0f - ((float)y + 0.5f) / (0.5f * (float)h)); };

    if (place.cell >= 1)
    {
        // Whole cells; one of two pixels or more keeps its last column (and
        // row) dark, so the grid shows between the cells.
        const int cell = place.cell;
        for (int y = 0; y < h; ++y)
        {
            const int row = y / cell;
            // With cells of 3, rows 2, 5, 8 and so on are gaps. Cells of 1 have none, or the whole
            // screen would be gap.
            const int rowGap = cell > 1 && y % cell == cell - 1;
            const auto colours = coloursOfRow(row, glassOf(y));
            const auto* shades = shade.data() + row * kWidth;
            auto* line = reinterpret_cast<juce::PixelARGB*>(data.getLinePointer(y));
            for (int x = 0; x < w; ++x)
            {
                const auto s = shades[x / cell];
                const int gap = rowGap | static_cast<int>(cell > 1 && x % cell == cell - 1);
                // The lit shade is tested first because it is not an index into the glow table.
                // Lit pixels fill their gaps too, so neighbours join up.
                line[x] = s == kLitShade ? colours.lit : colours.off[static_cast<size_t>(gap)][s];
            }
        }
        return;
    }

    // Resampled: each device pixel is the mean of the display pixels it
    // covers, weighted by the area each covers.
    std::vector<Span> columns((size_t)w);
    // The horizontal shares are the same for every row, so they are worked out once.
    for (int x = 0; x < w; ++x)
        columns[(size_t)x] = spanOf(x, kWidth, w);
    for (int y = 0; y < h; ++y)
    {
        const auto down = spanOf(y, rows, h);
        std::array<RowColours, 4> colours;
        // Each covered display row needs its own colours, as the change from yellow to blue can
        // fall within one device pixel.
        for (int j = 0; j < down.count; ++j)
            colours[(size_t)j] = coloursOfRow(down.pixel[(size_t)j], glassOf(y));
        auto* line = reinterpret_cast<juce::PixelARGB*>(data.getLinePointer(y));
        for (int x = 0; x < w; ++x)
        {
            const auto& across = columns[(size_t)x];
            float r = 0.0f, g = 0.0f, b = 0.0f;
            for (int j = 0; j < down.count; ++j)
                for (int i = 0; i < across.count; ++i)
                {
                    const auto s = shade[(size_t)(down.pixel[(size_t)j] * kWidth + across.pixel[(size_t)i])];
                    const auto& c = s == kLitShade ? colours[(size_t)j].lit : colours[(size_t)j].off[0][s];
                    const float weight = down.weight[(size_t)j] * across.weight[(size_t)i];
                    r += weight * c.getRed();
                    g += weight * c.getGreen();
                    b += weight * c.getBlue();
                }
            line[x].setARGB(255, (juce::uint8)juce::jlimit(0, 255, juce::roundToInt(r)),
                            (juce::uint8)juce::jlimit(0, 255, juce::roundToInt(g)),
                            (juce::uint8)juce::jlimit(0, 255, juce::roundToInt(b)));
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

    const auto area = getLocalBounds().reduced(kBezel).toFloat();
    if (area.isEmpty()) return;

    // Where the place lies on the device: this component's point l is the
    // device's l * deviceScale + origin.
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto place = placementFor(deviceScale);
    // Besides new content, a move to a screen with another scale also calls for a new image.
    if (screenStale || place.cell != screenPlacement.cell || place.width != screenPlacement.width ||
        place.height != screenPlacement.height)
        composeScreen(place);
    auto* top = getTopLevelComponent();
    const auto placeOnTop = top->getLocalArea(this, area);
    // Device pixels per unit of the top component. If 160 units here span 240 there and the device
    // scale is 3, this is 2.
    const float topToDevice = deviceScale * area.getWidth() / std::max(placeOnTop.getWidth(), 1.0e-3f);
    const auto origin = top->getLocalPoint(this, juce::Point<float>()) * topToDevice;
    const auto centre = placeOnTop.getCentre() * topToDevice;
    // Centred in its place, on whole device pixels.
    const float x0 = std::round(centre.x - 0.5f * (float)place.width);
    const float y0 = std::round(centre.y - 0.5f * (float)place.height);

    // Image pixels fall one to one on device pixels, so smoothing could only blur them.
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    // The offset is in device pixels, and the scaling turns it into component units, which the
    // context scales up again: 21 pixels at scale 2 become 10.5 units.
    g.drawImageTransformed(
        screen, juce::AffineTransform::translation(x0 - origin.x, y0 - origin.y).scaled(1.0f / deviceScale));
}

void OledView::mouseUp(const juce::MouseEvent& e)
{
    // Acts on release, and not after a drag.
    if (!e.mouseWasDraggedSinceMouseDown() && onClick) onClick();
}

void OledView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (onWheel) onWheel(wheel.deltaY);
}

} // namespace pl
