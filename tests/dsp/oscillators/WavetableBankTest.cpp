// The wavetable bank: layout, band limits, gains and the recipes' defining
// features, checked on the shared bank the oscillators read.

#include "dsp/oscillators/HarmonicRandom.h"
#include "dsp/oscillators/WavetableRecipe.h"
#include "dsp/core/Rng.h"
#include "dsp/oscillators/WavetableBank.h"
#include "support/SpectrumMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

using pl::dsp::HarmonicRandom;
using pl::dsp::Spectrum;
using pl::dsp::WavetableBank;
using pl::dsp::wavetableRecipes;

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Level 0 of each frame is scaled to this peak. Higher levels share that gain, so they may exceed
// it.
constexpr float kPeak = 0.95f;

// Unscoped, so a name converts straight to the int table index that frame(), offset() and
// wavetableRecipes() take. The gaps are tables the tests reach only by number.
enum Table
{
    Basalt = 0,
    Obsidian = 1,
    Prismatic = 2,
    Sulfur = 3,
    Travertine = 4,
    Bison = 8,
    Aurora = 10,
    Crystal = 11,
    Thermal = 12,
    Chime = 16,
    Steamboat = 17,
    Beehive = 19,
    Pumicelight = 20,
    Mammoth = 21,
    Firehole = 22,
};

const WavetableBank& bank()
{
    return WavetableBank::get();
}

int size(int level)
{
    return WavetableBank::kLevelSize[level];
}

// Copies size(level) samples and leaves out the guard sample stored after them, so a transform or
// a count sees exactly one period.
std::vector<float> cycleOf(int table, int level, int frame)
{
    const float* p = bank().frame(table, level, frame);
    return {p, p + size(level)};
}

float peakOf(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// The raw recipe spectrum, before the bank applies its gain and band limits. The table must have a
// harmonic recipe: for the time-domain tables listed in EachTableHasExactlyOneKindOfRecipe this
// pointer is null.
Spectrum harmonicRecipe(int table, float morph)
{
    Spectrum s;
    wavetableRecipes()[table].harmonic(morph, s);
    return s;
}

// One cycle of `n` samples straight from the Spectrum convention, in double.
std::vector<double> synthesise(const Spectrum& s, int n)
{
    std::vector<double> out(static_cast<size_t>(n), 0.0);
    // DC is left out, and so is harmonic n/2 and above: with n = 2048 the last one used is 1023.
    for (int h = 1; h < Spectrum::kBins && h < n / 2; ++h)
    {
        const double re = s.bins[h].re, im = s.bins[h].im;
        if (re == 0.0 && im == 0.0) continue;
        for (int i = 0; i < n; ++i)
        {
            const double x = kTwoPi * h * i / n;
            // The real part of (re + i·im)·e^(ix), so a positive sine has a negative im. The sign
            // checks on recipe spectra below rest on this.
            out[i] += re * std::cos(x) - im * std::sin(x);
        }
    }
    return out;
}
} // namespace

TEST(WavetableBankLayout, OffsetsFollowTheStoreFormat)
{
    // Readers outside the oscillator (the wave displays) rely on this layout.
    constexpr std::int64_t kTableFloats = 229696;
    // Consecutive offsets differ by 32 frames of one stride: 65568 / 32 = 2049, which is 2048
    // samples plus a guard. Levels 0 and 1 have that stride, then come 1025 and 513, and from
    // level 4 on 257.
    constexpr std::array<std::int64_t, 10> kLevelOffsets = {0,      65568,  131136, 163936, 180352,
                                                            188576, 196800, 205024, 213248, 221472};
    EXPECT_EQ(WavetableBank::storeFloats(), 5512704);
    EXPECT_EQ(WavetableBank::frameStride(4), 257);
    for (int k = 0; k < WavetableBank::kNumTables; ++k)
        for (int m = 0; m < WavetableBank::kNumLevels; ++m)
            EXPECT_EQ(bank().offset(k, m), k * kTableFloats + kLevelOffsets[m])
                << "table " << k << " level " << m;
    // The last frame of the last table ends exactly at the end of the store: 221472 + 31 · 257 +
    // 257 = 229696, with no padding after it.
    EXPECT_EQ(bank().frame(23, 9, 31) + WavetableBank::frameStride(9),
              bank().store() + WavetableBank::storeFloats());
}

TEST(WavetableBankLayout, NamesFollowTheWaveChoices)
{
    EXPECT_STREQ(WavetableBank::name(Basalt), "BASALT");
    EXPECT_STREQ(WavetableBank::name(Pumicelight), "PUMICELIGHT");
    EXPECT_STREQ(WavetableBank::name(23), "RIVERSIDE");
}

TEST(WavetableBankFrames, EveryGuardSampleRepeatsTheFirst)
{
    for (int k = 0; k < WavetableBank::kNumTables; ++k)
        for (int m = 0; m < WavetableBank::kNumLevels; ++m)
            for (int f = 0; f < WavetableBank::kNumFrames; ++f)
            {
                // Linear interpolation at the last sample reads one place further, into the guard.
                // An exact match lets the cycle wrap without a special case; a different value
                // would put a step at the seam.
                const float* p = bank().frame(k, m, f);
                ASSERT_EQ(p[size(m)], p[0]) << "table " << k << " level " << m << " frame " << f;
            }
}

TEST(WavetableBankFrames, EveryLevelZeroPeaksAtTheFramePeak)
{
    for (int k = 0; k < WavetableBank::kNumTables; ++k)
        for (int f = 0; f < WavetableBank::kNumFrames; ++f)
            ASSERT_NEAR(peakOf(cycleOf(k, 0, f)), kPeak, 1e-6) << "table " << k << " frame " << f;
}

TEST(WavetableBankFrames, NoLevelHoldsHarmonicsAboveItsLimit)
{
    for (int k = 0; k < WavetableBank::kNumTables; ++k)
        for (int f : {0, 11, 23, 31})
            for (int m = 0; m < WavetableBank::kNumLevels; ++m)
            {
                const auto cycle = cycleOf(k, m, f);
                const auto h = pl::test::cycleHarmonics(cycle.data(), size(m));
                // Index i is the harmonic number. DC falls into kept because 0 is within each
                // limit, so it gets its own assertion at the end.
                double kept = 0.0, above = 0.0;
                for (size_t i = 0; i < h.size(); ++i)
                    (static_cast<int>(i) <= WavetableBank::kLevelHarmonics[m] ? kept : above) += h[i] * h[i];
                // Energy over the limit may be one billionth of the energy kept, about −90 dB. The
                // small constants keep the bound positive for a nearly silent cycle.
                ASSERT_LT(above, 1e-9 * std::max(kept, 1e-12) + 1e-12)
                    << "table " << k << " frame " << f << " level " << m;
                ASSERT_LT(h[0], 1e-5) << "no DC: table " << k << " frame " << f << " level " << m;
            }
}

TEST(WavetableBankFrames, LevelNineKeepsAtMostTwoHarmonics)
{
    for (int k = 0; k < WavetableBank::kNumTables; ++k)
        for (int f = 0; f < WavetableBank::kNumFrames; ++f)
        {
            const auto cycle = cycleOf(k, 9, f);
            const auto h = pl::test::cycleHarmonics(cycle.data(), size(9));
            // The limit of two is written out here instead of read from kLevelHarmonics, so a
            // change to that table shows up as a failure.
            for (size_t i = 3; i < h.size(); ++i)
                ASSERT_LT(h[i], 1e-5) << "table " << k << " frame " << f << " harmonic " << i;
        }
}

// All levels of a frame share level 0's gain: each level is level 0 with the
// upper harmonics removed, never normalised on its own.
class SharedFrameGain : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(SharedFrameGain, EveryLevelMatchesLevelZeroBelowItsLimit)
{
    const auto [table, frame] = GetParam();
    const auto top = cycleOf(table, 0, frame);
    const auto reference = pl::test::cycleHarmonics(top.data(), size(0));
    for (int m = 1; m < WavetableBank::kNumLevels; ++m)
    {
        const auto cycle = cycleOf(table, m, frame);
        const auto h = pl::test::cycleHarmonics(cycle.data(), size(m));
        // Harmonic amplitudes do not depend on the cycle length, so levels of 2048 and 256 samples
        // compare directly. A level scaled to its own peak would fail here.
        for (int i = 1; i <= WavetableBank::kLevelHarmonics[m]; ++i)
            ASSERT_NEAR(h[i], reference[i], 2e-5) << "level " << m << " harmonic " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SharedFrameGain,
                         ::testing::Values(std::pair{Thermal, 0}, std::pair{Basalt, 31},
                                           std::pair{Obsidian, 20}, std::pair{Steamboat, 7},
                                           std::pair{Pumicelight, 16}));

TEST(SharedFrameGainSquare, BandLimitedSquarePeaksAboveTheFramePeak)
{
    // THERMAL at morph 0 is a square: its Gibbs ripple sets the gain at level
    // 0, so the two-harmonic level, a plain sine of the square's fundamental,
    // peaks higher than 0.95.
    const auto top = cycleOf(Thermal, 0, 0);
    // An ideal ±1 square has a fundamental of 4/π ≈ 1.273 and band-limited ripple up to about
    // 1.179. Scaling that ripple to 0.95 leaves the fundamental near 0.95 · 1.273 / 1.179 ≈ 1.026,
    // above the 0.9975 asked for.
    const double fundamental = pl::test::cycleHarmonics(top.data(), size(0))[1];
    const float low = peakOf(cycleOf(Thermal, 9, 0));
    EXPECT_GT(low, 1.05f * kPeak);
    // A square of equal halves has no second harmonic, so the level's peak is the fundamental's
    // amplitude.
    EXPECT_NEAR(low, fundamental, 1e-4);
}

// Frames that are a pure sine: the time-domain and the harmonic path must
// both come out as +sin, whatever the FFT's sign convention.
class SineFrame : public ::testing::TestWithParam<int>
{
};

TEST_P(SineFrame, IsASineOfFramePeakAtEveryLevel)
{
    const int table = GetParam();
    for (int m = 0; m < WavetableBank::kNumLevels; ++m)
    {
        const auto cycle = cycleOf(table, m, 0);
        // At a quarter cycle this expects +0.95, so an inverted sine would miss by 1.9.
        for (int i = 0; i < size(m); ++i)
            ASSERT_NEAR(cycle[i], kPeak * std::sin(kTwoPi * i / size(m)), 2e-6)
                << "level " << m << " sample " << i;
    }
}

// Table 0 has a time-domain recipe and the other two have harmonic ones, so both build paths are
// covered.
INSTANTIATE_TEST_SUITE_P(MorphZero, SineFrame, ::testing::Values(Basalt, Travertine, Mammoth));

TEST(BasaltFrames, LastFrameIsATenPercentPulse)
{
    const auto cycle = cycleOf(Basalt, 0, WavetableBank::kNumFrames - 1);
    const int n = size(0);
    // With n = 2048 these are samples 102 and 1126: 5 % lies halfway through the high 10 %, 55 %
    // halfway through the remaining 90 %. Both are far from the edges, where the ripple is
    // largest.
    const float high = cycle[n / 20];     // middle of the high part
    const float low = cycle[n * 11 / 20]; // middle of the low part
    // Without DC the pulse sits at +1.8 and −0.2 around its mean.
    EXPECT_NEAR(high / low, -9.0f, 0.1f);
    // The threshold comes from the two measured levels because DC removal and gain have moved them
    // away from ±1. The tolerance below lets each of the two edges fall one sample off.
    const float middle = 0.5f * (high + low);
    const auto above = std::count_if(cycle.begin(), cycle.end(), [middle](float v) { return v > middle; });
    EXPECT_NEAR(static_cast<double>(above) / n, 0.1, 2.0 / n);
}

struct PulseCase
{
    int table;
    float morph;
    double duty;
};

class PulseDuty : public ::testing::TestWithParam<PulseCase>
{
};

TEST_P(PulseDuty, RecipeHighPartHasTheStatedWidth)
{
    const auto c = GetParam();
    constexpr int n = 8192;
    std::vector<float> cycle(n);
    wavetableRecipes()[c.table].time(c.morph, cycle.data(), n);
    // Exact comparison works because the recipe writes unfiltered +1 and −1; the sum check below
    // rejects values in between. A width may round either way: 0.03 · 8192 = 245.76 accepts 245 or
    // 246.
    const auto high = std::count(cycle.begin(), cycle.end(), 1.0f);
    const auto low = std::count(cycle.begin(), cycle.end(), -1.0f);
    EXPECT_EQ(high + low, n);
    EXPECT_NEAR(static_cast<double>(high) / n, c.duty, 1.0 / n);
}

INSTANTIATE_TEST_SUITE_P(Pulses, PulseDuty,
                         ::testing::Values(PulseCase{Thermal, 0.0f, 0.5}, PulseCase{Thermal, 1.0f, 0.03},
                                           PulseCase{Beehive, 0.0f, 0.12}, PulseCase{Beehive, 1.0f, 0.02},
                                           PulseCase{Basalt, 0.8f, 0.25}, PulseCase{Basalt, 1.0f, 0.1}));

TEST(FireholeRecipe, ClipsTheFloorHarderAsMorphRises)
{
    constexpr int n = 4096;
    std::vector<float> cycle(n);
    wavetableRecipes()[Firehole].time(1.0f, cycle.data(), n);
    // Only full morph is measured, on the raw recipe: the floor sits at −0.65 while the top still
    // reaches 1. The bank's DC removal and gain would shift both numbers.
    EXPECT_FLOAT_EQ(*std::min_element(cycle.begin(), cycle.end()), -0.65f);
    EXPECT_FLOAT_EQ(*std::max_element(cycle.begin(), cycle.end()), 1.0f);
}

TEST(Recipes, EachTableHasExactlyOneKindOfRecipe)
{
    // Tables with a time-domain recipe; the other 15 fill a Spectrum.
    const std::set<int> timeDomain = {0, 5, 6, 7, 12, 13, 18, 19, 22};
    ASSERT_EQ(wavetableRecipes().size(), 24u);
    for (int k = 0; k < 24; ++k)
    {
        const auto& r = wavetableRecipes()[k];
        EXPECT_EQ(r.time != nullptr, timeDomain.count(k) == 1) << "table " << k;
        // Comparing the two null tests for inequality is an exclusive or: exactly one pointer is
        // set.
        EXPECT_NE(r.time == nullptr, r.harmonic == nullptr) << "table " << k;
    }
}

struct SparseCase
{
    int table;
    // Harmonics that may be non-zero. The check runs one way: a listed harmonic is allowed to
    // vanish at some morph, but an unlisted one may not sound.
    std::set<int> harmonics;
};

class SparseSpectrum : public ::testing::TestWithParam<SparseCase>
{
};

TEST_P(SparseSpectrum, OnlyTheRecipesHarmonicsSound)
{
    const auto& c = GetParam();
    for (float morph : {0.0f, 0.37f, 1.0f})
    {
        const auto s = harmonicRecipe(c.table, morph);
        for (int h = 0; h < Spectrum::kBins; ++h)
        {
            if (c.harmonics.count(h) == 0)
            {
                // Exact zero, not a tolerance: even a rounding residue fails. No case lists 0, so
                // DC is covered as well.
                ASSERT_TRUE(s.bins[h].re == 0.0f && s.bins[h].im == 0.0f)
                    << "morph " << morph << " harmonic " << h;
            }
        }
        // Keeps an empty spectrum from passing, since the loop above would accept it.
        EXPECT_NE(s.bins[1].im, 0.0f);
    }
}

std::set<int> upTo(int last)
{
    std::set<int> s;
    for (int h = 1; h <= last; ++h)
        s.insert(h);
    return s;
}

// CHIME's harmonics are the triangular numbers n(n + 1)/2 for n = 1 to 8.
INSTANTIATE_TEST_SUITE_P(Recipes, SparseSpectrum,
                         ::testing::Values(SparseCase{Travertine, {1, 2, 3, 4, 5, 6, 8, 10, 12, 16}},
                                           SparseCase{Chime, {1, 3, 6, 10, 15, 21, 28, 36}},
                                           SparseCase{Crystal, upTo(64)}, SparseCase{Mammoth, upTo(8)}));

TEST(Recipes, AlternatingSeriesFlipsSignOnEvenHarmonics)
{
    const auto s = harmonicRecipe(Obsidian, 0.5f);
    for (int h = 1; h < 64; ++h)
    {
        EXPECT_EQ(s.bins[h].re, 0.0f);
        // With the convention of synthesise(), a positive im is a negative sine, so the even
        // harmonics are the inverted ones.
        EXPECT_EQ(s.bins[h].im > 0.0f, h % 2 == 0) << "harmonic " << h;
    }
}

TEST(SpectrumRecord, PartialFollowsTheSineConvention)
{
    Spectrum s;
    // 0.5·sin(3x + 0.7) expands to re = 0.5·sin 0.7 ≈ 0.322 and im = −0.5·cos 0.7 ≈ −0.382. A
    // swapped pair or a wrong sign shows up against the formula below.
    s.addPartial(3, 0.5f, 0.7f);
    constexpr int n = 64;
    const auto cycle = synthesise(s, n);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(cycle[i], 0.5 * std::sin(kTwoPi * 3 * i / n + 0.7), 1e-6);
}

TEST(HarmonicRandomTables, DrawRateOffsetPhaseInTurn)
{
    for (std::uint32_t seed : {1234u, 777u})
    {
        const HarmonicRandom r(seed);
        std::uint32_t state = seed;
        // A 32-bit xorshift whose top 24 bits give a value in [0, 1). It captures state by
        // reference, so the sequence runs on across bins. A zero seed would stay zero for good.
        const auto draw = [&state]
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return static_cast<double>(state >> 8) / 16777216.0;
        };
        for (int i = 0; i < Spectrum::kBins; ++i)
        {
            // Three draws per bin, bin 0 included, each in its own statement so that their order
            // is fixed. One draw too many or too few shifts all later values.
            ASSERT_NEAR(r.rate[i], 0.5 + 2.0 * draw(), 1e-6) << i;
            ASSERT_NEAR(r.offset[i], draw(), 1e-7) << i;
            ASSERT_NEAR(r.phase[i], kTwoPi * draw(), 1e-5) << i;
        }
    }
    EXPECT_EQ(HarmonicRandom::aurora().rate, HarmonicRandom(1234).rate);
    EXPECT_EQ(HarmonicRandom::steamboat().phase, HarmonicRandom(777).phase);
}

TEST(SteamboatFrames, AreReproducibleAndDifferFromFrameToFrame)
{
    const auto a = harmonicRecipe(Steamboat, 0.25f);
    const auto b = harmonicRecipe(Steamboat, 0.25f);
    for (int h = 0; h < Spectrum::kBins; ++h)
        ASSERT_TRUE(a.bins[h].re == b.bins[h].re && a.bins[h].im == b.bins[h].im) << h;

    for (int f = 0; f + 1 < WavetableBank::kNumFrames; ++f)
    {
        const auto x = cycleOf(Steamboat, 0, f);
        const auto y = cycleOf(Steamboat, 0, f + 1);
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Sums for the normalised correlation of two neighbours. The absolute value taken
            // below also counts an inverted copy as the same frame.
            xy += x[i] * y[i];
            xx += x[i] * x[i];
            yy += y[i] * y[i];
        }
        EXPECT_LT(std::abs(xy) / std::sqrt(xx * yy), 0.9) << "frames " << f << " and " << f + 1;
    }
}

TEST(WavetableBankBuild, ASecondBuildIsIdentical)
{
    // A separate build into its own store, so the recipes may not depend on state left over from
    // the first build, such as a random generator that runs on.
    const WavetableBank again;
    const float* a = again.store();
    const float* b = bank().store();
    EXPECT_TRUE(std::equal(a, a + WavetableBank::storeFloats(), b));
}

TEST(WavetableBankBuild, PrewarmAndConcurrentReadersShareOneBank)
{
    WavetableBank::prewarm();
    WavetableBank::prewarm();
    const WavetableBank* seen[2] = {};
    std::thread other([&seen] { seen[0] = &WavetableBank::get(); });
    seen[1] = &WavetableBank::get();
    // The join must come before seen[0] is read, as it orders the other thread's write before the
    // comparison.
    other.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1], &bank());
}

// PUMICELIGHT is a path through energy-normalised snapshots of other tables.
struct StopCase
{
    float morph;
    int firstTable;
    float firstMorph;
    int secondTable;
    float secondMorph;
    float secondWeight;
};

class PumicelightBlend : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(PumicelightBlend, EqualsTheWeightedNormalisedSnapshots)
{
    const auto c = GetParam();
    const auto s = harmonicRecipe(Pumicelight, c.morph);
    const auto a = harmonicRecipe(c.firstTable, c.firstMorph);
    const auto b = harmonicRecipe(c.secondTable, c.secondMorph);
    // Each snapshot is scaled to unit energy before the linear mix, so a loud table does not
    // dominate. The mix itself is not scaled again.
    const double ga = (1.0 - c.secondWeight) / std::sqrt(a.energy());
    const double gb = c.secondWeight / std::sqrt(b.energy());
    for (int h = 0; h < Spectrum::kBins; ++h)
    {
        ASSERT_NEAR(s.bins[h].re, a.bins[h].re * ga + b.bins[h].re * gb, 1e-6) << h;
        ASSERT_NEAR(s.bins[h].im, a.bins[h].im * ga + b.bins[h].im * gb, 1e-6) << h;
    }
}

// Five stops sit 0.25 apart, so 0.6875 lies (0.6875 − 0.5) / 0.25 = 0.75 of the way from the third
// to the fourth. Morph 1 is the last segment at full weight, not a sixth stop.
INSTANTIATE_TEST_SUITE_P(Stops, PumicelightBlend,
                         ::testing::Values(StopCase{0.0f, Prismatic, 0.2f, Sulfur, 0.0f, 0.0f},
                                           StopCase{0.125f, Prismatic, 0.2f, Sulfur, 0.0f, 0.5f},
                                           StopCase{0.25f, Sulfur, 0.0f, Crystal, 0.6f, 0.0f},
                                           StopCase{0.6875f, Crystal, 0.6f, Aurora, 0.7f, 0.75f},
                                           StopCase{0.9375f, Aurora, 0.7f, Bison, 0.8f, 0.75f},
                                           StopCase{1.0f, Aurora, 0.7f, Bison, 0.8f, 1.0f}));

TEST(PumicelightFrames, FirstFrameIsTheNormalisedPrismaticSnapshot)
{
    auto s = harmonicRecipe(Prismatic, 0.2f);
    // This factor cancels when the result is divided by its peak, so the comparison checks the
    // shape and the final 0.95.
    const float norm = 1.0f / std::sqrt(s.energy());
    for (auto& bin : s.bins)
        bin = {bin.re * norm, bin.im * norm};
    auto expected = synthesise(s, size(0));
    // Level 0 keeps harmonics up to 1023; the synthesis above stopped there too.
    double peak = 0.0;
    for (double v : expected)
        peak = std::max(peak, std::abs(v));
    const auto stored = cycleOf(Pumicelight, 0, 0);
    for (int i = 0; i < size(0); ++i)
        ASSERT_NEAR(stored[i], kPeak * expected[i] / peak, 1e-5) << i;
}
