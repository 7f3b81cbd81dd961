/*
 * Checks the two ways to start a patch. A default-constructed one has zero values and empty
 * labels, while Patch::init() takes each value from the parameter table and names the ten macros.
 * Both are called INIT, in category 0.
 */
#include "params/Params.h"
#include "patches/Patch.h"

#include <gtest/gtest.h>

namespace pl
{
namespace
{

TEST(Patch, DefaultConstructedIsABlank)
{
    const Patch blank;
    EXPECT_EQ(blank.name, "INIT");
    EXPECT_EQ(blank.category, 0);
    for (const auto& label : blank.macroNames)
        EXPECT_TRUE(label.isEmpty());
    for (float v : blank.values)
        EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(blank.userFile.isEmpty());
    EXPECT_FALSE(blank.isFactory);
}

TEST(Patch, InitIsExactlyTheTableDefaults)
{
    const auto init = Patch::init();
    const auto& table = params();
    // Sizes must match before the loop indexes both arrays, hence the fatal assertion.
    ASSERT_EQ(table.size(), init.values.size());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(init.values[i], table[i].defaultValue) << table[i].id;

    EXPECT_EQ(init.name, "INIT");
    EXPECT_EQ(init.category, 0);
    EXPECT_TRUE(init.userFile.isEmpty());
    EXPECT_FALSE(init.isFactory);
}

TEST(Patch, InitKeepsTheInvariant)
{
    const auto init = Patch::init();
    const auto& table = params();
    // Each default must already be in range and rounded, so that sanitising returns it unchanged.
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(sanitise(table[i], init.values[i]), init.values[i]) << table[i].id;
}

TEST(Patch, InitLabelsTheTenMacros)
{
    const std::array<const char*, kNumMacros> expected{"TONE",   "MORPH",  "MOTION", "ERUPT", "STEAM",
                                                       "SPRING", "ATTACK", "WIDTH",  "ECHO",  "SPACE"};
    const auto init = Patch::init();
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(init.macroNames[k], expected[k]) << "macro " << k + 1;
}

} // namespace
} // namespace pl
