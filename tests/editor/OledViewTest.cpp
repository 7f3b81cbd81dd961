// The replica displays: what a refresh copies and when it repaints, and the
// picture: lit pixels in the panel's colours, unlit ones on the grid.

#include "ReplicaFakes.h"

#include "editor/Theme.h"
#include "editor/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pl::test
{
namespace
{

juce::Image paintAtNaturalSize(OledView& view)
{
    view.setSize(view.getNaturalWidth(), view.getNaturalHeight());
    return view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
}

// The image pixel at the centre of display pixel (x, y): the screen starts
// 6 pixels in, and a display pixel covers `scale` image pixels.
juce::Colour atDisplayPixel(const juce::Image& image, const OledView& view, int x, int y)
{
    const float s = view.getPixelScale();
    const int ix = OledView::kBezel + static_cast<int>(std::floor((static_cast<float>(x) + 0.5f) * s));
    const int iy = OledView::kBezel + static_cast<int>(std::floor((static_cast<float>(y) + 0.5f) * s));
    return image.getPixelAt(ix, iy);
}

::testing::AssertionResult near(juce::Colour actual, juce::Colour expected, int tolerance)
{
    const int d = std::max({std::abs(actual.getRed() - expected.getRed()),
                            std::abs(actual.getGreen() - expected.getGreen()),
                            std::abs(actual.getBlue() - expected.getBlue())});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " is not within " << tolerance
                                         << " of " << expected.toDisplayString(true);
}

// Over a dark area of the display (display pixels x0-x1, y0-y1 inclusive,
// away from lit ones and their glow) the picture shows only the grid's
// colour and, between its cells, the screen's black; the grid covers most
// of it. The reflection over the upper half lightens by up to `tolerance`.
::testing::AssertionResult showsGrid(const juce::Image& image, const OledView& view, int x0, int y0, int x1,
                                     int y1, int tolerance)
{
    const float s = view.getPixelScale();
    const int left = OledView::kBezel + static_cast<int>(std::ceil(static_cast<float>(x0) * s));
    const int top = OledView::kBezel + static_cast<int>(std::ceil(static_cast<float>(y0) * s));
    const int right = OledView::kBezel + static_cast<int>(std::floor(static_cast<float>(x1 + 1) * s));
    const int bottom = OledView::kBezel + static_cast<int>(std::floor(static_cast<float>(y1 + 1) * s));
    int grid = 0, total = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const auto c = image.getPixelAt(x, y);
            ++total;
            if (near(c, OledView::kGridColour, tolerance))
                ++grid;
            else if (!near(c, juce::Colour(0xff020202), tolerance))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << c.toDisplayString(true);
        }
    if (total == 0 || grid * 2 < total)
        return ::testing::AssertionFailure() << grid << " of " << total << " pixels show the grid";
    return ::testing::AssertionSuccess();
}

TEST(OledView, SizesAndScalesByDisplay)
{
    FakeFrames frames;
    struct Case
    {
        int requested, display, rows;
        float scale;
    };
    for (const auto c :
         {Case{0, 0, 32, 1.25f}, Case{12, 12, 32, 1.25f}, Case{13, 13, 32, 1.0f}, Case{14, 14, 32, 1.0f},
          Case{15, 15, 64, 1.25f}, Case{-3, 0, 32, 1.25f}, Case{99, 15, 64, 1.25f}})
    {
        OledView view(frames, c.requested);
        EXPECT_EQ(view.getDisplay(), c.display) << c.requested;
        EXPECT_EQ(view.getRows(), c.rows) << c.requested;
        EXPECT_FLOAT_EQ(view.getPixelScale(), c.scale);
        EXPECT_EQ(view.getNaturalWidth(), juce::roundToInt(128 * c.scale) + 12);
        EXPECT_EQ(view.getNaturalHeight(), juce::roundToInt(static_cast<float>(c.rows) * c.scale) + 12);
    }
}

TEST(OledView, CopiesItsOwnDisplaysFrameOfTheRightLength)
{
    FakeFrames frames;
    OledView small(frames, 4), main(frames, 15);
    frames.publish();
    small.refresh();
    EXPECT_EQ(frames.lastCopyDisplay, 4);
    EXPECT_EQ(frames.lastCopyBytes, 512u);
    main.refresh();
    EXPECT_EQ(frames.lastCopyDisplay, 15);
    EXPECT_EQ(frames.lastCopyBytes, 1024u);
}

TEST(OledView, RepaintsOnlyWhenItsFrameChanged)
{
    FakeFrames frames;
    OledView view(frames, 3);
    frames.light(3, 10, 10);
    frames.publish();
    view.refresh();
    EXPECT_EQ(view.getRepaintRequests(), 1);
    const int copies = frames.copies;

    // Nothing published: not even a copy.
    for (int i = 0; i < 5; ++i)
        view.refresh();
    EXPECT_EQ(frames.copies, copies);
    EXPECT_EQ(view.getRepaintRequests(), 1);

    // Published, but this display's bytes are the same (another display
    // changed, or the byte beyond a small display's 512 did).
    frames.light(5, 1, 1);
    frames.published[3][600] = 0xff;
    frames.publish();
    view.refresh();
    EXPECT_EQ(frames.copies, copies + 1);
    EXPECT_EQ(view.getRepaintRequests(), 1);

    // Its own frame changed.
    frames.light(3, 127, 31);
    frames.publish();
    view.refresh();
    EXPECT_EQ(view.getRepaintRequests(), 2);
}

TEST(OledView, AnEmptyFirstFrameNeedsNoRepaint)
{
    FakeFrames frames;
    OledView view(frames, 0);
    view.refresh();
    view.refresh();
    EXPECT_EQ(view.getRepaintRequests(), 0);
    EXPECT_EQ(frames.copies, 1);
}

// A lit block in the top left corner and a lone pixel far from it; the rest
// of the display is dark.
void drawPattern(FakeFrames& frames, int display, int rows)
{
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 12; ++x)
            frames.light(display, x, y);
    frames.light(display, 100, rows - 4);
    frames.publish();
}

TEST(OledView, LitPixelsInTheOledColourUnlitOnTheGrid)
{
    for (const int display : {2, 13})
    {
        SCOPED_TRACE(display);
        FakeFrames frames;
        OledView view(frames, display);
        drawPattern(frames, display, 32);
        view.refresh();
        const auto image = paintAtNaturalSize(view);

        // Lower half: no reflection, so the colours are exact but for rounding.
        EXPECT_TRUE(near(atDisplayPixel(image, view, 5, 24), theme::oled, 2));
        EXPECT_TRUE(near(atDisplayPixel(image, view, 100, 28), theme::oled, 2));
        EXPECT_TRUE(showsGrid(image, view, 40, 18, 80, 31, 2));
        // Upper half: the faint reflection lightens by at most 0x0d of white.
        EXPECT_TRUE(near(atDisplayPixel(image, view, 5, 3), theme::oled, 12));
        EXPECT_TRUE(showsGrid(image, view, 40, 0, 80, 14, 16));
    }
}

TEST(OledView, MainDisplayIsYellowAboveRowSixteenAndBlueBelow)
{
    FakeFrames frames;
    OledView view(frames, 15);
    for (int y = 0; y < 64; ++y)
        for (int x = 40; x < 48; ++x)
            frames.light(15, x, y);
    frames.publish();
    view.refresh();
    const auto image = paintAtNaturalSize(view);
    // The reflection covers rows 0-31 and fades out towards row 32.
    EXPECT_TRUE(near(atDisplayPixel(image, view, 44, 15), theme::oled, 12));
    EXPECT_FALSE(near(atDisplayPixel(image, view, 44, 15), theme::oledBlue, 60));
    EXPECT_TRUE(near(atDisplayPixel(image, view, 44, 16), theme::oledBlue, 12));
    EXPECT_TRUE(near(atDisplayPixel(image, view, 44, 40), theme::oledBlue, 2));
    EXPECT_TRUE(near(atDisplayPixel(image, view, 44, 63), theme::oledBlue, 2));
    EXPECT_TRUE(showsGrid(image, view, 70, 34, 127, 63, 2));
}

TEST(OledView, ClearedPixelsGoBackToTheGrid)
{
    FakeFrames frames;
    OledView view(frames, 6);
    drawPattern(frames, 6, 32);
    view.refresh();
    frames.light(6, 100, 28, false);
    frames.publish();
    view.refresh();
    const auto image = paintAtNaturalSize(view);
    EXPECT_TRUE(showsGrid(image, view, 90, 20, 110, 31, 2));
}

TEST(OledView, ClickAndWheelReachTheCallbacks)
{
    FakeFrames frames;
    OledView view(frames, 15);
    int clicks = 0;
    float wheel = 0.0f;
    view.onClick = [&clicks] { ++clicks; };
    view.onWheel = [&wheel](float d) { wheel += d; };
    Mouse mouse(view);
    mouse.click({30.0f, 30.0f});
    EXPECT_EQ(clicks, 1);
    // A drag is not a click.
    mouse.press({30.0f, 30.0f});
    mouse.dragTo({60.0f, 30.0f});
    mouse.release();
    EXPECT_EQ(clicks, 1);
    mouse.wheel(-0.25f);
    EXPECT_FLOAT_EQ(wheel, -0.25f);

    // Without callbacks nothing happens.
    OledView bare(frames, 2);
    Mouse other(bare);
    other.click({10.0f, 10.0f});
    other.wheel(1.0f);
}

} // namespace
} // namespace pl::test
