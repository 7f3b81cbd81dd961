// The parameter displays (1-12): names, value text and its room, the bar of
// each kind of parameter, an empty pot, the four-pot banks and the pickup
// marker.

#include "ScreenSketch.h"

#include "params/ParamIds.h"
#include "params/ValueFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pl::test
{
namespace
{

int roundHalfAway(double v)
{
    return (int)std::lround(v);
}

// The top of a parameter display: short name, title and value text, with
// the value in 7x14B, or helvB08 when wider than the room, fitted to it.
void sketchTexts(Sketch& s, int param, const juce::String& title, const juce::String& value, int room)
{
    s.text(u8g2_font_6x10_tf, 0, 8, s.fit(u8g2_font_6x10_tf, params()[(size_t)param].shortName, 70));
    s.right(u8g2_font_5x7_tf, 128, 7, s.fit(u8g2_font_5x7_tf, title, 56));
    const OledFont& font =
        s.width(u8g2_font_7x14B_tf, value) > room ? u8g2_font_helvB08_tf : u8g2_font_7x14B_tf;
    s.text(font, 0, 24, s.fit(font, value, room));
}

struct BarCase
{
    const char* what;
    int page, display, param;
    float value;
    std::function<void(Sketch&)> bar; // the documented bar for the value
};

TEST(ParamScreen, BarsFollowTheParameterKind)
{
    const auto segments = [](int count, int width, int selected)
    {
        return [=](Sketch& s)
        {
            for (int k = 0; k < count; ++k)
            {
                if (k == selected)
                    s.box(1 + k * (width + 2), 27, width, 5);
                else
                    s.frame(1 + k * (width + 2), 28, width, 3);
            }
        };
    };
    const auto bipolar = [](int boxX, int boxW)
    {
        return [=](Sketch& s)
        {
            s.frame(0, 27, 128, 5);
            s.canvas.drawVLine(64, 27, 5);
            s.box(boxX, 29, boxW, 1);
        };
    };
    const auto plain = [](int g)
    {
        return [=](Sketch& s)
        {
            s.frame(0, 27, 128, 5);
            if (g >= 1) s.box(2, 29, g, 1);
        };
    };

    const BarCase cases[] = {
        // A toggle: two segments of 62, the "on" one filled.
        {"toggle on", 21, 1, pid::arp_on, 1.0f, segments(2, 62, 1)},
        {"toggle off", 21, 1, pid::arp_on, 0.0f, segments(2, 62, 0)},
        // 24 waves: width max(3, (128 - 48) / 24) = 3, all 24 fit.
        {"choice of 24", 0, 1, pid::a_wave, 5.0f, segments(24, 3, 5)},
        // 16 divisions: width (128 - 32) / 16 = 6.
        {"choice of 16", 17, 4, pid::l1_div, 15.0f, segments(16, 6, 15)},
        // Pan -1..1 at -0.5: normalised 0.25, g = 31, box from 33, 31 wide.
        {"bipolar left", 0, 8, pid::a_pan, -0.5f, bipolar(33, 31)},
        // At +1: g = 124, box from 64, 63 wide; at 0: g = 62, one pixel at 64.
        {"bipolar right", 0, 8, pid::a_pan, 1.0f, bipolar(64, 63)},
        {"bipolar centre", 0, 8, pid::a_pan, 0.0f, bipolar(64, 1)},
        {"bipolar far left", 0, 8, pid::a_pan, -1.0f, bipolar(2, 62)},
        // Level 0..1 at 0.5: g = 62. At 0 only the frame.
        {"continuous", 0, 7, pid::a_level, 0.5f, plain(62)},
        {"continuous at zero", 0, 7, pid::a_level, 0.0f, plain(0)},
        // A log row: cutoff sqrt(20 * 20000) sits at normalised 0.5.
        {"log cutoff", 7, 2, pid::f1_cutoff, std::sqrt(20.0f * 20000.0f), plain(62)},
    };
    for (const auto& c : cases)
    {
        ScreenFixture f;
        f.view.page = c.page;
        f.sources.values[c.param] = c.value;
        Sketch s;
        c.bar(s);
        // Rows 26-31 hold the bar and nothing else.
        EXPECT_EQ(within(f.draw(c.display), 0, 26, 127, 31), within(s.pixels(), 0, 26, 127, 31)) << c.what;
    }
}

TEST(ParamScreen, AnIntegerRowGetsTheFilledBarOfItsPosition)
{
    const auto& info = params()[(size_t)pid::a_voices];
    ASSERT_EQ(info.kind, Kind::Integer);
    ScreenFixture f;
    f.view.page = 1;
    f.sources.values[pid::a_voices] = info.maxValue;
    Sketch s;
    s.frame(0, 27, 128, 5);
    s.box(2, 29, 124, 1);
    EXPECT_EQ(within(f.draw(1), 0, 26, 127, 31), within(s.pixels(), 0, 26, 127, 31));
}

TEST(ParamScreen, NamesAndValueTextSitWhereDocumented)
{
    struct Case
    {
        int page, display, param;
        const char* title;
        int room; // 76 beside a picture, else 128
    };
    const Case cases[] = {
        {0, 2, pid::a_morph, "OSC A", 76},      // the wave picture
        {7, 1, pid::f1_type, "FILTER 1", 76},   // the filter picture
        {21, 3, pid::arp_rate, "ARP", 128},     // no picture
        {27, 5, pid::mst_volume, "MASTER", 128} // no picture
    };
    for (const auto& c : cases)
    {
        ScreenFixture f;
        f.view.page = c.page;
        const auto& info = params()[(size_t)c.param];
        Sketch s;
        sketchTexts(s, c.param, c.title, formatValue(info, f.sources.values[c.param], true), c.room);
        // Left of the picture area, above the bar.
        EXPECT_EQ(within(f.draw(c.display), 0, 0, 78, 25), within(s.pixels(), 0, 0, 78, 25)) << info.id;
    }
}

TEST(ParamScreen, ValueTextFallsBackToTheSmallerFontWhenWiderThanItsRoom)
{
    // "ABCDEFGHIJKL" is 84 pixels in 7x14B: too wide beside a picture (76),
    // fine without one (128). The long text is fitted in either case.
    for (const juce::String text : {"ABCDEFGHIJKL", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"})
    {
        for (const bool picture : {true, false})
        {
            ScreenFixture f;
            f.sources.formatText = [text](int, float, bool) { return text; };
            f.view.page = picture ? 0 : 27;
            const int param = picture ? pid::a_morph : pid::mst_volume;
            const int room = picture ? 76 : 128;
            Sketch s;
            sketchTexts(s, param, picture ? "OSC A" : "MASTER", text, room);
            const int right = picture ? 78 : 127;
            EXPECT_EQ(within(f.draw(picture ? 2 : 5), 0, 9, right, 25), within(s.pixels(), 0, 9, right, 25))
                << text << (picture ? " beside a picture" : "");
        }
    }
}

TEST(ParamScreen, AnEmptyPotShowsOnlyTheTitleAndADash)
{
    for (const auto& [page, display, title] :
         {std::tuple{1, 8, "UNISON A"}, std::tuple{23, 7, "DRIVE"}, std::tuple{27, 6, "MASTER"}})
    {
        ScreenFixture f;
        f.view.page = page;
        f.view.takeover = kTakeoverPickup;
        f.view.pots[(size_t)display] = {false, 0, 1.0f}; // an empty pot has no target
        Sketch s;
        s.text(u8g2_font_5x7_tf, 0, 7, title);
        s.canvas.drawHLine(54, 18, 20);
        EXPECT_EQ(f.draw(display), s.pixels()) << title;
    }
}

TEST(ParamScreen, BankDisplaysShowTheCurrentBank)
{
    const int banks[4][4] = {{pid::f1_cutoff, pid::f1_reso, pid::f1_env, pid::f1_drive},
                             {pid::fe_a, pid::fe_d, pid::fe_s, pid::fe_r},
                             {pid::amp_a, pid::amp_d, pid::amp_s, pid::amp_r},
                             {pid::me_a, pid::me_d, pid::me_s, pid::me_r}};
    const char* names[4] = {"FILTER", "FILTER ENV", "AMP ENV", "MOD ENV"};
    for (int bank = 0; bank < 4; ++bank)
        for (int pot = 0; pot < 4; ++pot)
        {
            ScreenFixture f;
            f.view.bank = bank;
            const int param = banks[bank][pot];
            Sketch s;
            sketchTexts(s, param, names[bank],
                        formatValue(params()[(size_t)param], f.sources.values[param], true), 76);
            EXPECT_EQ(within(f.draw(9 + pot), 0, 0, 78, 25), within(s.pixels(), 0, 0, 78, 25))
                << "bank " << bank << " pot " << pot;
        }
}

struct MarkerCase
{
    const char* what;
    int takeover;
    bool hasTarget;
    int position;
    float norm;
    int expectedX; // -1: no marker
};

TEST(ParamScreen, PickupMarkerShowsWherePotStandsWhileItDiffers)
{
    const MarkerCase cases[] = {
        {"scale, top", kTakeoverScale, true, 127, 0.5f, 125},
        {"pickup, bottom", kTakeoverPickup, true, 0, 0.5f, 0},
        {"pickup, middle", kTakeoverPickup, true, 64, 0.9f, roundHalfAway(64.0 / 127.0 * 125.0)},
        {"just beyond 2.5 steps", kTakeoverScale, true, 64, (float)(64.0 / 127.0 + 0.0200), 63},
        {"within 2.5 steps", kTakeoverScale, true, 64, (float)(64.0 / 127.0 + 0.0190), -1},
        {"jump", kTakeoverJump, true, 127, 0.0f, -1},
        {"no target", kTakeoverScale, false, 127, 0.0f, -1},
        {"position unknown", kTakeoverScale, true, -1, 0.5f, -1},
    };
    for (const auto& c : cases)
    {
        for (const auto& [page, display] : {std::pair{0, 7}, std::pair{9, 3}, std::pair{0, 11}})
        {
            ScreenFixture f;
            f.view.page = page;
            const PixelSet plain = f.draw(display);
            f.view.takeover = c.takeover;
            f.view.pots[(size_t)display] = {c.hasTarget, c.position, c.norm};
            const PixelSet marked = f.draw(display);
            // The marker inverts a 3 x 6 box from row 26: the difference
            // between the two screens is exactly that box.
            PixelSet changed;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 128; ++x)
                    if (lit(plain, x, y) != lit(marked, x, y)) changed.insert({x, y});
            const PixelSet expected = c.expectedX < 0 ? PixelSet{} : rectangle(c.expectedX, 26, 3, 6, 32);
            EXPECT_EQ(changed, expected) << c.what << ", display " << display;
        }
    }
}

TEST(ParamScreen, MarkerIsDrawnForTheDisplaysOwnPot)
{
    ScreenFixture f;
    f.view.takeover = kTakeoverScale;
    f.view.pots[4] = {true, 127, 0.0f}; // pot 4 is off; display 3 is not
    const PixelSet before = f.draw(3);
    f.view.takeover = kTakeoverJump;
    EXPECT_EQ(f.draw(3), before);
}

} // namespace
} // namespace pl::test
