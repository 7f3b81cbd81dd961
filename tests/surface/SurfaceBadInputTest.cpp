// Broken views and sources: out-of-range pages, banks, modes, categories
// and displays, and values that are not numbers, draw something defined
// (the nearest valid screen, or nothing) and never read outside a table.

#include "ScreenSketch.h"

#include "params/ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pl::test
{
namespace
{

// Hands render views and sources with invalid contents and checks what is drawn. Where a fallback
// is defined, the result is compared with the screen of a valid state or with a Sketch built by
// hand; elsewhere it is enough that drawing returns. Most drawing goes through ScreenFixture,
// which fills the canvas with lit pixels first, so leftovers from a render that did not clear
// would show up in a comparison.
TEST(ScreensBadInput, OutOfRangeStateDrawsTheNearestValidScreen)
{
    // Builds a new fixture on each call, so the two sides of a comparison differ in nothing but
    // what their callbacks set.
    const auto drawWith = [](const std::function<void(SurfaceView&)>& set, int display)
    {
        ScreenFixture f;
        set(f.view);
        return f.draw(display);
    };
    for (int d = 0; d < 15; ++d)
    {
        // Pages run from 0 to 27, so 99 must draw as the last one and, below, -4 as the first.
        EXPECT_EQ(drawWith([](SurfaceView& v) { v.page = 99; }, d),
                  drawWith([](SurfaceView& v) { v.page = 27; }, d));
        EXPECT_EQ(drawWith([](SurfaceView& v) { v.page = -4; }, d),
                  drawWith([](SurfaceView& v) { v.page = 0; }, d));
        EXPECT_EQ(drawWith([](SurfaceView& v) { v.bank = 9; }, d),
                  drawWith([](SurfaceView& v) { v.bank = 3; }, d));
    }
    // A bad mode is expected to give the screen of an untouched view, unlike the menu cursor
    // below, where 40 is held at the last entry, 6.
    EXPECT_EQ(drawWith([](SurfaceView& v) { v.mode = 17; }, 15), drawWith([](SurfaceView&) {}, 15));
    EXPECT_EQ(drawWith(
                  [](SurfaceView& v)
                  {
                      v.mode = kModeMenu;
                      v.menuCursor = 40;
                  },
                  15),
              drawWith(
                  [](SurfaceView& v)
                  {
                      v.mode = kModeMenu;
                      v.menuCursor = 6;
                  },
                  15));
    // An unknown overlay kind is shown as text.
    EXPECT_EQ(drawWith(
                  [](SurfaceView& v) {
                      v.overlay = {true, "HI", "", 12, 3};
                  },
                  15),
              drawWith(
                  [](SurfaceView& v) {
                      v.overlay = {true, "HI", "", kOverlayText, 3};
                  },
                  15));
}

TEST(ScreensBadInput, DisplaysOutsideTheSixteenStayBlank)
{
    ScreenFixture f;
    // -1 and 16 are the nearest numbers on either side of the valid 0 to 15. They are not moved to
    // a neighbour as pages are: the canvas must end blank.
    for (const int display : {-1, 16, 1000})
    {
        OledCanvas canvas(32);
        // Starting fully lit shows that render clears the canvas even for a display it does not
        // know.
        std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0xff);
        screens::render(display, canvas, f.view, f.sources);
        EXPECT_TRUE(litPixels(canvas).empty()) << display;
    }
}

TEST(ScreensBadInput, UnknownCategoriesShowNoName)
{
    for (const int category : {-3, 17, 400})
    {
        ScreenFixture f;
        f.view.patch.category = category;
        // Category display: only its header.
        Sketch s;
        s.text(u8g2_font_5x7_tf, 0, 7, "CATEGORY");
        // The counter is not corrected: category -3 gives "-2/17", 17 gives "18/17" and 400 gives
        // "401/17".
        s.right(u8g2_font_5x7_tf, 128, 7, juce::String(category + 1) + "/17");
        EXPECT_EQ(f.draw(13), s.pixels()) << category;
        // Patch display: header without counter and the name, no category.
        Sketch p;
        p.text(u8g2_font_5x7_tf, 0, 7, "PATCH");
        p.text(u8g2_font_7x14B_tf, 0, 22, "Glass Choir");
        EXPECT_EQ(f.draw(14), p.pixels()) << category;
        f.view.mode = kModeBrowse;
        f.draw(15); // nothing to list, nothing read out of range
    }
}

TEST(ScreensBadInput, ValuesThatAreNotNumbersStillDraw)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1.0e30 is finite, so a test for infinity or NaN lets it through, yet it is far too large for
    // an int, and C++ leaves such a conversion undefined. A value must be limited before it is
    // converted.
    for (const float bad : {nan, inf, -inf, 1.0e30f, -1.0e30f})
    {
        ScreenFixture f;
        f.sources.values.values.fill(bad);
        f.view.peak = bad;
        f.view.phase = bad;
        f.view.geyserOutput = bad;
        f.view.voiceLevels.fill(bad);
        f.view.pots.fill({true, 64, bad});
        // The fixture starts with kTakeoverJump, which shows no pickup marker; this setting brings
        // the bad pot values into the drawing.
        f.view.takeover = kTakeoverPickup;
        // 28 pages by 16 displays make 448 draws for each bad value. Nothing is compared here; the
        // draws just have to finish.
        for (int page = 0; page < 28; ++page)
        {
            f.view.page = page;
            for (int d = 0; d < 16; ++d)
                f.draw(d);
        }
        for (int mode = 0; mode < 5; ++mode)
        {
            f.view.mode = mode;
            f.draw(15);
        }
        // The loop above leaves the last mode set, and the strip checked below belongs to the home
        // screen.
        f.view.mode = kModeHome;
        if (std::isnan(bad))
        {
            // Silent voices and no meter; a matrix slot reads as empty.
            Sketch strip(64);
            // Each of the 32 voices leaves a single pixel on row 60, at x = 1, 5, 9 and so on up
            // to 125.
            for (int k = 0; k < 32; ++k)
                strip.pixel(4 * k + 1, 60);
            EXPECT_EQ(within(f.draw(15), 0, 50, 127, 63), strip.pixels());
            f.view.page = 9;
            Sketch header;
            header.text(u8g2_font_5x7_tf, 0, 7, "MOD 1");
            header.right(u8g2_font_5x7_tf, 128, 7, "EMPTY");
            EXPECT_EQ(within(f.draw(1), 0, 0, 127, 8), header.pixels());
        }
        for (int kind = 0; kind < 4; ++kind)
        {
            f.view.overlay = {true, "X", "", kind, 0};
            f.draw(15);
        }
    }
}

TEST(ScreensBadInput, ABarOfAValueThatIsNotANumberStaysAtTheStart)
{
    // (page, display, parameter): continuous, bipolar, logarithmic, toggle.
    for (const auto& [page, display, param] :
         {std::tuple{0, 7, (int)pid::a_level}, std::tuple{0, 8, (int)pid::a_pan},
          std::tuple{7, 2, (int)pid::f1_cutoff}, std::tuple{21, 1, (int)pid::arp_on}})
    {
        ScreenFixture f;
        f.view.page = page;
        f.sources.values[param] = params()[(size_t)param].minValue;
        // Rows 26 to 31 alone are compared, since the rest of the display may well differ between
        // a minimum and a value that is not a number.
        const PixelSet atMinimum = within(f.draw(display), 0, 26, 127, 31);
        f.sources.values[param] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(within(f.draw(display), 0, 26, 127, 31), atMinimum) << params()[(size_t)param].id;
    }
}

} // namespace
} // namespace pl::test
