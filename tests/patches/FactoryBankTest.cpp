// The factory bank as a whole: its size and order, names, legal values,
// volumes and loudness trims, and recipes whose variants share one sound.

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/FactoryLibrary.h"
#include "patches/FactoryPatches.h"
#include "patches/LoudnessTrim.h"

#include "FactoryBankFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pl
{
namespace
{

using factory::kBankSize;
using factory::kLibrary;
using factory::kLoudnessTrim;
using factory::kPatchesPerCategory;

// The shared bank is const and built on first use, so a test that wants a variation copies the
// patch before changing it.
const std::vector<Patch>& bank()
{
    return test::factoryBank();
}

TEST(FactoryBank, HoldsEveryPatchInBankOrder)
{
    // This has to be an ASSERT: the loop below indexes up to kBankSize, and a shorter bank would
    // be read past its end.
    ASSERT_EQ(bank().size(), (size_t)kBankSize);
    for (int n = 0; n < kBankSize; ++n)
    {
        const auto& patch = bank()[(size_t)n];
        EXPECT_EQ(patch.category, n / kPatchesPerCategory) << n;
        // Position 42 falls to record 42 / 32 = 1 and name 42 % 32 = 10, so a category's 32 names
        // run out before the next category begins.
        EXPECT_EQ(patch.name, juce::String::fromUTF8(kLibrary[(size_t)(n / 32)].names[(size_t)(n % 32)]))
            << n;
        EXPECT_FALSE(patch.isFactory) << "the library marks them, not the bank";
    }
}

TEST(FactoryBank, LibraryRecordsFollowTheCategories)
{
    for (size_t c = 0; c < kLibrary.size(); ++c)
    {
        // The test above works out a patch's category from its position alone, so a record has to
        // sit at the index that its own category field names.
        EXPECT_EQ(kLibrary[c].category, (int)c);
        for (auto* recipe : kLibrary[c].recipes)
            EXPECT_NE(recipe, nullptr);
        for (auto* name : kLibrary[c].names)
            EXPECT_GT(std::string(name).size(), 0u);
    }
}

struct NamedPosition
{
    int n;
    const char* name;
    const char* category;
};

class FactoryBankPosition : public ::testing::TestWithParam<NamedPosition>
{
};

// The order test compares the bank with kLibrary itself and would still pass if two names were
// swapped there. The names written out in the list below catch such a move.
TEST_P(FactoryBankPosition, HasTheCataloguedNameAndCategory)
{
    const auto& p = GetParam();
    const auto& patch = bank()[(size_t)p.n];
    EXPECT_EQ(patch.name, juce::String::fromUTF8(p.name));
    // STREQ compares the characters; a plain EQ on two C strings would compare their addresses.
    EXPECT_STREQ(kCategoryNames[(size_t)patch.category], p.category);
}

// The list holds both ends of the bank, 0 and 511, and both sides of a category border: 31 is the
// last of the Pads, 32 the first of the Atmospheres.
INSTANTIATE_TEST_SUITE_P(
    FactoryBank, FactoryBankPosition,
    ::testing::Values(
        NamedPosition{0, "Grand Prismatic", "Pads"}, NamedPosition{3, "Emerald Pool", "Pads"},
        NamedPosition{31, "Isa Lake", "Pads"}, NamedPosition{32, "Steam Vent", "Atmospheres"},
        NamedPosition{42, "Dragon's Mouth", "Atmospheres"}, NamedPosition{168, "Obsidian Reese", "Bass"},
        NamedPosition{171, "Wolf Pack Bass", "Bass"}, NamedPosition{256, "Geyser Clock", "Arps & Sequences"},
        NamedPosition{416, "Geyser Kick", "Percussion"}, NamedPosition{424, "Pinecone Hat", "Percussion"},
        NamedPosition{427, "Shaker Sand", "Percussion"}, NamedPosition{476, "Funk Clav", "Chords & Stabs"},
        NamedPosition{480, "Pumicelight", "Cinematic"}, NamedPosition{509, "Moran's Canvas", "Cinematic"},
        NamedPosition{511, "Land of Fire", "Cinematic"}),
    [](const auto& info) { return "Patch" + std::to_string(info.param.n); });

TEST(FactoryBank, NamesAreUnique)
{
    // insert() reports false in `second` for a name already in the set, so a duplicate is found
    // across categories as well as within one.
    std::set<juce::String> seen;
    for (const auto& patch : bank())
        EXPECT_TRUE(seen.insert(patch.name).second) << patch.name;
}

TEST(FactoryBank, EveryValueIsAlreadyLegal)
{
    // A value counts as legal when sanitise() hands it back unchanged. A NaN fails too, since it
    // never equals itself. The ASSERT stops at the first bad value.
    const auto& table = params();
    for (const auto& patch : bank())
        for (size_t i = 0; i < table.size(); ++i)
            ASSERT_EQ(sanitise(table[i], patch.values[i]), patch.values[i])
                << patch.name << " " << table[i].id;
}

TEST(FactoryBank, KeepsTheInitMacroLabels)
{
    const auto labels = Patch::init().macroNames;
    for (const auto& patch : bank())
        EXPECT_EQ(patch.macroNames, labels) << patch.name;
}

TEST(FactoryBank, BuildsTheSameBankEveryTime)
{
    // A second build in the same process shows up a recipe that leans on randomness or on state
    // left over from the first build.
    std::vector<Patch> again;
    buildFactoryPatches(again);
    EXPECT_EQ(again, bank());
}

struct FixedTrim
{
    int n;
    float decibels;
};

class FactoryFixedTrim : public ::testing::TestWithParam<FixedTrim>
{
};

// The expected trims are literals, so a change to these table entries has to be repeated here on
// purpose.
TEST_P(FactoryFixedTrim, KeepsItsValue)
{
    EXPECT_FLOAT_EQ(kLoudnessTrim[(size_t)GetParam().n], GetParam().decibels);
}

INSTANTIATE_TEST_SUITE_P(FactoryBank, FactoryFixedTrim,
                         ::testing::Values(FixedTrim{0, -4.2f}, FixedTrim{1, -7.1f}, FixedTrim{2, -3.2f},
                                           FixedTrim{3, -3.8f}, FixedTrim{424, 24.0f}, FixedTrim{425, 22.7f},
                                           FixedTrim{426, 16.2f}, FixedTrim{427, 20.0f}),
                         [](const auto& info) { return "Position" + std::to_string(info.param.n); });

TEST(FactoryBank, TrimsStayWithinTheirRangeAtATenthOfADecibel)
{
    for (size_t n = 0; n < kLoudnessTrim.size(); ++n)
    {
        const float trim = kLoudnessTrim[n];
        EXPECT_GE(trim, -11.6f) << n;
        EXPECT_LE(trim, 24.0f) << n;
        // A tenth such as -4.2 has no exact float, so ten times the trim is compared with the
        // nearest whole number within a small tolerance.
        EXPECT_NEAR(trim * 10.0f, std::round(trim * 10.0f), 1e-3f) << n;
    }
}

TEST(FactoryBank, TrimIsAddedToTheRecipeVolumeAndClamped)
{
    // With a trim of zero at all 512 positions, buildFactoryBank shows the volumes as the recipes
    // left them.
    std::array<float, 512> none{};
    std::vector<Patch> untrimmed;
    buildFactoryBank(untrimmed, none);
    const auto& volume = params()[pid::mst_volume];
    for (size_t n = 0; n < untrimmed.size(); ++n)
    {
        // At position 0 the recipe's -5.0 and the trim of -4.2 give -9.2, which is inside the
        // range and passes the clamp unchanged.
        const float expected = juce::jlimit(volume.minValue, volume.maxValue,
                                            untrimmed[n].values[pid::mst_volume] + kLoudnessTrim[n]);
        EXPECT_FLOAT_EQ(bank()[n].values[pid::mst_volume], expected) << n;
        // Putting the untrimmed volume back into a copy lets one comparison of whole patches cover
        // everything else.
        auto withoutVolume = bank()[n];
        withoutVolume.values[pid::mst_volume] = untrimmed[n].values[pid::mst_volume];
        EXPECT_EQ(withoutVolume, untrimmed[n]) << "the trim touches nothing but the volume";
    }
    EXPECT_FLOAT_EQ(untrimmed[0].values[pid::mst_volume], -5.0f);
    EXPECT_FLOAT_EQ(bank()[0].values[pid::mst_volume], -9.2f);
    EXPECT_FLOAT_EQ(bank()[424].values[pid::mst_volume], volume.maxValue) << "2 + 24 dB is beyond the range";
}

// Recipes whose variants change nothing: four patches that differ only in
// name and loudness trim.
class FactorySiblings : public ::testing::TestWithParam<int>
{
};

TEST_P(FactorySiblings, DifferOnlyInNameAndVolume)
{
    // The siblings are compared without trims, because neighbouring positions carry different
    // ones: 0 and 1 have -4.2 and -7.1.
    std::array<float, 512> none{};
    std::vector<Patch> untrimmed;
    buildFactoryBank(untrimmed, none);
    // The parameter must be the first of a recipe's four positions. For 15 * 32 + 12 = 492 the
    // siblings are 493 to 495.
    const int first = GetParam();
    for (int v = 1; v < 4; ++v)
    {
        auto sibling = untrimmed[(size_t)(first + v)];
        sibling.name = untrimmed[(size_t)first].name;
        EXPECT_EQ(sibling, untrimmed[(size_t)first]) << "variant " << v;
    }
}

// stabRave and cineTension.
INSTANTIATE_TEST_SUITE_P(FactoryBank, FactorySiblings, ::testing::Values(14 * 32 + 0, 15 * 32 + 12));

} // namespace
} // namespace pl
