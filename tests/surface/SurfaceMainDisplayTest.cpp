// The main display (15, 128 x 64): home, menu, save, browse and about
// screens, and the mixer, macro, eruption and text overlays over home.

#include "ScreenSketch.h"

#include "params/ParamIds.h"
#include "params/ValueFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pl::test
{
namespace
{

// Halves go away from zero whatever the floating-point rounding mode, so 2.5 gives 3 and not the
// even 2. The bar heights and widths expected here depend on it.
int roundHalfAway(double v)
{
    return (int)std::lround(v);
}

// A filled badge is a lit box with dark text, an unfilled one a frame with lit text. The first
// badge of a list stands furthest right.
struct Badge
{
    const char* text;
    bool filled;
};

// Home: title, badges from the right edge leftwards (w + 4 wide, 7 high,
// text 2 in from the badge's left at baseline 6, 2 pixels between badges),
// category and counter, the name, voice strip and output meter.
void sketchHome(Sketch& s, std::initializer_list<Badge> badges, const juce::String& category,
                const juce::String& counter, const juce::String& name, const std::array<float, 32>& levels,
                int meterWidth)
{
    s.text(u8g2_font_4x6_tf, 0, 5, "PUMICELIGHT");
    int right = 128;
    for (const auto& b : badges)
    {
        const int w = s.width(u8g2_font_4x6_tf, b.text);
        const int x = right - (w + 4);
        if (b.filled)
            s.box(x, 0, w + 4, 7);
        else
            s.frame(x, 0, w + 4, 7);
        s.text(u8g2_font_4x6_tf, x + 2, 6, b.text, b.filled ? 0 : 1);
        right = x - 2;
    }
    // The category is cut to 100 pixels, which leaves 28 for the counter at the right edge of the
    // same line.
    s.text(u8g2_font_5x7_tf, 0, 14, s.fit(u8g2_font_5x7_tf, category, 100));
    s.right(u8g2_font_5x7_tf, 128, 14, counter);
    // Two steps for a wide name: above 126 pixels it changes to the smaller font, and if it is
    // still too wide there, elide shortens it.
    const OledFont& font =
        s.width(u8g2_font_helvB12_tf, name) > 126 ? u8g2_font_7x14B_tf : u8g2_font_helvB12_tf;
    s.centred(font, 64, 39, s.elide(font, name, 126));
    for (int k = 0; k < 32; ++k)
    {
        if (levels[(size_t)k] > 0.0005f)
        {
            // The box is h + 1 rows high and ends on row 60 whatever the level. 0.9 gives
            // round(3.6) = 4, rows 56 to 60; 0.1 gives round(0.4) = 0, row 60 alone. Levels above
            // 1 are clamped and cannot rise further.
            const int h = roundHalfAway(std::min(levels[(size_t)k], 1.0f) * 4);
            s.box(4 * k, 60 - h, 3, h + 1);
        }
        else
        {
            // A silent voice keeps one pixel in the middle of its three-pixel column, which tells
            // it apart from a quiet voice's three-pixel row.
            s.pixel(4 * k + 1, 60);
        }
    }
    if (meterWidth >= 1) s.box(0, 62, meterWidth, 2);
}

TEST(MainDisplay, HomeShowsBadgesPatchVoicesAndMeter)
{
    {
        ScreenFixture f;
        f.view.hold = true;
        f.view.comparing = true;
        f.view.edited = true; // CMP wins
        f.view.highQuality = false;
        f.sources.values[pid::arp_on] = 1.0f;
        f.view.voiceLevels[0] = 0.9f;    // h 4
        f.view.voiceLevels[1] = 2.0f;    // clamped: h 4
        f.view.voiceLevels[2] = 0.1f;    // h 0: a one-row box
        f.view.voiceLevels[3] = 0.0004f; // silent
        f.view.voiceLevels[31] = 0.3f;   // h 1
        f.view.peak = 0.1f;              // -20 dB: round(128 x 28 / 48) = 75
        Sketch s(64);
        sketchHome(s, {{"HOLD", true}, {"ARP", true}, {"CMP", true}, {"ECO", false}}, "PADS", "4/32",
                   "Glass Choir", f.view.voiceLevels, 75);
        // The whole sets of lit pixels are compared, here and in the tests below, so a stray pixel
        // fails as surely as a missing one.
        EXPECT_EQ(f.draw(15), s.pixels()) << "all badges";
    }
    {
        ScreenFixture f;
        f.view.edited = true;
        f.view.patch.category = 11;
        // The index counts from zero and the counter from one, so 31 is the last of 32 and reads
        // 32/32.
        f.view.patch.index = 31;
        f.view.patch.name = "A Name Much Too Wide For The Big Font";
        f.view.peak = 1.0f; // 0 dB: the whole width
        Sketch s(64);
        sketchHome(s, {{"EDIT", false}}, "SOUNDSCAPES & FX", "32/32", f.view.patch.name, f.view.voiceLevels,
                   128);
        EXPECT_EQ(f.draw(15), s.pixels()) << "edited, wide name";
    }
    {
        ScreenFixture f;
        // A negative index means the patch has no place in its category: the counter goes, but the
        // category name stays.
        f.view.patch.index = -1; // no counter
        f.view.peak = 0.0f;      // below -48 dB: no meter
        Sketch s(64);
        sketchHome(s, {}, "PADS", "", "Glass Choir", f.view.voiceLevels, 0);
        EXPECT_EQ(f.draw(15), s.pixels()) << "no badges";
    }
}

TEST(MainDisplay, MenuShowsFourRowsAroundTheCursor)
{
    const char* items[7] = {"SAVE PATCH", "INIT PATCH", "RANDOMIZE", "PANIC", "QUALITY", "TAKEOVER", "ABOUT"};
    const char* takeovers[3] = {"JUMP", "SCALE", "PICKUP"};
    for (int cursor = 0; cursor < 7; ++cursor)
    {
        ScreenFixture f;
        f.view.mode = kModeMenu;
        f.view.menuCursor = cursor;
        // Quality and takeover change with the cursor so that each of their labels is drawn at
        // least once. TAKEOVER is in view from cursor 3 on, where cursors 3, 4 and 5 give JUMP,
        // SCALE and PICKUP.
        f.view.highQuality = cursor % 2 == 0;
        f.view.takeover = cursor % 3;
        f.view.overlay = {true, "PANIC", "every voice stopped", kOverlayText, -1}; // not drawn outside home
        // The cursor sits on the second row where it can. The window stops at 3, as seven items
        // less four rows leave that as the last start: cursor 0 gives 0, 2 gives 1, and 5 and 6
        // both give 3.
        const int first = std::clamp(cursor - 1, 0, 3);
        Sketch s(64);
        s.text(u8g2_font_helvB08_tf, 0, 11, "MENU");
        s.right(u8g2_font_5x7_tf, 128, 10, "BACK = done");
        for (int r = 0; r < 4; ++r)
        {
            const int item = first + r;
            const int colour = item == cursor ? 0 : 1;
            // The bar has to be drawn before its text, which is cut out of it in colour 0; the
            // other way round the bar would cover the letters.
            if (item == cursor) s.box(0, 17 + 11 * r, 128, 11);
            s.text(u8g2_font_6x10_tf, 3, 26 + 11 * r, items[item], colour);
            if (item == 4)
                s.right(u8g2_font_6x10_tf, 125, 26 + 11 * r, f.view.highQuality ? "HIGH" : "ECO", colour);
            if (item == 5) s.right(u8g2_font_6x10_tf, 125, 26 + 11 * r, takeovers[cursor % 3], colour);
        }
        EXPECT_EQ(f.draw(15), s.pixels()) << "cursor " << cursor;
    }
}

TEST(MainDisplay, SaveOffersOverwriteOnlyForAUserPatch)
{
    struct Case
    {
        bool user;
        int overwrite;
        bool barOnOverwrite;
    };
    // The second case is the one to watch: overwrite is set for a factory patch, yet the bar stays
    // on SAVE AS NEW and no OVERWRITE row appears.
    for (const auto& c :
         {Case{false, 0, false}, Case{false, 1, false}, Case{true, 0, false}, Case{true, 1, true}})
    {
        ScreenFixture f;
        f.view.mode = kModeSave;
        f.view.patch.isUser = c.user;
        f.view.patch.category = c.user ? kUserCategory : 0;
        f.view.saveOverwrite = c.overwrite;
        Sketch s(64);
        s.text(u8g2_font_helvB08_tf, 0, 11, "SAVE PATCH");
        s.text(u8g2_font_7x14B_tf, 0, 31, "Glass Choir");
        // Each bar starts nine pixels above its row's baseline: 34 for the text at 43, 45 for the
        // text at 54.
        s.box(0, c.barOnOverwrite ? 45 : 34, 128, 11);
        s.text(u8g2_font_6x10_tf, 3, 43, "SAVE AS NEW", c.barOnOverwrite ? 1 : 0);
        if (c.user) s.text(u8g2_font_6x10_tf, 3, 54, "OVERWRITE", c.barOnOverwrite ? 0 : 1);
        s.text(u8g2_font_5x7_tf, 0, 63, "CLICK save");
        s.right(u8g2_font_5x7_tf, 128, 63, "BACK cancel");
        EXPECT_EQ(f.draw(15), s.pixels()) << "user " << c.user << " overwrite " << c.overwrite;
    }
}

TEST(MainDisplay, BrowseKeepsTheSelectionOnTheSecondLineWhenItCan)
{
    struct Case
    {
        bool pending;
        int category, index, count;
        int first; // first listed entry
        const char* header;
    };
    // The first entry is the index less one, held between 0 and count - 4, or at 0 when the list
    // has four entries or fewer. So 7 gives 6, 31 of 32 gives 28, and 2 of 3 gives 0 although 1
    // would put it on the second line.
    const Case cases[] = {
        {true, 5, 7, 32, 6, "BASS"},            // second line
        {true, 5, 0, 32, 0, "BASS"},            // first entry: first line
        {true, 5, 31, 32, 28, "BASS"},          // last entry: fourth line
        {true, 9, 1, 2, 0, "TEXTURES"},         // two entries
        {false, 3, 2, 3, 0, "BELLS & MALLETS"}, // current patch, no preview
    };
    for (const auto& c : cases)
    {
        ScreenFixture f;
        f.view.mode = kModeBrowse;
        f.sources.counts[(size_t)c.category] = c.count;
        // Without a browse index the screen falls back to the loaded patch, so its category and
        // index are set instead and the fixture's browse fields stay as they are.
        if (c.pending)
        {
            f.view.browseCategory = c.category;
            f.view.browseIndex = c.index;
        }
        else
        {
            f.view.patch.category = c.category;
            f.view.patch.index = c.index;
        }
        Sketch s(64);
        s.text(u8g2_font_helvB08_tf, 0, 11, s.fit(u8g2_font_helvB08_tf, c.header, 96));
        s.right(u8g2_font_helvB08_tf, 128, 11, juce::String(c.index + 1) + "/" + juce::String(c.count));
        // Stops at the end of the category as well as after four lines, so a category of two
        // leaves the lower lines empty.
        for (int r = 0; r < 4 && c.first + r < c.count; ++r)
        {
            const bool selected = c.first + r == c.index;
            if (selected) s.box(0, 17 + 11 * r, 128, 11);
            s.text(u8g2_font_6x10_tf, 3, 26 + 11 * r,
                   "Patch " + juce::String(c.category) + "-" + juce::String(c.first + r), selected ? 0 : 1);
        }
        EXPECT_EQ(f.draw(15), s.pixels()) << c.header << " " << c.index;
    }
}

TEST(MainDisplay, AboutNamesTheProductMakerVersionAndBank)
{
    ScreenFixture f;
    f.view.mode = kModeAbout;
    f.view.factoryPatchCount = 512;
    Sketch s(64);
    s.centred(u8g2_font_helvB12_tf, 64, 13, "PUMICELIGHT");
    s.centred(u8g2_font_6x10_tf, 64, 32, "Quillmere Studio");
    s.centred(u8g2_font_6x10_tf, 64, 44, "version 1.0");
    s.centred(u8g2_font_5x7_tf, 64, 58, "512 factory patches");
    EXPECT_EQ(f.draw(15), s.pixels());
}

// ---- overlays ----

TEST(MainDisplay, OverlaysShowOnlyOverHomeAndWhileShowing)
{
    ScreenFixture f;
    // The reference for both checks. An expired overlay must leave exactly this picture, and the
    // same overlay while showing must not, which proves that it has something to draw.
    const PixelSet home = f.draw(15);
    f.view.overlay = {false, "PANIC", "every voice stopped", kOverlayText, -1};
    EXPECT_EQ(f.draw(15), home) << "expired";
    f.view.overlay.showing = true;
    EXPECT_NE(f.draw(15), home) << "showing";
    for (const int mode : {kModeMenu, kModeSave, kModeBrowse, kModeAbout})
    {
        f.view.mode = mode;
        // Both pictures are taken in the same mode and differ only in the showing flag, so equal
        // pixels mean that the overlay was ignored there.
        f.view.overlay.showing = false;
        const PixelSet plain = f.draw(15);
        f.view.overlay.showing = true;
        EXPECT_EQ(f.draw(15), plain) << "mode " << mode;
    }
}

TEST(MainDisplay, TextOverlayCentresTitleAndShortBody)
{
    // The third value is the body expected on the screen. With an empty text the title takes its
    // place, so SAVED appears twice, small above and large below.
    for (const auto& [title, text, body] :
         {std::tuple{"PANIC", "all quiet", "all quiet"}, std::tuple{"SAVED", "", "SAVED"},
          std::tuple{"INIT PATCH", "a plain saw", "a plain saw"}})
    {
        ScreenFixture f;
        f.view.overlay = {true, title, text, kOverlayText, -1};
        Sketch s(64);
        // A precondition on the test's own strings: a body wider than 124 pixels would not stay on
        // one line in the large font but be wrapped in the small one.
        ASSERT_LE(s.width(u8g2_font_helvB12_tf, body), 124);
        s.centred(u8g2_font_helvB08_tf, 64, 11, title);
        s.centred(u8g2_font_helvB12_tf, 64, 42, body);
        EXPECT_EQ(f.draw(15), s.pixels()) << title;
    }
}

TEST(MainDisplay, TextOverlayWrapsALongBodyInTheSmallFont)
{
    // 6x10: 19 characters are 113 pixels (below 125); 24 are too wide, so
    // each line takes four words of four letters. Spaces in a row are one.
    ScreenFixture f;
    // The two spaces after BBBB must not use up width: kept as they are, the first line would have
    // 20 characters, not the 19 drawn below.
    f.view.overlay = {true, "NOTICE", "AAAA BBBB  CCCC DDDD EEEE FFFF GGGG HHHH II", kOverlayText, -1};
    Sketch s(64);
    s.centred(u8g2_font_helvB08_tf, 64, 11, "NOTICE");
    s.centred(u8g2_font_6x10_tf, 64, 29, "AAAA BBBB CCCC DDDD");
    s.centred(u8g2_font_6x10_tf, 64, 40, "EEEE FFFF GGGG HHHH");
    s.centred(u8g2_font_6x10_tf, 64, 51, "II");
    EXPECT_EQ(f.draw(15), s.pixels());
}

TEST(MainDisplay, WrappedLinesStopAtTheBottomOfTheDisplay)
{
    // Five lines: baselines 29, 40, 51, 62 are drawn; 73 is not.
    ScreenFixture f;
    f.view.overlay = {true, "T",
                      "AAAA AAAA AAAA AAAA BBBB BBBB BBBB BBBB CCCC CCCC CCCC CCCC "
                      "DDDD DDDD DDDD DDDD EEEE",
                      kOverlayText, -1};
    Sketch s(64);
    s.centred(u8g2_font_helvB08_tf, 64, 11, "T");
    const char* lines[4] = {"AAAA AAAA AAAA AAAA", "BBBB BBBB BBBB BBBB", "CCCC CCCC CCCC CCCC",
                            "DDDD DDDD DDDD DDDD"};
    // Baseline 62 still lies within the 64 rows, so the fourth line is drawn. The text left over
    // is dropped without a mark, and the fourth line is not shortened to show that more follows.
    for (int i = 0; i < 4; ++i)
        s.centred(u8g2_font_6x10_tf, 64, 29 + 11 * i, lines[i]);
    EXPECT_EQ(f.draw(15), s.pixels());
}

TEST(MainDisplay, MixerOverlayShowsFiveColumnsWithTheTouchedOneWide)
{
    const int mixer[5] = {pid::a_level, pid::b_level, pid::sub_level, pid::st_level, pid::sp_mix};
    const char* names[5] = {"OSC A", "OSC B", "SUB", "STEAM", "SPRING"};
    const char* tags[5] = {"A", "B", "SUB", "STM", "SPR"};
    // The values cover the edges of the bar: an empty one, a full one of 34 pixels, and a
    // normalised 1/34, whose height of 1 is drawn in the wide column but not in a narrow one.
    const float values[5] = {0.5f, 0.8f, 0.0f, 1.0f / 34.0f, 1.0f};
    // -1 stands for no touched column: the header then has no value at its right and all five
    // columns are narrow.
    for (int touched = -1; touched < 5; ++touched)
    {
        ScreenFixture f;
        for (int k = 0; k < 5; ++k)
            f.sources.values[mixer[k]] = values[k];
        f.view.overlay = {true, "MIXER", "", kOverlayMixer, touched};
        Sketch s(64);
        s.text(u8g2_font_helvB08_tf, 0, 11, "MIXER");
        if (touched >= 0)
        {
            const auto& info = params()[(size_t)mixer[touched]];
            s.right(u8g2_font_helvB08_tf, 128, 11,
                    juce::String(names[touched]) + "  " + formatValue(info, values[touched], false));
        }
        for (int k = 0; k < 5; ++k)
        {
            // Five columns of 25 pixels take 125 of the 128. Wide and narrow frames share the
            // centre x0 + 13, so a column does not shift when it is touched.
            const int x0 = 25 * k;
            // The height comes from the normalised value, while the header formats the raw one. A
            // normalised 0.8 gives round(27.2) = 27.
            const int h = roundHalfAway(toNormalised(params()[(size_t)mixer[k]], values[k]) * 34);
            if (k == touched)
            {
                s.frame(x0 + 4, 17, 18, 39);
                if (h > 0) s.box(x0 + 6, 54 - h, 14, h);
            }
            else
            {
                s.frame(x0 + 6, 18, 14, 37);
                // Both kinds of bar begin at row 54 - h, but the narrow frame ends one row higher,
                // on row 54 instead of 55. Its bar is therefore one row shorter to keep the gap
                // below, and a height of 1 leaves nothing to draw.
                if (h > 1) s.box(x0 + 8, 54 - h, 10, h - 1);
            }
            s.centred(u8g2_font_5x7_tf, x0 + 13, 63, tags[k]);
        }
        EXPECT_EQ(f.draw(15), s.pixels()) << "touched " << touched;
    }
}

TEST(MainDisplay, MacroOverlayListsTheSlotsItDrives)
{
    ScreenFixture f;
    f.view.patch.macroNames[2] = "BRIGHTNESS";
    f.sources.values[pid::macro1 + 2] = 0.62f;
    // Writes the four neighbouring parameters of one slot: source, via, destination and amount. It
    // relies on the ids following each other in that order, four to a slot. n counts from zero, so
    // slot(1, ...) fills the second group.
    const auto slot = [&](int n, int source, int via, int dest, float amount)
    {
        f.sources.values[pid::m1_src + 4 * n] = (float)source;
        f.sources.values[pid::m1_src + 4 * n + 1] = (float)via;
        f.sources.values[pid::m1_src + 4 * n + 2] = (float)dest;
        f.sources.values[pid::m1_src + 4 * n + 3] = amount;
    };
    // MACRO 3 is source 16. Slots 1, 4, 6, 9 and 12 use it; only four lines fit.
    slot(1, 16, 0, 20, 0.45f);  // CUT1  +45%
    slot(2, 15, 0, 21, 0.5f);   // another macro: not listed
    // The macro counts as a via too. The line then names the slot's own source before the
    // destination, because the macro only scales that source.
    slot(4, 2, 16, 36, -0.25f); // via: LFO2 > XREV  -25%
    // A slot with an amount of zero still counts as assigned and is listed; its 0% has no sign,
    // unlike the other amounts.
    slot(6, 16, 0, 1, 0.0f);    // PTCH  0%
    // Here the macro is the source and something else the via. The line leaves the via out and
    // names just the destination.
    slot(9, 16, 8, 25, 1.0f);   // AMP  +100%
    slot(12, 16, 0, 30, 0.3f);  // a fifth: left out
    f.view.overlay = {true, "M3", "", kOverlayMacro, 2};
    Sketch s(64);
    s.text(u8g2_font_helvB08_tf, 0, 11, "M3  BRIGHTNESS");
    s.right(u8g2_font_helvB08_tf, 128, 11, "62%");
    s.frame(0, 19, 128, 6);
    // The bar has 124 pixels at full value, the frame's 128 less two on either side: 0.62 x 124 =
    // 76.88, so 77.
    s.box(2, 21, 77, 2); // round(0.62 x 124)
    const char* lines[4] = {"CUT1  +45%", "LFO2 > XREV  -25%", "PTCH  0%", "AMP  +100%"};
    // The baselines are 35, 43, 51 and 59. A fifth line at 67 would lie below the display, which
    // is why the last slot is left out.
    for (int i = 0; i < 4; ++i)
        s.text(u8g2_font_5x7_tf, 0, 35 + 8 * i, lines[i]);
    EXPECT_EQ(f.draw(15), s.pixels());
}

TEST(MainDisplay, MacroOverlayWithoutSlotsPointsToTheModPages)
{
    ScreenFixture f;
    f.view.patch.macroNames[9] = "SPACE";
    // At zero the bar rounds to no pixels, so the sketch below draws the frame alone.
    f.sources.values[pid::macro1 + 9] = 0.0f;
    f.view.overlay = {true, "M10", "", kOverlayMacro, 9};
    Sketch s(64);
    s.text(u8g2_font_helvB08_tf, 0, 11, "M10  SPACE");
    s.right(u8g2_font_helvB08_tf, 128, 11, "0%");
    s.frame(0, 19, 128, 6);
    s.text(u8g2_font_5x7_tf, 0, 35, "not assigned: MOD pages");
    EXPECT_EQ(f.draw(15), s.pixels());

    // Without an index it is a text overlay.
    f.view.overlay = {true, "MACROS", "", kOverlayMacro, -1};
    // A second sketch, since s still holds the macro picture. The text is empty, so the title
    // serves as the body again, as with SAVED above.
    Sketch t(64);
    t.centred(u8g2_font_helvB08_tf, 64, 11, "MACROS");
    t.centred(u8g2_font_helvB12_tf, 64, 42, "MACROS");
    EXPECT_EQ(f.draw(15), t.pixels());
}

TEST(MainDisplay, EruptionSpraysFromTheVentWithinItsCone)
{
    // The quarter added to the output keeps a spray even at 0. The three heights are round(10.75)
    // = 11, round(32.25) = 32 and 43.
    for (const float output : {0.0f, 0.5f, 1.0f})
    {
        ScreenFixture f;
        f.view.overlay = {true, "ERUPTION", "", kOverlayEruption, -1};
        f.view.geyserOutput = output;
        f.view.phase = 3.2f;
        const PixelSet lit = f.draw(15);
        Sketch s(64);
        s.centred(u8g2_font_helvB08_tf, 64, 11, "ERUPTION");
        s.box(52, 61, 24, 3);
        const PixelSet fixed = s.pixels();
        for (const auto& p : fixed)
            EXPECT_TRUE(lit.count(p)) << "title and vent";
        // Every other pixel is a dot of the spray, no higher than
        // round(min(output + 0.25, 1) x 43) above row 62 and inside the cone.
        const int tallest = roundHalfAway(std::min(output + 0.25, 1.0) * 43);
        int dots = 0;
        for (const auto& [x, y] : lit)
        {
            // A dot that falls on the title or the vent cannot be told from them, so it is neither
            // checked nor counted.
            if (fixed.count({x, y})) continue;
            ++dots;
            const int height = 62 - y;
            EXPECT_LE(height, tallest) << output;
            // The cone widens by 0.45 pixels to each side per row of height, from about 4.7 at the
            // vent to 0.45 x 43.5 + 4.5, about 24, at the greatest height.
            EXPECT_LE(std::abs(x - 64), 0.45 * (height + 0.5) + 4.5) << x << "," << y;
        }
        // Without a least number of dots, a picture with no spray at all would pass the height and
        // cone checks.
        EXPECT_GE(dots, 20) << output;
        // The same phase draws the same spray; the next phase another.
        EXPECT_EQ(f.draw(15), lit);
        // One meters copy moves the phase on by 0.4, so this is the next picture of the running
        // animation. The equal redraw before it shows that the spray follows from the view alone,
        // with no random state carried between draws.
        f.view.phase = 3.6f;
        EXPECT_NE(f.draw(15), lit);
    }
}

} // namespace
} // namespace pl::test
