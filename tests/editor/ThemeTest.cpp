// The palette's ramps and sections, the fonts, and the look and feel's
// colours and tooltip placement.

#include "editor/LookAndFeel.h"
#include "editor/PatchBrowser.h"
#include "editor/Widgets.h"
#include "patches/Categories.h"
#include "editor/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pl::test
{
namespace
{

// Nine stops bound eight equal intervals, so stop k lies at k / 8: stop 4, 0xffb8d94a, is at 0.5.
// A stop added or removed changes that divisor in the tests below.
constexpr juce::uint32 kStops[9] = {0xff0a2f4f, 0xff0f5f86, 0xff1f9aa8, 0xff2fbf71, 0xffb8d94a,
                                    0xfff2c14e, 0xfff08a24, 0xffc2402f, 0xff5e2620};

TEST(Prism, EachEighthIsAStop)
{
    // Eighths have an exact binary form, so the position brings no rounding of its own and the
    // colour can be compared bit for bit.
    for (int k = 0; k <= 8; ++k)
        EXPECT_EQ(theme::prism(static_cast<float>(k) / 8.0f).getARGB(), kStops[k]) << "stop " << k;
}

TEST(Prism, EndsMiddleAndClamping)
{
    EXPECT_EQ(theme::prism(0.0f).getARGB(), 0xff0a2f4fu);
    EXPECT_EQ(theme::prism(1.0f).getARGB(), 0xff5e2620u);
    EXPECT_EQ(theme::prism(0.5f).getARGB(), 0xffb8d94au);
    EXPECT_EQ(theme::prism(-3.0f), theme::prism(0.0f));
    EXPECT_EQ(theme::prism(7.0f), theme::prism(1.0f));
    EXPECT_EQ(theme::prism(std::numeric_limits<float>::infinity()), theme::prism(1.0f));
    EXPECT_EQ(theme::prism(-std::numeric_limits<float>::infinity()), theme::prism(0.0f));
    // NaN compares false with everything, so std::clamp would hand it through unchanged. The ramp
    // must still give a colour, and the low end is the one required.
    EXPECT_EQ(theme::prism(std::numeric_limits<float>::quiet_NaN()), theme::prism(0.0f));
}

TEST(Prism, BetweenStopsIsTheMixOfTheTwo)
{
    // Half way from stop 2 to stop 3: each channel half way, within rounding.
    const auto mid = theme::prism(2.5f / 8.0f);
    // Red runs from 31 to 47, so 39; green from 154 to 191, so 172.5; blue from 168 to 113, so
    // 140.5. Channels are whole numbers, and the tolerance of 1 accepts a half rounded either way.
    const juce::Colour a(kStops[2]), b(kStops[3]);
    EXPECT_NEAR(mid.getRed(), (a.getRed() + b.getRed()) / 2.0, 1.0);
    EXPECT_NEAR(mid.getGreen(), (a.getGreen() + b.getGreen()) / 2.0, 1.0);
    EXPECT_NEAR(mid.getBlue(), (a.getBlue() + b.getBlue()) / 2.0, 1.0);
}

TEST(Section, ColoursAndClamping)
{
    constexpr juce::uint32 kSections[9] = {0xff3fa9f5, 0xff2ed3b7, 0xffa9c1d9, 0xff7ed957, 0xffffc93c,
                                           0xffff8a3d, 0xffff5e5b, 0xffc77dff, 0xfff2e8cf};
    for (int s = 0; s < 9; ++s)
        EXPECT_EQ(theme::section(s).getARGB(), kSections[s]);
    EXPECT_EQ(theme::section(12), theme::section(8));
    EXPECT_EQ(theme::section(-1), theme::section(0));
    // The smallest int has no positive counterpart, so a lookup that negated the index would
    // overflow. It must land on section 0 as -1 does.
    EXPECT_EQ(theme::section(std::numeric_limits<int>::min()), theme::section(0));
}

// Without the system's "Avenir Next" every font is the carried Inter, in the
// documented weights, at the height asked for: never the framework's
// substitute.
TEST(Fonts, FamilyStylesAndHeights)
{
    const auto plain = theme::font(13.0f, false);
    const auto bold = theme::font(10.5f, true);
    const auto thin = theme::light(20.0f);
    EXPECT_FLOAT_EQ(plain.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ(bold.getHeight(), 10.5f);
    EXPECT_FLOAT_EQ(thin.getHeight(), 20.0f);
    // Which family is in use depends on the machine, so one run checks one of the two branches.
    // Both ask the resolved typeface, so a substitute shows up as a different name or style.
    if (theme::usesSystemFamily())
    {
        EXPECT_EQ(plain.getTypefacePtr()->getName(), "Avenir Next");
        EXPECT_EQ(bold.getTypefacePtr()->getStyle(), "Demi Bold");
        EXPECT_EQ(thin.getTypefacePtr()->getStyle(), "Ultra Light");
        return;
    }
    EXPECT_EQ(plain.getTypefacePtr()->getName(), "Inter");
    EXPECT_EQ(bold.getTypefacePtr()->getName(), "Inter");
    EXPECT_EQ(thin.getTypefacePtr()->getName(), "Inter");
    EXPECT_EQ(plain.getTypefacePtr()->getStyle(), "Medium");
    EXPECT_EQ(bold.getTypefacePtr()->getStyle(), "Semi Bold");
    EXPECT_EQ(thin.getTypefacePtr()->getStyle(), "Extra Light");
}

TEST(Fonts, WeightsDifferAndWidthsScaleWithHeight)
{
    const juce::String text("PUMICELIGHT CUTOFF 12.5 kHz");
    const float plain = theme::font(13.0f, false).getStringWidthFloat(text);
    const float bold = theme::font(13.0f, true).getStringWidthFloat(text);
    const float doubled = theme::font(26.0f, false).getStringWidthFloat(text);
    // A font without glyphs could measure 0, and the doubling check below would then compare 0
    // with 0 and pass. This floor rules that out.
    EXPECT_GT(plain, 50.0f);
    EXPECT_GT(bold, plain);
    EXPECT_NEAR(doubled, 2.0f * plain, 0.02f * plain);
}

TEST(LookAndFeel, ColoursOfTheFrameworkWidgets)
{
    PumicelightLookAndFeel lf;
    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // The whole ARGB value is compared, so the alpha byte counts: 0x59 is about 35% for the
    // selection, 0xcc is 80% for the focused outline.
    const Case cases[] = {
        {juce::TextEditor::backgroundColourId, 0xff0d0e11},
        {juce::TextEditor::textColourId, 0xffe9e4d8},
        {juce::TextEditor::highlightColourId, 0x59ffc93c},
        {juce::TextEditor::highlightedTextColourId, 0xffe9e4d8},
        {juce::CaretComponent::caretColourId, 0xffffc93c},
        {juce::TextEditor::outlineColourId, 0xff2a2d33},
        {juce::TextEditor::focusedOutlineColourId, 0xccffc93c},
        {juce::ScrollBar::thumbColourId, 0x40e9e4d8},
        {juce::PopupMenu::backgroundColourId, 0xff17191d},
        {juce::PopupMenu::textColourId, 0xffe9e4d8},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xffffc93c},
        {juce::PopupMenu::highlightedTextColourId, 0xffe9e4d8},
        {juce::TooltipWindow::backgroundColourId, 0xff17191d},
        {juce::TooltipWindow::textColourId, 0xffe9e4d8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lf.findColour(c.id).getARGB(), c.argb) << std::hex << c.id;
}

// The box's width from the text measured in the tooltip font, plus 22.
int tipWidth(const juce::String& text)
{
    // The text is rounded to whole pixels before the 22 is added: 101.6 gives 102 + 22 = 124. The
    // placement test expects exactly this width.
    return juce::roundToInt(theme::font(13.0f, false).getStringWidthFloat(text)) + 22;
}

// One pointer position and the side expected for it. The flags are written out by hand, not worked
// out from px and py, so they check the rule independently.
struct TipCase
{
    const char* where;
    int px, py;       // the pointer, relative to the parent's top left
    bool left, above; // the side the box opens to, by the rule
};

class TooltipPlacement : public ::testing::TestWithParam<TipCase>
{
};

TEST_P(TooltipPlacement, OpensTowardsTheMiddleAndStaysInside)
{
    PumicelightLookAndFeel lf;
    const juce::String text("CUTOFF: 1.20 kHz");
    const int w = tipWidth(text);
    // The same cases in a parent at the origin and in one elsewhere on screen.
    for (const auto parent :
         {juce::Rectangle<int>(0, 0, 800, 600), juce::Rectangle<int>(1200, 300, 800, 600)})
    {
        const auto& c = GetParam();
        // In the second parent the middle case is at 1600, 600. Placement that measured from the
        // screen's origin instead of the parent's would open to the wrong side there.
        const juce::Point<int> pointer(parent.getX() + c.px, parent.getY() + c.py);
        const auto box = lf.getTooltipBounds(text, pointer, parent);
        SCOPED_TRACE(c.where);
        EXPECT_TRUE(parent.contains(box)) << box.toString();
        EXPECT_EQ(box.getWidth(), w);
        EXPECT_EQ(box.getHeight(), 26);
        // The gaps differ by side: 12 pixels to the left of the pointer, 18 to the right. A box
        // above starts 34 higher and is 26 tall, so its bottom stays 8 clear; one below starts 14
        // lower.
        const int x = c.left ? pointer.x - w - 12 : pointer.x + 18;
        const int y = c.above ? pointer.y - 34 : pointer.y + 14;
        // std::clamp needs its lower bound no greater than its upper one, so the parents must be
        // at least as large as the box. For the bottom edge in the first parent, y is 565, within
        // the limit of 574.
        EXPECT_EQ(box.getX(), std::clamp(x, parent.getX(), parent.getRight() - w));
        EXPECT_EQ(box.getY(), std::clamp(y, parent.getY(), parent.getBottom() - 26));
        // Opening to the left keeps the box clear of the pointer.
        if (c.left)
        {
            EXPECT_LE(box.getRight(), pointer.x);
        }
    }
}

// The last two cases pin the boundary: a pointer exactly at half the width and height still opens
// right and down, and one pixel further on each axis turns both. The left edge case shows the axes
// are decided separately.
INSTANTIATE_TEST_SUITE_P(LookAndFeel, TooltipPlacement,
                         ::testing::Values(TipCase{"top left corner", 2, 2, false, false},
                                           TipCase{"top edge", 400, 0, false, false},
                                           TipCase{"top right corner", 798, 3, true, false},
                                           TipCase{"right edge", 799, 300, true, false},
                                           TipCase{"bottom right corner", 797, 598, true, true},
                                           TipCase{"bottom edge", 300, 599, false, true},
                                           TipCase{"bottom left corner", 0, 599, false, true},
                                           TipCase{"left edge", 0, 310, false, true},
                                           TipCase{"middle", 400, 300, false, false},
                                           TipCase{"just right of the middle", 401, 301, true, true}));

TEST(LookAndFeel, TooltipInASmallParentIsCutToFit)
{
    PumicelightLookAndFeel lf;
    // The usual height of 26 does not fit in 20, so moving the box cannot be enough: it has to
    // shrink to the parent.
    const juce::Rectangle<int> parent(10, 10, 60, 20);
    const auto box = lf.getTooltipBounds("A tip much wider than its window", {60, 25}, parent);
    EXPECT_TRUE(parent.contains(box)) << box.toString();
    EXPECT_EQ(box.getHeight(), 20);
}

// Only the thumb of a scroll bar is drawn, in the text colour at an alpha
// that says whether the mouse is away, over the bar or pressing it.
TEST(LookAndFeel, ScrollbarThumbOnlyWithAlphaByState)
{
    PumicelightLookAndFeel lf;
    juce::ScrollBar bar(true);
    struct Case
    {
        bool over, down;
        int alpha;
    };
    for (const auto c : {Case{false, false, 0x33}, Case{true, false, 0x59}, Case{true, true, 0x73}})
    {
        // Cleared to transparent, so after drawing a pixel's alpha is the thumb's own, and 0 means
        // nothing was painted there.
        juce::Image image(juce::Image::ARGB, 12, 200, true);
        {
            // The inner scope ends the Graphics before the pixels are read, so that drawing it may
            // hold back is finished by then.
            juce::Graphics g(image);
            lf.drawScrollbar(g, bar, 0, 0, 12, 200, true, 50, 80, c.over, c.down);
        }
        const auto thumb = image.getPixelAt(6, 90); // the middle of (2, 50, 8, 80)
        EXPECT_NEAR(thumb.getAlpha(), c.alpha, 2);
        // ARGB images store colours premultiplied. At alpha 51 one stored step stands for 5 steps
        // of the colour, so reading it back can be off by about 2.5, hence the tolerance of 3.
        EXPECT_NEAR(thumb.getRed(), theme::text.getRed(), 3);
        EXPECT_NEAR(thumb.getBlue(), theme::text.getBlue(), 3);
        // No track: above and below the thumb, and beside it, nothing.
        for (const auto p : {juce::Point<int>(6, 20), juce::Point<int>(6, 180), juce::Point<int>(0, 90),
                             juce::Point<int>(11, 90)})
            EXPECT_EQ(image.getPixelAt(p.x, p.y).getAlpha(), 0) << p.toString();
    }
    // Horizontal: the thumb runs along x, inset 2 from top and bottom.
    juce::Image image(juce::Image::ARGB, 200, 12, true);
    {
        juce::Graphics g(image);
        // The bar was made vertical but the flag here says horizontal, so the drawing has to
        // follow its argument. The thumb covers x from 100 to 160: 130 is inside, 60 before it.
        lf.drawScrollbar(g, bar, 0, 0, 200, 12, false, 100, 60, false, false);
    }
    EXPECT_NEAR(image.getPixelAt(130, 6).getAlpha(), 0x33, 2);
    EXPECT_EQ(image.getPixelAt(60, 6).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(130, 0).getAlpha(), 0);
}

TEST(LookAndFeel, TextEditorBackgroundIsRoundedInItsOwnColour)
{
    PumicelightLookAndFeel lf;
    juce::TextEditor editor;
    editor.setLookAndFeel(&lf);
    juce::Image image(juce::Image::ARGB, 120, 30, true);
    {
        juce::Graphics g(image);
        lf.fillTextEditorBackground(g, 120, 30, editor);
        lf.drawTextEditorOutline(g, 120, 30, editor);
    }
    EXPECT_EQ(image.getPixelAt(60, 15).getARGB(), 0xff0d0e11u);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0); // the rounded corner
    // Without focus, the outline in panelEdge along the top edge.
    const auto edge = image.getPixelAt(60, 0);
    EXPECT_NEAR(edge.getRed(), theme::panelEdge.getRed(), 12);
    EXPECT_NEAR(edge.getGreen(), theme::panelEdge.getGreen(), 12);
    // The editor refers to the look and feel and does not own it, so it is detached before the two
    // are destroyed.
    editor.setLookAndFeel(nullptr);
}

TEST(LookAndFeel, TooltipPaintsItsBoxAndText)
{
    PumicelightLookAndFeel lf;
    juce::Image image(juce::Image::ARGB, 160, 26, true);
    {
        juce::Graphics g(image);
        lf.drawTooltip(g, "CUTOFF", 160, 26);
    }
    // Right of the text, inside the box: the background.
    EXPECT_EQ(image.getPixelAt(140, 13).getARGB(), theme::bg2.getARGB());
    // Somewhere in the text's first letters, ink in the text colour.
    bool ink = false;
    // Glyph positions and antialiasing vary with the font, so an area is searched and the first
    // bright pixel ends it. The text colour's brightness is 233 / 255, about 0.91, and the tooltip
    // background's about 0.11, so 0.6 separates them.
    for (int x = 10; x < 30 && !ink; ++x)
        for (int y = 6; y < 20 && !ink; ++y)
            ink = image.getPixelAt(x, y).getBrightness() > 0.6f;
    EXPECT_TRUE(ink);
}

// The contrast figures of the WCAG: white on black is 21, a colour on itself 1.
TEST(Contrast, TheWcagFigures)
{
    EXPECT_NEAR(theme::contrast(juce::Colours::white, juce::Colours::black), 21.0, 1e-9);
    EXPECT_NEAR(theme::contrast(theme::text, theme::text), 1.0, 1e-9);
    EXPECT_NEAR(theme::contrast(juce::Colour(0xff767676), juce::Colours::white), 4.54, 0.01);
    // The text's alpha has to be blended over the background before measuring. The translucent
    // texts in the next test depend on that.
    EXPECT_NEAR(theme::contrast(juce::Colours::white.withAlpha(0.0f), juce::Colours::black), 1.0, 1e-9)
        << "a transparent text is no text";
}

// Every text a musician reads, in the colour it is drawn in, against each
// background it is drawn on, reaches the WCAG AA figure of 4.5.
TEST(Contrast, EveryTextAMusicianReadsReachesAa)
{
    struct Case
    {
        const char* what;
        juce::Colour text;
        std::vector<juce::Colour> backgrounds;
    };
    const std::vector<juce::Colour> browser{theme::browserTop, theme::browserBottom};
    const std::vector<juce::Colour> cards{theme::card, theme::cardHovered, theme::cardSelected};
    const std::vector<juce::Colour> button{theme::buttonTop, theme::buttonBottom};
    const std::vector<juce::Colour> window{theme::bg, theme::bg2, theme::panel};
    // The casts choose the overload of withAlpha that takes 0 to 255; a plain int would be
    // ambiguous with the float one. 0xC7 is about 78%, 0xDB about 86% and 0xcc 80%.
    std::vector<Case> cases{
        {"text on the window", theme::text, window},
        {"secondary text on the window", theme::textDim, window},
        {"browser headings, counts and hint line", theme::textDim, browser},
        {"category names in the browser", theme::text.withAlpha((juce::uint8)0xC7), browser},
        {"card names", theme::text.withAlpha((juce::uint8)0xDB), cards},
        {"card category subtitles", theme::textDim, cards},
        {"button labels", theme::text.withAlpha((juce::uint8)0xcc), button},
        {"button sub-labels", theme::textDim, button},
    };
    // An accent is drawn as readableOn adjusts it for browserTop, so that adjusted colour is what
    // gets measured, against the same background.
    for (int c = 0; c < pl::kNumCategories; ++c)
        cases.push_back({"the details pane's category label",
                         theme::readableOn(PatchBrowser::accent(c), theme::browserTop),
                         {theme::browserTop}});
    for (const auto& c : cases)
        for (const auto background : c.backgrounds)
            EXPECT_GE(theme::contrast(c.text, background), theme::kReadableContrast)
                << c.what << ": " << c.text.toDisplayString(true) << " on "
                << background.toDisplayString(false);
    EXPECT_GE(PanelButton::kHintHeight, 10.0f) << "button sub-labels at least 10 pixels at scale 1";
}

} // namespace
} // namespace pl::test
