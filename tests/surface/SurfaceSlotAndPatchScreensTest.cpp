// The mod-slot displays of the matrix pages (columns AMT, SRC, VIA, DST),
// and the category and patch displays (13, 14).

#include "ScreenSketch.h"

#include "params/ParamIds.h"
#include "patches/Categories.h"

#include <gtest/gtest.h>

namespace pl::test
{
namespace
{

// Writes one mod slot into the fake parameter values. It relies on the ids running in blocks of
// four from m1_src, in the order source, via, destination, amount; reordering the ids would put
// values under the wrong parameter without a compile error. The slot is zero-based, so slot 8
// starts 32 ids after m1_src.
void setSlot(FakeSources& sources, int slot, int source, int via, int dest, float amount)
{
    const int first = pid::m1_src + 4 * slot;
    sources.values[first] = (float)source;
    sources.values[first + 1] = (float)via;
    sources.values[first + 2] = (float)dest;
    sources.values[first + 3] = amount;
}

// In the rows below, pages 9 to 12 show amount, source, via and destination for slots 0 to 7, and
// pages 13 to 16 repeat that order for slots 8 to 15. The slot is therefore display - 1, plus 8
// from page 13 on: page 13, display 1 is slot 8.
struct SlotCase
{
    const char* what;
    int page, display, slot;
    int source, via, dest;
    float amount;
    const char* route;
    const char* value;
    std::function<void(Sketch&)> bar;
};

TEST(ModSlotScreen, ShowsRouteAndTheColumnOfItsPage)
{
    // With g the normalised value times 124, rounded, the value's pixel is x = 2 + g and the
    // centre is 64. From the centre rightwards both ends count: g = 90 gives 92 - 64 + 1 = 29.
    // Leftwards the box stops before the centre line: g = 19 gives 64 - 21 = 43.
    const auto bipolar = [](int boxX, int boxW)
    {
        return [=](Sketch& s)
        {
            s.frame(0, 27, 128, 5);
            s.canvas.drawVLine(64, 27, 5);
            s.box(boxX, 29, boxW, 1);
        };
    };
    // A list position is a 3-pixel block standing one row proud of a thin track. The last entry
    // starts at 125 and so ends on the last column, 127.
    const auto marker = [](int x)
    {
        return [=](Sketch& s)
        {
            s.frame(0, 28, 128, 3);
            s.box(x, 27, 3, 5);
        };
    };
    // The route reads EMPTY as soon as either source or destination is 0, whatever the amount; a
    // via of 0 only drops the "x" suffix.
    const SlotCase cases[] = {
        // Amount 0.45: (0.45 + 1) / 2 = 0.725, g = round(89.9) = 90.
        {"amount", 9, 2, 1, 1, 8, 20, 0.45f, "LFO1>CUT1 xVEL", "+45%", bipolar(64, 29)},
        // -0.7: 0.15, g = round(18.6) = 19, box from 21, 43 wide.
        {"negative amount", 13, 1, 8, 2, 0, 37, -0.7f, "LFO2>XSHM", "-70%", bipolar(21, 43)},
        {"zero amount has no sign", 9, 8, 7, 0, 0, 0, 0.004f, "EMPTY", "0%", bipolar(64, 1)},
        // Source 14 (MACRO 1): marker at 1 + 14 x 124 / 23 = 76.
        {"source", 14, 1, 8, 14, 0, 0, 0.0f, "EMPTY", "MACRO 1", marker(76)},
        {"source none", 10, 4, 3, 0, 0, 5, 0.5f, "EMPTY", "NONE", marker(1)},
        {"via always", 11, 3, 2, 4, 0, 25, 0.5f, "AENV>AMP", "(ALWAYS)", marker(1)},
        // Via 23 (MACRO 10): 1 + 124 = 125.
        {"via last", 15, 8, 15, 13, 23, 1, 0.5f, "RND>PTCH xM10", "MACRO 10", marker(125)},
        // Destination 37 of 37: 125; destination 20: 1 + 2480 / 37 = 68.
        {"destination last", 16, 8, 15, 6, 0, 37, 0.5f, "GYSR>XSHM", "FX SHIMMER", marker(125)},
        {"destination", 12, 5, 4, 10, 11, 20, 0.5f, "WHL>CUT1 xAT", "CUTOFF 1", marker(68)},
    };
    for (const auto& c : cases)
    {
        // A new fixture for each case keeps one slot's values from leaking into the next.
        ScreenFixture f;
        f.view.page = c.page;
        setSlot(f.sources, c.slot, c.source, c.via, c.dest, c.amount);
        Sketch s;
        s.text(u8g2_font_5x7_tf, 0, 7, "MOD " + juce::String(c.slot + 1));
        s.right(u8g2_font_5x7_tf, 128, 7, c.route);
        s.text(u8g2_font_7x14B_tf, 0, 23, c.value);
        c.bar(s);
        // The whole screen is compared, so a stray pixel fails as surely as a missing one.
        EXPECT_EQ(f.draw(c.display), s.pixels()) << c.what;
    }
}

// ---- category display ----

TEST(CategoryScreen, IdleShowsTheCurrentCategoryAndItsCount)
{
    struct Case
    {
        int category, count;
        const char* shortName;
        const char* footer;
    };
    // The footer depends on the count alone: zero gives the invitation to save, and one still
    // takes the plural.
    const Case cases[] = {{3, 32, "BELLS", "32 PATCHES"},
                          {16, 0, "USER", "EMPTY - SAVE ONE"},
                          {13, 1, "PERCUSSION", "1 PATCHES"}};
    for (const auto& c : cases)
    {
        ScreenFixture f;
        f.view.patch.category = c.category;
        f.sources.counts[(size_t)c.category] = c.count;
        f.view.browseIndex = 4; // a preview from the patch pot is not the category's
        f.view.browseCategory = 9;
        f.view.categoryBrowse = false;
        Sketch s;
        s.text(u8g2_font_5x7_tf, 0, 7, "CATEGORY");
        // The view's category is zero-based, the counter is not: category 3 shows as 4/17.
        s.right(u8g2_font_5x7_tf, 128, 7, juce::String(c.category + 1) + "/17");
        s.text(u8g2_font_helvB12_tf, 0, 23, s.fit(u8g2_font_helvB12_tf, c.shortName, 128));
        s.text(u8g2_font_5x7_tf, 0, 31, c.footer);
        EXPECT_EQ(f.draw(13), s.pixels()) << c.shortName;
    }
}

TEST(CategoryScreen, PendingPreviewShowsTheBrowsedCategoryOnALitHeader)
{
    // No counts are set here, so the footers expected below rest on the fixture's own: 32 patches
    // in category 5 and none in 16.
    for (const int category : {5, 16})
    {
        ScreenFixture f;
        f.view.browseCategory = category;
        f.view.browseIndex = 0;
        f.view.categoryBrowse = true;
        Sketch s;
        s.box(0, 0, 128, 8);
        // Colour 0 cuts the text out of the lit box. Both texts move one pixel inwards, to 1 and
        // 127, so that a lit edge remains around them.
        s.text(u8g2_font_5x7_tf, 1, 7, "CATEGORY", 0);
        s.right(u8g2_font_5x7_tf, 127, 7, "LOADING", 0);
        s.text(u8g2_font_helvB12_tf, 0, 23, category == 5 ? "BASS" : "USER");
        s.text(u8g2_font_5x7_tf, 0, 31, category == 5 ? "32 PATCHES" : "EMPTY - SAVE ONE");
        EXPECT_EQ(f.draw(13), s.pixels()) << category;
    }
}

// ---- patch display ----

TEST(PatchScreen, IdleShowsTheCurrentPatchWithCompareOrEditFlag)
{
    struct Case
    {
        const char* what;
        int category, index, count;
        bool comparing, edited;
        const char* header;
        const char* flag;
    };
    // The index is zero-based, so 3 of 32 reads 4/32; -1 drops the counter altogether but leaves
    // the name and category in place.
    const Case cases[] = {
        {"factory", 0, 3, 32, false, false, "PATCH 4/32", ""},
        {"edited user patch", 16, 2, 5, false, true, "PATCH 3/5", "EDIT"},
        {"comparing wins over edited", 7, 0, 32, true, true, "PATCH 1/32", "COMPARE"},
        {"index unknown", 2, -1, 32, false, false, "PATCH", ""},
    };
    for (const auto& c : cases)
    {
        ScreenFixture f;
        f.view.patch.category = c.category;
        f.view.patch.index = c.index;
        f.view.patch.isUser = c.category == kUserCategory;
        f.view.comparing = c.comparing;
        f.view.edited = c.edited;
        f.sources.counts[(size_t)c.category] = c.count;
        Sketch s;
        s.text(u8g2_font_5x7_tf, 0, 7, c.header);
        s.right(u8g2_font_5x7_tf, 128, 7, c.flag);
        // The name is the one the fixture's view starts with; no case changes it.
        s.text(u8g2_font_7x14B_tf, 0, 22, "Glass Choir");
        // This line uses the full category name, not the capitalised short one of display 13.
        s.text(u8g2_font_5x7_tf, 0, 31, kCategoryNames[(size_t)c.category]);
        EXPECT_EQ(f.draw(14), s.pixels()) << c.what;
    }
}

TEST(PatchScreen, PendingPreviewShowsTheLibrarysNameOnALitHeader)
{
    ScreenFixture f;
    // The current patch keeps its own name, so finding "Patch 5-7" proves the text was looked up
    // by the browsed category and index.
    f.view.browseCategory = 5;
    f.view.browseIndex = 7;
    f.view.comparing = true; // not shown while loading
    Sketch s;
    s.box(0, 0, 128, 8);
    s.text(u8g2_font_5x7_tf, 1, 7, "PATCH 8/32", 0);
    s.right(u8g2_font_5x7_tf, 127, 7, "LOADING", 0);
    s.text(u8g2_font_7x14B_tf, 0, 22, "Patch 5-7");
    s.text(u8g2_font_5x7_tf, 0, 31, "Bass");
    EXPECT_EQ(f.draw(14), s.pixels());
}

TEST(PatchScreen, ALongNameFallsBackToTheSmallerFontAndShowsWhereItIsCut)
{
    const juce::String name = "Caldera Bloom Over Twilight Basin";
    ScreenFixture f;
    f.view.patch.name = name;
    Sketch s;
    // Guards the test's premise: a name that fitted in 7x14B would never reach the smaller font.
    ASSERT_GT(s.width(u8g2_font_7x14B_tf, name), 128);
    const auto shown = s.elide(u8g2_font_helvB08_tf, name, 128);
    EXPECT_TRUE(shown.endsWith("...")) << shown;
    s.text(u8g2_font_helvB08_tf, 0, 22, shown);
    // Only the name's rows are compared, which leaves the header and category line to the other
    // tests.
    EXPECT_EQ(within(f.draw(14), 0, 8, 127, 24), within(s.pixels(), 0, 8, 127, 24));
}

TEST(PatchScreen, AnEmptyCategoryPreviewHasNoCounterAndNoName)
{
    // A preview pending in a category that holds nothing: the library has
    // no name for it, and a counter "1/0" would mean nothing.
    ScreenFixture f;
    f.view.browseCategory = kUserCategory;
    f.view.browseIndex = 0;
    f.view.categoryBrowse = true;
    Sketch s;
    s.box(0, 0, 128, 8);
    s.text(u8g2_font_5x7_tf, 1, 7, "PATCH", 0);
    s.right(u8g2_font_5x7_tf, 127, 7, "LOADING", 0);
    // Nothing is sketched on the name's baseline at 22, so the full comparison also proves that
    // area dark.
    s.text(u8g2_font_5x7_tf, 0, 31, "User");
    EXPECT_EQ(f.draw(14), s.pixels());
}

} // namespace
} // namespace pl::test
