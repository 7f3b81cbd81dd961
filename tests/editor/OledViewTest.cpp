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

// The view painted alone into an image at a device scale (device pixels
// per design pixel), as the window paints it at that scale.
juce::Image paintAt(OledView& view, float deviceScale)
{
    view.setSize(view.getNaturalWidth(), view.getNaturalHeight());
    juce::Image image(juce::Image::ARGB, juce::roundToInt((float)view.getWidth() * deviceScale),
                      juce::roundToInt((float)view.getHeight() * deviceScale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(deviceScale));
    view.paintEntireComponent(g, true);
    return image;
}

juce::Image paintAtNaturalSize(OledView& view)
{
    return paintAt(view, 1.0f);
}

// Where the screen lies in such an image: centred in the place inside the
// bezel, on whole device pixels, `per` device pixels to a display pixel.
struct ScreenSpot
{
    int x0, y0;
    double perX, perY;
    OledView::Placement place;
};

ScreenSpot screenOf(const OledView& view, float deviceScale)
{
    const auto place = view.placementFor(deviceScale);
    const auto area = view.getLocalBounds().reduced(OledView::kBezel).toFloat() * deviceScale;
    return {(int)std::round(area.getCentreX() - 0.5f * (float)place.width),
            (int)std::round(area.getCentreY() - 0.5f * (float)place.height), place.width / 128.0,
            place.height / (double)view.getRows(), place};
}

// The image pixel at the centre of display pixel (x, y).
juce::Colour atDisplayPixel(const juce::Image& image, const OledView& view, int x, int y,
                            float deviceScale = 1.0f)
{
    const auto spot = screenOf(view, deviceScale);
    return image.getPixelAt(spot.x0 + (int)std::floor((x + 0.5) * spot.perX),
                            spot.y0 + (int)std::floor((y + 0.5) * spot.perY));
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
    const auto spot = screenOf(view, 1.0f);
    const int left = spot.x0 + (int)std::ceil(x0 * spot.perX);
    const int top = spot.y0 + (int)std::ceil(y0 * spot.perY);
    const int right = spot.x0 + (int)std::floor((x1 + 1) * spot.perX);
    const int bottom = spot.y0 + (int)std::floor((y1 + 1) * spot.perY);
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

int brightness(juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// At every scale the window may draw at (and beyond), each lit display pixel
// shows: some device pixel of its place is brighter than the unlit picture.
TEST(OledView, EveryLitPixelShowsAtEveryScale)
{
    for (const int display : {2, 13, 15})
        for (const float deviceScale : {0.7f, 1.0f, 1.25f, 1.6f, 2.0f})
        {
            SCOPED_TRACE("display " + juce::String(display) + " at " + juce::String(deviceScale));
            FakeFrames frames;
            OledView view(frames, display);
            const int rows = view.getRows();
            const auto unlit = paintAt(view, deviceScale);
            // Lone pixels, three apart, so that no two share a device pixel.
            for (int y = 0; y < rows; y += 3)
                for (int x = y % 2; x < 128; x += 3)
                    frames.light(display, x, y);
            frames.light(display, 127, rows - 1); // the last row and column too
            frames.publish();
            view.refresh();
            const auto lit = paintAt(view, deviceScale);
            const auto spot = screenOf(view, deviceScale);
            ASSERT_GE(spot.x0, 0);
            ASSERT_LE(spot.x0 + spot.place.width, lit.getWidth());
            ASSERT_LE(spot.y0 + spot.place.height, lit.getHeight());

            int missing = 0;
            auto check = [&](int x, int y)
            {
                int best = -1000;
                for (int iy = spot.y0 + (int)std::floor(y * spot.perY);
                     iy < spot.y0 + (int)std::ceil((y + 1) * spot.perY); ++iy)
                    for (int ix = spot.x0 + (int)std::floor(x * spot.perX);
                         ix < spot.x0 + (int)std::ceil((x + 1) * spot.perX); ++ix)
                        best = std::max(best, brightness(lit.getPixelAt(ix, iy)) -
                                                  brightness(unlit.getPixelAt(ix, iy)));
                if (best <= 30) ++missing;
            };
            for (int y = 0; y < rows; y += 3)
                for (int x = y % 2; x < 128; x += 3)
                    check(x, y);
            check(127, rows - 1);
            EXPECT_EQ(missing, 0);
        }
}

// At the window's default scale, every display line is as thick as every
// other, and as far from the next: the M's diagonal cannot fall between lines
// and read as a crossbar. Every line of the image across the screen, lit and
// unlit pixels in turn, has runs of one length.
TEST(OledView, AtScaleOneEveryLineGetsTheSameNumberOfScreenLines)
{
    for (const int display : {2, 13, 15})
    {
        SCOPED_TRACE(display);
        FakeFrames frames;
        OledView view(frames, display);
        const int rows = view.getRows();
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 128; ++x)
                frames.light(display, x, y, (x % 2 == 0) != (y % 2 == 0)); // a checkerboard
        frames.publish();
        view.refresh();
        const auto image = paintAt(view, 1.0f);
        auto lit = [&](int x, int y)
        {
            const auto c = image.getPixelAt(x, y);
            return near(c, theme::oled, 40) || near(c, theme::oledBlue, 40);
        };

        // The runs between the first and the last lit pixel of one line.
        auto runs = [&](bool down, int at)
        {
            const int n = down ? image.getHeight() : image.getWidth();
            std::vector<int> lengths;
            int first = -1, last = -1;
            for (int i = 0; i < n; ++i)
                if (down ? lit(at, i) : lit(i, at))
                {
                    if (first < 0) first = i;
                    last = i;
                }
            if (first < 0) return lengths;
            int length = 1;
            for (int i = first + 1; i <= last; ++i)
            {
                if ((down ? lit(at, i) : lit(i, at)) != (down ? lit(at, i - 1) : lit(i - 1, at)))
                {
                    lengths.push_back(length);
                    length = 0;
                }
                ++length;
            }
            lengths.push_back(length);
            return lengths;
        };
        int linesSeen = 0;
        for (const bool down : {true, false})
            for (int at = OledView::kBezel;
                 at < (down ? image.getWidth() : image.getHeight()) - OledView::kBezel; ++at)
            {
                const auto lengths = runs(down, at);
                if (lengths.empty()) continue; // between the cells
                ++linesSeen;
                EXPECT_EQ((int)lengths.size(), (down ? rows : 128) - 1) << (down ? "column " : "row ") << at;
                for (const int length : lengths)
                    EXPECT_EQ(length, lengths.front()) << (down ? "column " : "row ") << at;
            }
        EXPECT_GT(linesSeen, 128 + rows - 1);
    }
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
