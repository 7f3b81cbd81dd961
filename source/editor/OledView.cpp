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
constexpr int kBlueFromRow = 16; // the main display's yellow band is its top 16 rows
const juce::Colour kBezelFill{0xff050505};
const juce::Colour kBezelEdge{0xff2b2d31};
const juce::Colour kScreenFill{0xff020202};
constexpr float kGlowOpacity = 0.32f;

int clampDisplay(int d)
{
    return std::clamp(d, 0, 15);
}

float scaleOf(int display)
{
    return (display == 13 || display == 14) ? 1.0f : 1.25f;
}

// Each display pixel's cell in the grid image spans the image pixels from
// round(k * scale) to round((k + 1) * scale). Cells two image pixels wide
// keep their last column (or row) dark, so the grid shows where it can; at
// a scale of 1 the unlit pixels form an even field.
juce::Image drawGrid(int rows, float scale)
{
    const int w = juce::roundToInt(static_cast<float>(kWidth) * scale);
    const int h = juce::roundToInt(static_cast<float>(rows) * scale);
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.setColour(OledView::kGridColour);
    auto edge = [scale](int k) { return juce::roundToInt(static_cast<float>(k) * scale); };
    for (int y = 0; y < rows; ++y)
    {
        const int y0 = edge(y);
        const int ch = std::max(1, edge(y + 1) - y0 - (edge(y + 1) - y0 > 1 ? 1 : 0));
        for (int x = 0; x < kWidth; ++x)
        {
            const int x0 = edge(x);
            const int cw = std::max(1, edge(x + 1) - x0 - (edge(x + 1) - x0 > 1 ? 1 : 0));
            g.fillRect(x0, y0, cw, ch);
        }
    }
    return image;
}

} // namespace

OledView::OledView(const ReplicaFrames& f, int d)
    : frames(f), display(clampDisplay(d)), rows(display == kMainDisplay ? 64 : 32), scale(scaleOf(display)),
      pixels(juce::Image::ARGB, kWidth, rows, true), grid(drawGrid(rows, scale))
{
    setSize(getNaturalWidth(), getNaturalHeight());
    setOpaque(false);
}

void OledView::refresh()
{
    const auto counter = frames.frameCounter();
    if (seenAnyFrame && counter == lastCounter)
        return;
    seenAnyFrame = true;
    lastCounter = counter;

    const auto bytes = static_cast<std::size_t>(rows) * kWidth / 8;
    frames.copyFrame(display, incoming.data(), bytes);
    if (std::memcmp(incoming.data(), frame.data(), bytes) == 0)
        return;
    std::memcpy(frame.data(), incoming.data(), bytes);
    rewritePixels();
    ++repaintRequests;
    repaint();
}

void OledView::rewritePixels()
{
    const juce::Image::BitmapData data(pixels, juce::Image::BitmapData::writeOnly);
    const auto lit = theme::oled.getPixelARGB();
    const auto litBlue = theme::oledBlue.getPixelARGB();
    for (int y = 0; y < rows; ++y)
    {
        const auto* page = frame.data() + (y / 8) * kWidth;
        const auto bit = static_cast<std::uint8_t>(1u << (y % 8));
        const auto colour = (display == kMainDisplay && y >= kBlueFromRow) ? litBlue : lit;
        auto* line = reinterpret_cast<juce::PixelARGB*>(data.getLinePointer(y));
        for (int x = 0; x < kWidth; ++x)
        {
            if ((page[x] & bit) != 0)
                line[x] = colour;
            else
                line[x].setARGB(0, 0, 0, 0);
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

    const auto screen = getLocalBounds().reduced(kBezel);
    if (screen.isEmpty())
        return;
    g.setColour(kScreenFill);
    g.fillRect(screen);
    g.drawImage(grid, screen.toFloat(), juce::RectanglePlacement::stretchToFit);

    // A soft glow: the lit pixels once more, smoothly enlarged by a margin,
    // faint, under the sharp ones.
    const auto screenF = screen.toFloat();
    const float margin = 2.0f * scale;
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setOpacity(kGlowOpacity);
    g.drawImage(pixels, screenF.expanded(margin), juce::RectanglePlacement::stretchToFit);
    g.setOpacity(1.0f);

    // The pixels themselves, square and sharp.
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImage(pixels, screenF, juce::RectanglePlacement::stretchToFit);

    // A faint reflection over the upper half of the glass.
    const auto upper = screenF.withHeight(screenF.getHeight() * 0.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x0d)),
                                           upper.getX(), upper.getY(), juce::Colours::transparentWhite,
                                           upper.getX(), upper.getBottom(), false));
    g.fillRect(upper);
}

void OledView::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}

void OledView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (onWheel)
        onWheel(wheel.deltaY);
}

} // namespace pl
