/*
 * Checks the list of pages that lays the parameter table out over eight pots and an optional
 * switch per page. Pages refer to parameters by table index, with -1 for an empty pot or no
 * switch, so the tests follow each index into pl::params() and compare ids. The section lookups
 * rely on the pages being sorted by section. Page numbers here are positions in pl::pages(), so a
 * page inserted in the middle shifts the later expectations.
 */
#include "params/Pages.h"
#include "params/Params.h"

#include <gtest/gtest.h>

TEST(Pages, SectionsAreContiguousAndCounted)
{
    const auto& list = pl::pages();
    ASSERT_EQ(list.size(), 28u);
    // Sections that never decrease keep the pages of one section together, which is what lets a
    // first page and a count describe it.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i].section, list[i - 1].section) << "page " << i;

    struct Section
    {
        int section, first, count;
    };
    // Each first page is the previous one plus its count, as in 9 + 8 = 17, and the counts add up
    // to 28. Sections 9 and -1 do not exist and answer 0 for both; as section 0 also starts at
    // page 0, only the count tells them apart.
    for (auto [section, first, count] : {Section{0, 0, 2},
                                         {1, 2, 2},
                                         {2, 4, 2},
                                         {3, 6, 1},
                                         {4, 7, 2},
                                         {5, 9, 8},
                                         {6, 17, 4},
                                         {7, 21, 2},
                                         {8, 23, 5},
                                         {9, 0, 0},
                                         {-1, 0, 0}})
    {
        EXPECT_EQ(pl::firstPageOfSection(section), first) << section;
        EXPECT_EQ(pl::pagesInSection(section), count) << section;
    }
    EXPECT_EQ(pl::kSectionNames[5], juce::String("MOD"));
}

TEST(Pages, PositionInsideSection)
{
    // The position is the page minus the first page of its section: 20 - 17 = 3. Numbers outside
    // the list act like the nearest end, so 100 answers as page 27 does and -3 as page 0.
    for (auto [page, position] : std::initializer_list<std::pair<int, int>>{
             {0, 0}, {1, 1}, {9, 0}, {16, 7}, {20, 3}, {27, 4}, {100, 4}, {-3, 0}})
        EXPECT_EQ(pl::pageIndexInSection(page), position) << page;
}

TEST(Pages, PotsNameRealParametersAndSwitchesAreToggles)
{
    const auto& table = pl::params();
    for (const auto& page : pl::pages())
    {
        SCOPED_TRACE(page.title);
        for (int pot : page.pots)
            EXPECT_TRUE(pot == -1 || (pot >= 0 && pot < (int)table.size()));
        if (page.switchParam >= 0)
        {
            EXPECT_EQ(table[(size_t)page.switchParam].kind, pl::Kind::Toggle);
        }
    }

    // Spot checks by id, because an index can be in range and still point at the wrong parameter
    // after the table changes.
    const auto& mix = pl::pages()[5];
    EXPECT_STREQ(mix.title, "SUB + MIX");
    EXPECT_EQ(table[(size_t)mix.pots[4]].id, "a_level");
    EXPECT_EQ(table[(size_t)mix.pots[7]].id, "sp_mix");
    EXPECT_EQ(mix.switchParam, -1);

    // These pages leave their last pot empty, and the pages in the next loop use all eight, so a
    // pot lost or gained by accident shows up.
    for (int page : {1, 3, 8, 20, 23, 24, 27})
        EXPECT_EQ(pl::pages()[(size_t)page].pots[7], -1) << page;
    for (int page : {0, 2, 4, 5, 6, 7, 17, 21, 25, 26})
        for (int pot : pl::pages()[(size_t)page].pots)
            EXPECT_NE(pot, -1) << page;
}

TEST(Pages, MatrixPagesShowOneColumnForEightSlots)
{
    const auto& table = pl::params();
    struct Column
    {
        int page, kind, firstSlot;
        const char* suffix;
    };
    // The four columns repeat for each half of the matrix: pages 9-12 cover slots 0-7 and pages
    // 13-16 cover slots 8-15. The kind, 1 to 4, follows the order amount, source, via,
    // destination.
    for (auto [page, kind, firstSlot, suffix] : {Column{9, 1, 0, "_amt"},
                                                 {10, 2, 0, "_src"},
                                                 {11, 3, 0, "_via"},
                                                 {12, 4, 0, "_dst"},
                                                 {13, 1, 8, "_amt"},
                                                 {14, 2, 8, "_src"},
                                                 {15, 3, 8, "_via"},
                                                 {16, 4, 8, "_dst"}})
    {
        const auto& def = pl::pages()[(size_t)page];
        EXPECT_EQ(def.kind, kind);
        EXPECT_EQ(def.firstSlot, firstSlot);
        // Slots count from 0 but ids count from 1: pot 2 of page 14 is slot 10, so its id is
        // "m11_src".
        for (int pot = 0; pot < 8; ++pot)
            EXPECT_EQ(table[(size_t)def.pots[pot]].id, "m" + juce::String(firstSlot + pot + 1) + suffix);
    }
}
