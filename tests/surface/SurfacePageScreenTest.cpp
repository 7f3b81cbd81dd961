// Display 0, the page selector: section name, page title, position in the
// section, the section switch badge, the section strip and the page dots.

#include "ScreenSketch.h"

#include "params/ParamIds.h"

#include <gtest/gtest.h>

namespace pl::test
{
namespace
{

struct PageCase
{
    int page;
    const char* section;
    const char* title;
    int sectionNumber;
    int position; // zero-based within the section
    int count;    // pages in the section
    int switchParam;
    float switchValue;
};

// Sections, titles, positions and switches as the page list gives them.
const PageCase kPages[] = {
    {0, "OSC A", "OSC A", 0, 0, 2, pid::a_on, 1.0f}, {3, "OSC B", "UNISON B", 1, 1, 2, pid::b_on, 0.0f},
    {5, "STEAM", "SUB + MIX", 2, 1, 2, -1, 0.0f},    {9, "MOD", "MOD 1-8", 5, 0, 8, -1, 0.0f},
    {16, "MOD", "DEST 9-16", 5, 7, 8, -1, 0.0f},     {21, "ARP", "ARP", 7, 0, 2, pid::arp_on, 1.0f},
    {27, "FX", "MASTER", 8, 4, 5, -1, 0.0f},
};

TEST(PageScreen, DrawsSectionTitlePositionBadgeStripAndDots)
{
    for (const auto& c : kPages)
    {
        ScreenFixture f;
        f.view.page = c.page;
        f.view.section = c.sectionNumber;
        if (c.switchParam >= 0) f.sources.values[c.switchParam] = c.switchValue;

        Sketch s;
        s.text(u8g2_font_helvB12_tf, 0, 13, c.section);
        s.text(u8g2_font_6x10_tf, 0, 24, s.fit(u8g2_font_6x10_tf, c.title, 92));
        s.right(u8g2_font_5x7_tf, 128, 7, juce::String(c.position + 1) + "/" + juce::String(c.count));
        if (c.switchParam >= 0)
        {
            const bool on = c.switchValue > 0.5f;
            const juce::String badge = on ? "ON" : "OFF";
            const int w = s.width(u8g2_font_5x7_tf, badge);
            if (on)
                s.canvas.drawRBox((std::uint16_t)std::max(0, 122 - w), 15, (std::uint16_t)(w + 6), 10, 2);
            else
                s.canvas.drawRFrame((std::uint16_t)std::max(0, 122 - w), 15, (std::uint16_t)(w + 6), 10, 2);
            s.text(u8g2_font_5x7_tf, std::max(0, 125 - w), 23, badge, on ? 0 : 1);
        }
        for (int k = 0; k < 9; ++k)
        {
            if (k == c.sectionNumber)
                s.box(2 + 14 * k, 28, 10, 4);
            else
                s.frame(2 + 14 * k, 29, 10, 3);
        }
        for (int i = 0; i < c.count; ++i)
            s.box(94 + 5 * i, 25, i == c.position ? 4 : 2, 2);

        EXPECT_EQ(f.draw(0), s.pixels()) << "page " << c.page;
    }
}

TEST(PageScreen, CurrentPageDotIsWiderAndTheSelectedSectionCellFilled)
{
    // The pieces the page display is read by, checked pixel by pixel on the
    // second page of OSC B.
    ScreenFixture f;
    f.view.page = 3;
    const PixelSet lit = f.draw(0);
    // Page dots at x 94 (2 wide) and 99 (4 wide), rows 25-26.
    EXPECT_TRUE(lit.count({94, 25}) && lit.count({95, 26}));
    EXPECT_FALSE(lit.count({96, 25}));
    EXPECT_TRUE(lit.count({99, 25}) && lit.count({102, 26}));
    // OSC B is section 1: cell at x 16, a filled 10 x 4 box from row 28.
    EXPECT_EQ(within(lit, 16, 28, 25, 31), rectangle(16, 28, 10, 4, 32));
    // Section 0's cell is an outline from row 29: its inside row 30 is dark.
    EXPECT_TRUE(lit.count({2, 29}) && !lit.count({5, 30}) && !lit.count({5, 28}));
}

} // namespace
} // namespace pl::test
