// How the engine reads a choice's index from its float value.

#include "dsp/core/Control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using pl::dsp::choiceOf;

TEST(Control, AChoiceIsTheNearestWholeNumberHalvesAwayFromZero)
{
    // Every quarter from −40 to 40, and the floats either side of each half.
    for (int quarter = -160; quarter <= 160; ++quarter)
    {
        const float value = 0.25f * (float)quarter;
        for (const float v : {value, std::nextafter(value, -100.0f), std::nextafter(value, 100.0f)})
            EXPECT_EQ(choiceOf(v), (int)std::lround(v)) << v;
    }
    for (const float v : {8388607.5f, 16777216.0f, -123456789.0f, 999999.5f})
        EXPECT_EQ(choiceOf(v), (int)std::lround(v)) << v;
}

TEST(Control, AChoiceThatIsNoNumberOrBeyondAnyIndexIsTheFirst)
{
    for (const float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 3.0e9f, -1.0e10f})
        EXPECT_EQ(choiceOf(v), 0) << v;
}
