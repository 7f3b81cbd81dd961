// The xorshift generator: its step, the zero-seed guard and its draw ranges.

#include "dsp/core/Rng.h"

#include <gtest/gtest.h>

#include <cstdint>

using pl::dsp::Rng;

TEST(Rng, StepsAsAThirteenSeventeenFiveXorshift)
{
    std::uint32_t reference = 2463534242u;
    Rng rng(reference);
    for (int i = 0; i < 1000; ++i)
    {
        // The order of the shifts matters, and so does the 32-bit type, which drops the bits
        // shifted out on the left. The first draw is the seed already stepped, not the seed.
        reference ^= reference << 13;
        reference ^= reference >> 17;
        reference ^= reference << 5;
        ASSERT_EQ(rng.next(), reference);
    }
}

// Zero shifted and xored with itself stays zero, so an unguarded zero seed would give zeros for
// ever.
TEST(Rng, ZeroSeedIsReplacedSoTheGeneratorNeverSticks)
{
    Rng rng(0);
    EXPECT_NE(rng.getState(), 0u);
    EXPECT_NE(rng.next(), 0u);
}

TEST(Rng, DrawsCoverTheirRangesEvenly)
{
    Rng rng(42);
    constexpr int kDraws = 200000;
    double sum = 0.0, bipolarSum = 0.0;
    // Each starts at the opposite end, so the first draw replaces both.
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < kDraws; ++i)
    {
        const float u = rng.uniform();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        sum += u;
        const float b = rng.bipolar();
        ASSERT_GE(b, -1.0f);
        ASSERT_LT(b, 1.0f);
        bipolarSum += b;
        lowest = std::min(lowest, b);
        highest = std::max(highest, b);
    }
    // Both tolerances are over seven standard errors wide: for uniform draws, 0.289 / sqrt(200000)
    // is about 0.00065.
    EXPECT_NEAR(sum / kDraws, 0.5, 0.005);
    EXPECT_NEAR(bipolarSum / kDraws, 0.0, 0.01);
    EXPECT_LT(lowest, -0.999f);
    EXPECT_GT(highest, 0.999f);
}

TEST(Rng, SameSeedSameSequence)
{
    Rng a(1374496523u), b(1374496523u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.bipolar(), b.bipolar());
}
