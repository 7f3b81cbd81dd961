// The measuring helpers must be trustworthy before anything is judged by them.

#include "support/SpectrumMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Sums the {Hz, amplitude} partials in double and rounds once per sample, which keeps float error
// out of the low readings. Every partial starts at the same phase of 0.3 rad.
std::vector<float> tones(int n, double rate, std::initializer_list<std::pair<double, double>> partials)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (auto [hz, amplitude] : partials)
            sum += amplitude * std::sin(kTwoPi * hz * i / rate + 0.3);
        x[i] = static_cast<float>(sum);
    }
    return x;
}
} // namespace

TEST(CycleHarmonics, ReadsAmplitudesOfOneCycle)
{
    constexpr int n = 256;
    std::vector<float> cycle(n);
    for (int i = 0; i < n; ++i)
        cycle[i] =
            static_cast<float>(0.5 + 0.8 * std::sin(kTwoPi * i / n) - 0.25 * std::cos(kTwoPi * 7 * i / n));
    const auto h = pl::test::cycleHarmonics(cycle.data(), n);
    ASSERT_EQ(h.size(), static_cast<size_t>(n / 2 + 1));
    // Bin 0 is the mean itself, not doubled like the others. The cosine's minus sign is lost in
    // the magnitude, so harmonic 7 reads +0.25.
    EXPECT_NEAR(h[0], 0.5, 1e-5);
    EXPECT_NEAR(h[1], 0.8, 1e-5);
    EXPECT_NEAR(h[7], 0.25, 1e-5);
    EXPECT_LT(h[2] + h[3] + h[100], 1e-5);
}

TEST(MagnitudeSpectrum, SineReadsItsAmplitude)
{
    constexpr int n = 8192;
    constexpr double rate = 48000.0;
    // 64 × 48000 / 8192 = 375 Hz.
    const double hz = 64 * rate / n; // centred on a bin
    const auto x = tones(n, rate, {{hz, 0.7}});
    const auto m = pl::test::magnitudeSpectrum(x.data(), n);
    EXPECT_NEAR(m[64], 0.7, 1e-3);
}

// One spurious line to plant beside the harmonics of f0; its level is relative to the fundamental,
// which has amplitude 1, so −40 dB means 0.01.
struct AliasCase
{
    double f0;
    double spuriousHz;
    double spuriousDb;
};

class MeasureAliasing : public ::testing::TestWithParam<AliasCase>
{
};

TEST_P(MeasureAliasing, FindsTheStrongestNonHarmonicLine)
{
    const auto c = GetParam();
    constexpr int n = 32768;
    constexpr double rate = 48000.0;
    // Harmonics 2 and 3 are strong but must be ignored; the spurious line is not.
    const auto x = tones(
        n, rate,
        {{c.f0, 1.0}, {2 * c.f0, 0.5}, {3 * c.f0, 0.3}, {c.spuriousHz, std::pow(10.0, c.spuriousDb / 20.0)}});
    const auto r = pl::test::measureAliasing(x.data(), n, rate, c.f0);
    EXPECT_NEAR(r.fundamental, 1.0, 0.01);
    EXPECT_NEAR(r.worstDb, c.spuriousDb, 0.5);
    // Two bins of slack, about 2.9 Hz, since a line such as 1234.5 Hz falls between bins (842.75)
    // and only whole bins are reported.
    EXPECT_NEAR(r.worstHz, c.spuriousHz, 2.0 * rate / n);
}

// The lines lie between two harmonics, below the fundamental and near the top of the spectrum,
// each well clear of the bins masked around a harmonic.
INSTANTIATE_TEST_SUITE_P(Lines, MeasureAliasing,
                         ::testing::Values(AliasCase{440.0, 1234.5, -40.0}, AliasCase{1000.0, 250.0, -70.0},
                                           AliasCase{3000.0, 20500.0, -60.0}));

// 523.25 Hz falls at bin 357.2, so the window's leakage is part of what must stay below the limit.
TEST(MeasureAliasingFloor, PureHarmonicSeriesReadsBelowNinetyDb)
{
    constexpr int n = 32768;
    constexpr double rate = 48000.0;
    const auto x = tones(n, rate, {{523.25, 1.0}, {1046.5, 0.5}, {1569.75, 0.25}});
    EXPECT_LT(pl::test::measureAliasing(x.data(), n, rate, 523.25).worstDb, -90.0);
}
