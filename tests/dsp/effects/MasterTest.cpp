// Master: the limiter's ceiling and look-ahead, the final clip, the glue's
// bypass, stereo width and the two shelves.

#include "dsp/effects/Master.h"

#include "dsp/effects/EffectRun.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace
{

using pl::dsp::Master;
using pl::test::Stereo;

// Feeds synthetic signals through the master effect and compares the output with values worked out
// beforehand. prepared() gives each run a fresh effect, so no filter, limiter or delay state
// carries over. Apart from the random stress test, runs start from neutral() and change just the
// setting under test. Output arrives latency() samples late, so sample-by-sample checks compare
// out[i] with input[i - delay].
constexpr double kRate = 48000.0;

Master prepared()
{
    return pl::test::preparedEffect<Master>(kRate);
}

// Everything neutral: flat, normal width, no glue, unity volume.
Master::Params neutral()
{
    return {.eqLow = 0.0f, .eqHigh = 0.0f, .width = 1.0f, .glue = 0.0f, .volume = 0.0f};
}

// Both channels get the same wave, which starts on its positive half, so sample 0 is already at
// full amplitude. At 110 Hz sample 218 has phase 0.4996 and is positive, while sample 219 has
// 0.5019 and is negative.
Stereo square(int n, double hz, float amplitude)
{
    Stereo s(n);
    for (int i = 0; i < n; ++i)
    {
        const float v = std::fmod(i * hz / kRate, 1.0) < 0.5 ? amplitude : -amplitude;
        s.left[(size_t)i] = s.right[(size_t)i] = v;
    }
    return s;
}

TEST(Master, FullScaleSquareLeavesTheLimiterAtItsCeiling)
{
    auto master = prepared();
    const int lookahead = master.latency();
    EXPECT_EQ(lookahead, Master::lookaheadFor(kRate));
    const auto out = pl::test::processed(master, neutral(), square(9600, 110.0, 1.0f));
    // Silence while the first sample crosses the look-ahead, then the
    // square at the ceiling from its very first sample.
    EXPECT_EQ(pl::test::peak(out.left.data(), lookahead), 0.0f);
    // Input sample 0 comes out at index lookahead. The gain must be fully down by then, as a
    // slower attack would let this sample out above the ceiling.
    EXPECT_NEAR(std::abs(out.left[(size_t)lookahead]), Master::kCeiling, 1e-6f);
    EXPECT_NEAR(pl::test::peak(out.left), Master::kCeiling, 1e-6f);
    for (int i = lookahead; i < out.size(); ++i)
        ASSERT_NEAR(std::abs(out.left[(size_t)i]), Master::kCeiling, 1e-5f) << i;
    EXPECT_NEAR(master.gainReduction(), 1.0f - Master::kCeiling, 1e-6f);
}

TEST(Master, LoudRandomInputNeverPassesTheCeiling)
{
    auto master = prepared();
    std::mt19937 random(42);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int n = 10 * 48000;
    Stereo input(pl::test::whiteNoise(n, 1.0f, 17u), pl::test::whiteNoise(n, 1.0f, 19u));
    // Noise bursts at levels up to +30 dB, some in one channel only.
    for (int start = 0; start < n; start += 4800)
    {
        // Maps 0..1 to -30..+30 dB: a draw of 0.75 gives +15 dB, a factor of about 5.6.
        const float level = std::pow(10.0f, (unit(random) * 60.0f - 30.0f) / 20.0f);
        const float balance = unit(random);
        for (int i = start; i < std::min(n, start + 4800); ++i)
        {
            input.left[(size_t)i] *= level * (balance < 0.8f ? 1.0f : 0.0f);
            input.right[(size_t)i] *= level * (balance > 0.2f ? 1.0f : 0.0f);
        }
    }
    auto out = input;
    pl::test::runEffectWith(
        master,
        [&](int)
        {
            // Settings are redrawn on each call, so they jump while audio runs. Braced
            // initializers evaluate left to right, so the draws reach the fields in a fixed order.
            return Master::Params{.eqLow = unit(random) * 24.0f - 12.0f,
                                  .eqHigh = unit(random) * 24.0f - 12.0f,
                                  .width = unit(random) * 2.0f,
                                  .glue = unit(random),
                                  .volume = unit(random) * 42.0f - 30.0f};
        },
        out, 128);
    float loudest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // Finiteness is checked first because std::max would drop a NaN: comparisons with it are
        // false, so loudest would keep its old value and the ceiling checks would pass.
        ASSERT_TRUE(std::isfinite(out.left[(size_t)i]) && std::isfinite(out.right[(size_t)i])) << i;
        loudest = std::max({loudest, std::abs(out.left[(size_t)i]), std::abs(out.right[(size_t)i])});
    }
    EXPECT_LE(loudest, 1.0f);
    EXPECT_LE(loudest, Master::kCeiling * 1.00001f);
    EXPECT_GT(loudest, 0.9f);
}

// Tones at 0.05 stay far below the ceiling, so the limiter leaves them alone. A different
// frequency per channel makes a swap or leak between channels show up.
TEST(Master, GlueAtZeroIsBypassedWithoutMakeUpGain)
{
    const int n = 9600;
    const auto tone = pl::test::sine(220.0, kRate, n, 0.05);
    const Stereo input(tone, pl::test::sine(330.0, kRate, n, 0.05));
    auto master = prepared();
    const auto out = pl::test::processed(master, neutral(), input);
    const int delay = master.latency();
    for (int i = delay; i < n; ++i)
    {
        ASSERT_NEAR(out.left[(size_t)i], input.left[(size_t)(i - delay)], 1e-7f) << i;
        ASSERT_NEAR(out.right[(size_t)i], input.right[(size_t)(i - delay)], 1e-7f) << i;
    }

    // A little glue on the same quiet signal: below its threshold it only adds its make-up gain.
    auto glued = prepared();
    auto p = neutral();
    p.glue = 0.5f;
    const auto louder = pl::test::processed(glued, p, input);
    const double gain =
        pl::test::rms(louder.left.data() + n / 2, n / 2) / pl::test::rms(out.left.data() + n / 2, n / 2);
    // The make-up gain scales with glue: 4.5 dB times 0.5 is 2.25 dB, a ratio of about 1.30.
    EXPECT_NEAR(pl::test::toDb(gain), 4.5 * 0.5, 0.05);
}

TEST(Master, GlueCompressesLoudPassages)
{
    auto level = [](float glue)
    {
        auto master = prepared();
        auto p = neutral();
        p.glue = glue;
        const int n = 48000;
        const auto tone = pl::test::sine(220.0, kRate, n, 0.5);
        const auto out = pl::test::processed(master, p, Stereo(tone, tone));
        return pl::test::toDb(pl::test::rms(out.left.data() + n / 2, n / 2));
    };
    // Heavier glue lowers its threshold and raises its ratio: loud input comes out quieter.
    EXPECT_LT(level(1.0f), level(0.5f));
    // The reduction has to outweigh the make-up gain, which alone would raise the level by 2.25 dB
    // at glue 0.5.
    EXPECT_LT(level(0.5f), level(0.0f));
}

struct WidthCase
{
    float width;
    double sideGain;
};

class MasterWidth : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(MasterWidth, ScalesTheSideAndKeepsTheMid)
{
    const auto [width, sideGain] = GetParam();
    const int n = 4800;
    const Stereo input(pl::test::sine(220.0, kRate, n, 0.2), pl::test::sine(350.0, kRate, n, 0.3));
    auto master = prepared();
    auto p = neutral();
    p.width = width;
    const auto out = pl::test::processed(master, p, input);
    const int delay = master.latency();
    for (int i = delay; i < n; ++i)
    {
        const float l = input.left[(size_t)(i - delay)], r = input.right[(size_t)(i - delay)];
        ASSERT_NEAR(out.left[(size_t)i] + out.right[(size_t)i], l + r, 1e-6f) << i;
        ASSERT_NEAR(out.left[(size_t)i] - out.right[(size_t)i], sideGain * (l - r), 1e-6f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Master, MasterWidth,
                         ::testing::Values(WidthCase{0.0f, 0.0}, WidthCase{1.0f, 1.0}, WidthCase{2.0f, 2.0}),
                         [](const auto& info)
                         { return "width" + std::to_string((int)(info.param.width * 100)); });

struct ShelfCase
{
    float low, high; // dB
};

class MasterShelves : public ::testing::TestWithParam<ShelfCase>
{
};

TEST_P(MasterShelves, MeasuredGainsMatchTheSettings)
{
    const auto [low, high] = GetParam();
    auto gainDb = [&](double hz)
    {
        auto master = prepared();
        auto p = neutral();
        p.eqLow = low;
        p.eqHigh = high;
        std::vector<float> right;
        auto process = [&](float* x, int n)
        {
            // sineGain supplies one channel while process() works on two, so right is refilled
            // with a copy before each call. Equal channels leave no side signal.
            right.assign(x, x + n);
            master.process(p, x, right.data(), n);
        };
        return pl::test::toDb(pl::test::sineGain(process, hz, kRate));
    };
    // A second-order shelf is within a few percent of its gain an octave and
    // a half beyond its corner; in the middle band neither shelf acts.
    EXPECT_NEAR(gainDb(50.0), low, 0.05 * std::abs(low) + 0.05);
    // The tolerance grows with the setting: 0.05 dB at 0 dB, 0.65 dB at 12 dB.
    EXPECT_NEAR(gainDb(15000.0), high, 0.05 * std::abs(high) + 0.05);
    EXPECT_NEAR(gainDb(1000.0), 0.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Master, MasterShelves,
                         ::testing::Values(ShelfCase{12.0f, -12.0f}, ShelfCase{-12.0f, 12.0f},
                                           ShelfCase{6.0f, 0.0f}, ShelfCase{0.0f, -6.0f},
                                           ShelfCase{3.0f, 3.0f}),
                         [](const auto& info)
                         {
                             // Spells the sign out, as a minus isn't allowed in a test name: 12
                             // and -12 give lowplus12highminus12, and 0 counts as plus.
                             auto name = [](float db) {
                                 return (db < 0 ? std::string("minus") : std::string("plus")) +
                                        std::to_string((int)std::abs(db));
                             };
                             return "low" + name(info.param.low) + "high" + name(info.param.high);
                         });

} // namespace
