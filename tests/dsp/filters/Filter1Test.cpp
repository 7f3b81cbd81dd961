// Filter 1 measured through its real process(): responses against the analog
// prototypes, the cutoff clamp and ramp, the ladder's self-oscillation, the
// combs' bounded loop, the drive stage, and robustness under random settings.

#include "dsp/filters/FilterTheory.h"
#include "dsp/filters/Filter1.h"
#include "dsp/filters/LadderKernel.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/Rng.h"
#include "support/AllocationCounter.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using pl::dsp::Filter1;
using pl::dsp::Rng;
using namespace pl::test;

namespace
{
constexpr int kBlock = 32;

Filter1 makeFilter(float sampleRate)
{
    Filter1 f;
    f.prepare(sampleRate);
    return f;
}

// Runs a whole buffer through the filter in blocks at fixed settings.
std::vector<float> render(Filter1& f, int type, float cutoff, float reso, float drive, std::vector<float> x,
                          int block = kBlock)
{
    // The filter works in place on the by-value copy, so the caller's input stays intact for other
    // renders. The last block is shortened when the length isn't a multiple of block.
    for (int start = 0; start < (int)x.size(); start += block)
        f.process(type, cutoff, reso, drive, std::min(block, (int)x.size() - start), x.data() + start);
    return x;
}

// The default amplitude of 0.01 keeps the sine small enough that the ladder's saturator stays
// almost linear; a louder one would no longer match the linear prototypes. Drive is fixed at 0 for
// the same reason.
double measuredGain(int type, float sampleRate, float cutoff, float reso, double freq,
                    double amplitude = 0.01)
{
    auto f = makeFilter(sampleRate);
    SineGainOptions options;
    options.amplitude = amplitude;
    return sineGain([&](float* x, int n) { f.process(type, cutoff, reso, 0.0f, n, x); }, freq, sampleRate,
                    options);
}

struct Vowel
{
    double f1, f2, f3, g1, g2, g3;
};
// The formant table's rows 0, 2 and 4: where the cutoff sits at the bottom,
// the geometric middle and the top of its range.
constexpr std::array<Vowel, 3> kVowelRows = {
    {{800, 1150, 2900, 1, 0.5, 0.25}, {300, 2300, 3000, 1, 0.2, 0.25}, {325, 700, 2530, 1, 0.25, 0.1}}};

double formantCutoff(int row, double sampleRate)
{
    const double top = 0.46 * sampleRate;
    // Rows are spaced evenly in log frequency between 16 Hz and 0.46 of the rate. At 48 kHz row 0
    // is 16 Hz, row 2 is √(16 · 22080), about 594 Hz, and row 4 is 22080 Hz.
    return 16.0 * std::pow(top / 16.0, row / 4.0);
}

// The analog prototype of each type at frequency f.
double expectedGain(int type, double sampleRate, double cutoff, double r, double f)
{
    // The digital filter's frequency axis is bent by its tangent mapping, so the ratio is warped
    // the same way; with a plain f / cutoff the prototype would drift from the measurement towards
    // half the rate.
    const double omega = prewarpedRatio(f, cutoff, sampleRate);
    // Damping falls from 2 at no resonance to 0.04 at full. It stays above 0, so the
    // state-variable types ring for longer but don't oscillate by themselves.
    const double k = 2.0 - 1.96 * r;
    switch (type)
    {
        case Filter1::kLp24:
        {
            // At r = 0 the feedback is 0 and the output factor 0.9; at r = 1 they are 4.1 and 1.3.
            // A linear four-pole ladder oscillates from a feedback of 4, so this formula is
            // compared with the filter at r = 0 and 0.5, well below that.
            const double feedback = 4.1 * r;
            return (0.9 + 0.4 * r) * std::abs(ladderResponse(feedback, 1.0 + 0.5 * feedback, omega));
        }
        case Filter1::kLp12:
            return std::abs(svfResponse(SvfOut::Low, k, omega));
        case Filter1::kBp12:
            return std::abs(svfResponse(SvfOut::Band, k, omega));
        case Filter1::kHp12:
            return std::abs(svfResponse(SvfOut::High, k, omega));
        case Filter1::kHp24:
            // The first stage alone follows the resonance. The second keeps a damping of √2, so
            // resonance doesn't count twice.
            return std::abs(svfResponse(SvfOut::High, k, omega) *
                            svfResponse(SvfOut::High, std::sqrt(2.0), omega));
        case Filter1::kNotch:
            return std::abs(svfResponse(SvfOut::Notch, k, omega));
        case Filter1::kPeak:
            return std::abs(svfResponse(SvfOut::Peak, k, omega, (1.0 + 4.0 * r) * k));
        default:
            return 0.0;
    }
}

double expectedFormantGain(int row, double sampleRate, double r, double f)
{
    // The table holds rows 0, 2 and 4 alone, so an even row halves to its index; an odd row would
    // silently take the one below.
    const auto& v = kVowelRows[(size_t)row / 2];
    const double k = 0.25 - 0.2 * r;
    // The bands are summed as complex values and the magnitude is taken last. Between two formants
    // their phases differ, so adding magnitudes would overstate the level.
    std::complex<double> sum = 0.0;
    for (const auto& [freq, weight] : {std::pair{v.f1, v.g1}, std::pair{v.f2, v.g2}, std::pair{v.f3, v.g3}})
        sum += weight * svfResponse(SvfOut::Band, k, prewarpedRatio(f, freq, sampleRate));
    return 2.2 * std::abs(sum);
}
} // namespace

struct ResponseCase
{
    const char* what;
    int type;
    float sampleRate;
    float cutoff;
    float reso;
    double freqRatio; // measuring frequency over the cutoff

    friend std::ostream& operator<<(std::ostream& os, const ResponseCase& c) { return os << c.what; }
};

class Filter1Response : public testing::TestWithParam<ResponseCase>
{
};

TEST_P(Filter1Response, MatchesTheAnalogPrototype)
{
    const auto c = GetParam();
    const double freq = c.cutoff * c.freqRatio;
    const double expected = expectedGain(c.type, c.sampleRate, c.cutoff, c.reso, freq);
    const double measured = measuredGain(c.type, c.sampleRate, c.cutoff, c.reso, freq);
    // 0.2 dB is about 2.3 per cent of amplitude. Comparing in decibels makes the tolerance
    // relative, so a case deep in the stop band is held as tightly as one in the passband.
    EXPECT_NEAR(toDb(measured), toDb(expected), 0.2) << c.what;
}

// The notch is measured at 1.2 times the cutoff because its response at the cutoff is 0, which has
// no finite decibel value; the depth there has its own test.
INSTANTIATE_TEST_SUITE_P(
    Types, Filter1Response,
    testing::Values(ResponseCase{"LP 12 passband", Filter1::kLp12, 48000, 1000, 0.0f, 0.1},
                    ResponseCase{"LP 12 one octave up", Filter1::kLp12, 48000, 1000, 0.0f, 2.0},
                    ResponseCase{"LP 12 two octaves up", Filter1::kLp12, 48000, 1000, 0.0f, 4.0},
                    ResponseCase{"LP 12 resonant", Filter1::kLp12, 48000, 1000, 0.8f, 1.0},
                    ResponseCase{"LP 24 passband", Filter1::kLp24, 48000, 1000, 0.0f, 0.1},
                    ResponseCase{"LP 24 one octave up", Filter1::kLp24, 48000, 1000, 0.0f, 2.0},
                    ResponseCase{"LP 24 two octaves up", Filter1::kLp24, 48000, 1000, 0.0f, 4.0},
                    ResponseCase{"LP 24 resonant, one octave up", Filter1::kLp24, 96000, 5000, 0.5f, 2.0},
                    ResponseCase{"LP 24 resonant, at cutoff", Filter1::kLp24, 96000, 5000, 0.5f, 1.0},
                    ResponseCase{"HP 12 one octave down", Filter1::kHp12, 48000, 1000, 0.0f, 0.5},
                    ResponseCase{"HP 12 two octaves down", Filter1::kHp12, 48000, 1000, 0.0f, 0.25},
                    ResponseCase{"HP 12 passband", Filter1::kHp12, 48000, 1000, 0.0f, 8.0},
                    ResponseCase{"HP 24 one octave down", Filter1::kHp24, 48000, 1000, 0.0f, 0.5},
                    ResponseCase{"HP 24 two octaves down", Filter1::kHp24, 48000, 1000, 0.3f, 0.25},
                    ResponseCase{"BP 12 centre", Filter1::kBp12, 48000, 1000, 0.0f, 1.0},
                    ResponseCase{"BP 12 centre, resonant", Filter1::kBp12, 48000, 2500, 0.9f, 1.0},
                    ResponseCase{"BP 12 skirt", Filter1::kBp12, 48000, 1000, 0.5f, 3.0},
                    ResponseCase{"NOTCH beside the notch", Filter1::kNotch, 48000, 1000, 0.5f, 1.2},
                    ResponseCase{"PEAK at cutoff", Filter1::kPeak, 48000, 1000, 0.0f, 1.0},
                    ResponseCase{"PEAK at cutoff, resonant", Filter1::kPeak, 48000, 1000, 1.0f, 1.0},
                    ResponseCase{"PEAK away from cutoff", Filter1::kPeak, 48000, 1000, 0.5f, 5.0}));

TEST(Filter1, SlopesAreTwelveAndTwentyFourDecibelsPerOctave)
{
    // Independent of the prototypes: a 12 dB filter loses at least 22 dB two
    // octaves out, a 24 dB one at least 45; high-passes mirror low-passes.
    constexpr float kRate = 48000.0f;
    EXPECT_LT(toDb(measuredGain(Filter1::kLp12, kRate, 1000, 0.0f, 4000)), -22.0);
    EXPECT_LT(toDb(measuredGain(Filter1::kLp24, kRate, 1000, 0.0f, 4000)), -45.0);
    EXPECT_LT(toDb(measuredGain(Filter1::kHp12, kRate, 1000, 0.0f, 250)), -22.0);
    EXPECT_LT(toDb(measuredGain(Filter1::kHp24, kRate, 1000, 0.0f, 250)), -45.0);
    EXPECT_GT(toDb(measuredGain(Filter1::kLp24, kRate, 1000, 0.0f, 100)), -1.5);
    EXPECT_GT(toDb(measuredGain(Filter1::kHp24, kRate, 1000, 0.0f, 10000)), -0.5);
}

TEST(Filter1, BandPassPeaksAtUnityOnItsCentre)
{
    for (const float reso : {0.0f, 0.5f, 1.0f})
    {
        const double centre = measuredGain(Filter1::kBp12, 48000, 1500, reso, 1500);
        EXPECT_NEAR(centre, 1.0, 0.01) << "reso " << reso;
        // A quarter above and the same ratio below must both be quieter, which shows that the
        // unity gain sits on a peak and not on a slope.
        EXPECT_LT(measuredGain(Filter1::kBp12, 48000, 1500, reso, 1500 * 1.25), centre);
        EXPECT_LT(measuredGain(Filter1::kBp12, 48000, 1500, reso, 1500 / 1.25), centre);
    }
}

TEST(Filter1, NotchIsDeepAtTheCutoff)
{
    for (const float reso : {0.0f, 0.5f, 0.9f})
        EXPECT_LT(toDb(measuredGain(Filter1::kNotch, 48000, 1000, reso, 1000)), -40.0) << "reso " << reso;
}

TEST(Filter1, PeakGainRisesWithResonance)
{
    // At the cutoff the band is at unity, so the bell adds (1 + 4·r)·k·(1/k).
    for (const float reso : {0.0f, 0.25f, 0.75f, 1.0f})
        EXPECT_NEAR(measuredGain(Filter1::kPeak, 48000, 2000, reso, 2000), 2.0 + 4.0 * reso, 0.02)
            << "reso " << reso;
}

TEST(Filter1, FormantBandsFollowTheVowelUnderTheCutoff)
{
    constexpr double kRate = 48000.0;
    for (const int row : {0, 2, 4})
    {
        const auto& v = kVowelRows[(size_t)row / 2];
        const double cutoff = formantCutoff(row, kRate);
        // The points are the three centres, the midpoint between the first two and 5 kHz, above
        // them all. For row 0 the midpoint is 975 Hz, where two bands overlap and the phase of
        // their sum counts.
        for (const float reso : {0.0f, 0.8f})
            for (const double f : {v.f1, v.f2, v.f3, 0.5 * (v.f1 + v.f2), 5000.0})
            {
                const double measured = measuredGain(Filter1::kFormant, (float)kRate, (float)cutoff, reso, f);
                EXPECT_NEAR(toDb(measured), toDb(expectedFormantGain(row, kRate, reso, f)), 0.2)
                    << "vowel row " << row << " reso " << reso << " at " << f << " Hz";
            }
    }
}

class Filter1EveryType : public testing::TestWithParam<int>
{
};

TEST_P(Filter1EveryType, CutoffIsClampedToSixteenHertzAndZeroPointFortySixOfTheRate)
{
    const int type = GetParam();
    constexpr float kRate = 48000.0f;
    const auto input = whiteNoise(4 * kBlock, 0.5f, 3);
    auto run = [&](float cutoff)
    {
        auto f = makeFilter(kRate);
        return render(f, type, cutoff, 0.5f, 0.3f, input);
    };
    const auto bottom = run(16.0f);
    // NaN has to end at the lower limit. It fails every ordered comparison, so the way the clamp's
    // comparisons are written decides where it goes, and a NaN let through would stay in the
    // filter's state.
    for (const float below : {15.9f, 1.0f, 0.0f, -200.0f, std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::infinity()})
        EXPECT_EQ(run(below), bottom) << "cutoff " << below;
    const auto top = run(0.46f * kRate);
    for (const float above : {22081.0f, 30000.0f, 1.0e9f, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(run(above), top) << "cutoff " << above;
    // Guards against a type that ignores its cutoff, for which the equalities above would hold
    // trivially.
    EXPECT_NE(run(1000.0f), top);
}

TEST_P(Filter1EveryType, TenSecondsOfRandomSettingsStayFinite)
{
    const int type = GetParam();
    constexpr float kRate = 48000.0f;
    auto f = makeFilter(kRate);
    Rng dice(1000u + (unsigned)type);
    std::vector<float> x(64);
    float cutoff = 1000.0f, reso = 0.5f, drive = 0.0f, level = 1.0f;
    float highest = 0.0f;
    for (int done = 0; done < 10 * (int)kRate;)
    {
        // Block lengths run from 1 to 64 and must not exceed x, which is sized once; uniform
        // therefore has to stay below 1.
        const int n = 1 + (int)(dice.uniform() * 64.0f);
        cutoff = 5.0f * std::pow(8000.0f, dice.uniform()); // 5 Hz to 40 kHz, past both ends
        reso = dice.uniform() < 0.3f ? 1.0f : dice.uniform();
        // The extremes are drawn on purpose: about 15 per cent of blocks have drive exactly 0 and
        // 15 per cent exactly 1, values a plain random draw would hardly hit. Resonance is pinned
        // to 1 in about 30 per cent.
        drive = dice.uniform() < 0.3f ? (dice.uniform() < 0.5f ? 0.0f : 1.0f) : dice.uniform();
        // The level changes in about one block in fifty, so loud stretches and silences last long
        // enough for feedback to build up or die away.
        if (dice.uniform() < 0.02f) level = dice.uniform() < 0.3f ? 0.0f : 4.0f * dice.uniform();
        for (int i = 0; i < n; ++i)
            x[(size_t)i] = level * dice.bipolar();
        f.process(type, cutoff, reso, drive, n, x.data());
        ASSERT_TRUE(allFinite(x.data(), n)) << "after " << done << " samples";
        highest = std::max(highest, peak(x.data(), n));
        done += n;
    }
    EXPECT_LT(highest, 1000.0f);
}

TEST_P(Filter1EveryType, ProcessDoesNotAllocate)
{
    const int type = GetParam();
    auto f = makeFilter(96000.0f);
    // Filter and noise are made before the counter starts. The cutoff then climbs from 200 to 5150
    // Hz, a new value in every block, so the ramped path is covered and not just the steady case.
    auto x = whiteNoise(kBlock, 0.5f, 9);
    AllocationCounter allocations;
    for (int i = 0; i < 100; ++i)
        f.process(type, 200.0f + 50.0f * (float)i, 0.7f, 0.4f, kBlock, x.data());
    EXPECT_EQ(allocations.count(), 0);
}

TEST_P(Filter1EveryType, ResetForgetsEverything)
{
    const int type = GetParam();
    const auto input = whiteNoise(512, 0.8f, 5);
    auto fresh = makeFilter(48000.0f);
    const auto expected = render(fresh, type, 700.0f, 0.9f, 0.5f, input);

    auto used = makeFilter(48000.0f);
    // Loud noise at full resonance and another cutoff fills the state and moves the ramp's
    // starting point. If reset kept the old cutoff, the first block would ramp down from 3000 Hz
    // and the exact comparison would fail.
    render(used, type, 3000.0f, 1.0f, 1.0f, whiteNoise(4096, 2.0f, 6));
    used.reset();
    EXPECT_EQ(render(used, type, 700.0f, 0.9f, 0.5f, input), expected);
}

TEST_P(Filter1EveryType, StereoIsExactlyTwoChannelsAlone)
{
    // The voice runs both channels through processStereo; it must sound
    // exactly as each channel through process(), whether the two cutoffs
    // move together, apart, or one holds while the other sweeps.
    const int type = GetParam();
    auto monoL = makeFilter(96000.0f), monoR = makeFilter(96000.0f);
    auto pairL = makeFilter(96000.0f), pairR = makeFilter(96000.0f);
    auto left = whiteNoise(64 * kBlock, 0.7f, 21), right = whiteNoise(64 * kBlock, 0.7f, 22);
    auto pairedLeft = left, pairedRight = right;
    Rng dice(77u + (unsigned)type);
    for (int start = 0; start < (int)left.size(); start += kBlock)
    {
        const float cutoffL = 30.0f * std::pow(1000.0f, dice.uniform());
        // Random cutoffs spread from 30 Hz to 30 kHz in equal ratios, but the right one is 2000 Hz
        // in about 30 per cent of blocks. Two such blocks in a row give a steady channel beside a
        // sweeping one.
        const float cutoffR = dice.uniform() < 0.3f ? 2000.0f : 30.0f * std::pow(1000.0f, dice.uniform());
        const float reso = dice.uniform(), drive = dice.uniform() < 0.5f ? 0.0f : dice.uniform();
        // A single block in the middle runs the ladder. For the other types both the switch in and
        // the switch back restart state, so the pair must do it on the same sample as the single
        // channels.
        const int t = start == 32 * kBlock ? Filter1::kLp24 : type; // one switch into the ladder and back
        monoL.process(t, cutoffL, reso, drive, kBlock, left.data() + start);
        monoR.process(t, cutoffR, reso, drive, kBlock, right.data() + start);
        Filter1::processStereo(pairL, pairR, t, cutoffL, cutoffR, reso, drive, kBlock,
                               pairedLeft.data() + start, pairedRight.data() + start);
    }
    EXPECT_EQ(pairedLeft, left);
    EXPECT_EQ(pairedRight, right);
}

// The engine runs the first filters of all its voices together: ladders and
// state-variable types several channels to a vector, the rest each alone.
// Each channel must sound exactly as it does alone through process(): many
// channels (full vectors and part-filled ones whichever the width, more than
// one window of jobs), each with its own type, cutoff, resonance and drive
// (none, fading in, whole), steady or sweeping, in steps longer than the
// lanes' stretch of samples.
TEST(Filter1, ChannelsInVectorLanesAreExactlyEachChannelAlone)
{
    struct Mix
    {
        const char* name;
        int channels;
        std::vector<int> types; // channel c takes types[c % size]
    };
    // Eleven ladders fill two vectors of four with three left over, or one of eight with three
    // left over, so both full and partial groups occur whichever width is chosen.
    const Mix mixes[] = {{"ladders", 11, {Filter1::kLp24}},
                         {"state-variable types",
                          19,
                          {Filter1::kLp12, Filter1::kLp12, Filter1::kHp24, Filter1::kHp12, Filter1::kBp12,
                           Filter1::kNotch, Filter1::kPeak}},
                         {"every type",
                          23,
                          {Filter1::kLp12, Filter1::kLp24, Filter1::kFormant, Filter1::kHp24,
                           Filter1::kCombPlus, Filter1::kLp24, Filter1::kBp12, Filter1::kCombMinus,
                           Filter1::kHp12, Filter1::kNotch, Filter1::kPeak}}};
    constexpr int kStep = 80, kSteps = 30;
    for (const auto& mix : mixes)
    {
        SCOPED_TRACE(mix.name);
        std::vector<Filter1> alone, together;
        std::vector<std::vector<float>> aloneOut, togetherOut;
        for (int c = 0; c < mix.channels; ++c)
        {
            alone.push_back(makeFilter(96000.0f));
            together.push_back(makeFilter(96000.0f));
            aloneOut.push_back(whiteNoise(kSteps * kStep, 0.8f, 100u + (unsigned)c));
            togetherOut.push_back(aloneOut.back());
        }
        Rng dice(5u);
        for (int start = 0; start < kSteps * kStep; start += kStep)
        {
            // Pointers into together stay valid because the vector isn't resized after this point.
            // The job list is rebuilt for every step, since each job carries a pointer to its
            // channel's next samples.
            std::vector<Filter1::Job> jobs;
            for (int c = 0; c < mix.channels; ++c)
            {
                const int type = mix.types[(size_t)c % mix.types.size()];
                // Held channels draw a random cutoff in the first step, ramp to 1500 Hz in the
                // second and are steady from the third on.
                const bool holds = c % 3 == 0 && start > 0; // some lanes steady while the others sweep
                const float cutoff = holds ? 1500.0f : 30.0f * std::pow(1000.0f, dice.uniform());
                const float reso = c == 4 ? 1.0f : dice.uniform();
                const float drive = c % 3 == 0 ? 0.0f : c % 3 == 1 ? 0.02f : dice.uniform();
                alone[(size_t)c].process(type, cutoff, reso, drive, kStep,
                                         aloneOut[(size_t)c].data() + start);
                jobs.push_back(
                    {&together[(size_t)c], type, cutoff, reso, drive, togetherOut[(size_t)c].data() + start});
            }
            Filter1::processMany(jobs.data(), (int)jobs.size(), kStep);
        }
        for (int c = 0; c < mix.channels; ++c)
            EXPECT_EQ(togetherOut[(size_t)c], aloneOut[(size_t)c]) << "channel " << c;
    }
}

// Both vector widths against the plain loop, lane by lane, whichever width
// this processor would choose: a group of random settings and states, with
// a steady and a sweeping cutoff, a run that ends inside a vector, a group
// short of its lanes (whose missing channels are never touched), and one
// lane given a NaN.
TEST(Filter1, BothLaneWidthsAreThePlainLadderLaneByLane)
{
    namespace ladder = pl::dsp::ladder;
    // 37 is 9 · 4 + 1 and 4 · 8 + 5, so neither width divides the run. Samples 0 to 63 lie before
    // it and must come out untouched.
    constexpr int kFrom = 64, kLength = 37;
    using Channels = std::vector<std::vector<float>>;
    Rng dice(9u);
    for (const bool ramping : {false, true})
    {
        ladder::Group group;
        group.ramping = ramping;
        Channels input(ladder::kMaxLanes, std::vector<float>(kFrom + kLength));
        for (int lane = 0; lane < ladder::kMaxLanes; ++lane)
        {
            float c[5];
            ladder::LadderSettings<float>::of(dice.uniform(), dice.uniform(), c);
            for (int i = 0; i < 5; ++i)
                group.settings[i][lane] = c[i];
            group.startG[lane] = 0.01f + 2.0f * dice.uniform();
            group.stepG[lane] = ramping ? 0.01f * dice.bipolar() : 0.0f;
            // Four random filter states; the last two entries start at 0 because the plain loop
            // below is given four values alone.
            for (int i = 0; i < 6; ++i)
                group.loop[i][lane] = i < 4 ? 0.3f * dice.bipolar() : 0.0f;
            for (auto& x : input[(size_t)lane])
                x = dice.bipolar();
        }
        // A broken sample saturates in the plain form as in the lanes.
        input[3][kFrom + 5] = std::numeric_limits<float>::quiet_NaN();

        Channels plain = input;
        for (int lane = 0; lane < ladder::kMaxLanes; ++lane)
        {
            const ladder::LadderSettings<float> c{group.settings[0][lane], group.settings[1][lane],
                                                  group.settings[2][lane], group.settings[3][lane],
                                                  group.settings[4][lane]};
            ladder::LadderLoop<float> loop{group.loop[0][lane], group.loop[1][lane], group.loop[2][lane],
                                           group.loop[3][lane]};
            for (int i = kFrom; i < kFrom + kLength; ++i)
            {
                // The ramp is counted from the start of the buffer and not from kFrom: the first
                // sample run, i = 64, uses startG + 65 · stepG. A runner that restarted its ramp
                // at kFrom would fail here.
                const float g = group.startG[lane] + group.stepG[lane] * (float)(i + 1);
                const auto co = ladder::LadderCoefficients<float>::at(ramping ? g : group.startG[lane], c.k);
                plain[(size_t)lane][(size_t)i] = loop.step(c, co, plain[(size_t)lane][(size_t)i]);
            }
        }

        using Runner = void (*)(ladder::Group&, float* const*, int, int, int) noexcept;
        const auto check = [&](const char* name, Runner runner, int lanes, int used)
        {
            auto lanesGroup = group;
            Channels out = input;
            // Unused lanes keep a null pointer, so a runner must look at used before it reads or
            // writes a channel.
            float* pointers[ladder::kMaxLanes] = {};
            for (int lane = 0; lane < used; ++lane)
                pointers[lane] = out[(size_t)lane].data();
            runner(lanesGroup, pointers, used, kFrom, kLength);
            for (int lane = 0; lane < lanes; ++lane)
            {
                // Used lanes must match the scalar result over the whole buffer, including the
                // samples before the run; lanes beyond used must still hold their input.
                const auto& expected = lane < used ? plain[(size_t)lane] : input[(size_t)lane];
                for (int i = 0; i < kFrom + kLength; ++i)
                {
                    const float a = out[(size_t)lane][(size_t)i], b = expected[(size_t)i];
                    ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b)))
                        << name << ", " << used << " used, lane " << lane << ", sample " << i;
                }
            }
        };
        check("four lanes", ladder::runFourLanes, 4, 4);
        check("four lanes", ladder::runFourLanes, 4, 3);
        // Without AVX2 the eight-lane code can't run on this processor. continue, not return, lets
        // the ramping pass still check the four-lane form.
        if (!pl::dsp::cpuHasAvx2()) continue;
        check("eight lanes", ladder::runEightLanes, 8, 8);
        check("eight lanes", ladder::runEightLanes, 8, 6);
    }
}

// Drive modulated through zero must not step the level: the drive stage's
// small-signal gain (about 1.6) fades in from the dry signal as drive rises
// from 0, for every type with the stage in front (the ladder's drive is
// continuous by its own formula).
TEST_P(Filter1EveryType, DriveThroughZeroChangesTheLevelSmoothly)
{
    const int type = GetParam();
    constexpr float sampleRate = 48000.0f;
    const auto input = sine(220.0, sampleRate, 9600, 0.05);
    auto levelAt = [&](float drive)
    {
        auto f = makeFilter(sampleRate);
        const auto out = render(f, type, 2000.0f, 0.2f, drive, input);
        // The first 4800 samples let the filter settle. The 4800 measured hold exactly 22 periods
        // of 220 Hz, so the level doesn't depend on where a cycle is cut.
        return rms(out.data() + 4800, 4800);
    };
    double previous = levelAt(0.0f);
    ASSERT_GT(previous, 0.0) << "type " << type;
    // About 120 steps of 0.0005, each allowed to change the level by 3 per cent at most; a stage
    // switched in whole at the first step would jump by about 60 per cent.
    for (float drive = 0.0005f; drive <= 0.06f; drive += 0.0005f)
    {
        const double level = levelAt(drive);
        EXPECT_NEAR(level / previous, 1.0, 0.03) << "type " << type << " at drive " << drive;
        previous = level;
    }
}

// The range excludes kNumTypes and relies on the types being numbered from 0 without gaps; a type
// added before kNumTypes is tested automatically.
INSTANTIATE_TEST_SUITE_P(AllTypes, Filter1EveryType, testing::Range(0, (int)Filter1::kNumTypes));

TEST(Filter1, SwitchingTypeStartsTheNewTypeFromSilence)
{
    auto f = makeFilter(48000.0f);
    // Full resonance at 300 Hz leaves a long ring in the state-variable filter, which would be
    // heard in the later silent render if the switch kept it.
    render(f, Filter1::kLp12, 300.0f, 1.0f, 0.0f, whiteNoise(4800, 1.0f, 2));
    render(f, Filter1::kLp24, 300.0f, 0.2f, 0.0f, std::vector<float>(4800, 0.0f));
    // Back on the state-variable type: nothing left from before rings out.
    const auto after = render(f, Filter1::kLp12, 300.0f, 1.0f, 0.0f, std::vector<float>(480, 0.0f));
    EXPECT_EQ(peak(after), 0.0f);
}

struct RampCase
{
    int type;
    float from, to;

    friend std::ostream& operator<<(std::ostream& os, const RampCase& c)
    {
        return os << "type " << c.type << " from " << c.from << " Hz to " << c.to << " Hz";
    }
};

class Filter1Ramp : public testing::TestWithParam<RampCase>
{
};

TEST_P(Filter1Ramp, CutoffJumpRampsGLinearlyAcrossTheBlock)
{
    // A block that jumps the cutoff must equal single-sample blocks whose
    // cutoffs step g in equal increments, and not an immediate step.
    const auto c = GetParam();
    constexpr float kRate = 48000.0f;
    const auto input = whiteNoise(2 * kBlock, 0.5f, 11);
    // g is the filter's coefficient tan(π · f / rate), and cutoffFor is its inverse. Equal steps
    // of g aren't equal steps in Hz: halfway from 200 to 8000 Hz, g is about 0.295, which is near
    // 4386 Hz and not 4100.
    auto gain = [&](double hz) { return std::tan(std::numbers::pi * hz / kRate); };
    auto cutoffFor = [&](double g) { return (float)(std::atan(g) * kRate / std::numbers::pi); };

    auto blockwise = makeFilter(kRate);
    auto ramped = input;
    // The first block starts and holds at the from cutoff, so the second ramps from a known value.
    // All three filters run it in the same way and enter the second block in equal states.
    blockwise.process(c.type, c.from, 0.6f, 0.0f, kBlock, ramped.data());
    blockwise.process(c.type, c.to, 0.6f, 0.0f, kBlock, ramped.data() + kBlock);

    auto bySample = makeFilter(kRate);
    auto stepped = input;
    auto reference = input;
    bySample.process(c.type, c.from, 0.6f, 0.0f, kBlock, reference.data());
    auto step = makeFilter(kRate);
    step.process(c.type, c.from, 0.6f, 0.0f, kBlock, stepped.data());
    const double g0 = gain(c.from), g1 = gain(c.to);
    for (int i = 0; i < kBlock; ++i)
    {
        // i + 1 makes the last sample land on the target and the first one already move by 1/32 of
        // the way.
        const float hz = cutoffFor(g0 + (g1 - g0) * (i + 1) / kBlock);
        bySample.process(c.type, hz, 0.6f, 0.0f, 1, reference.data() + kBlock + i);
        // A one-sample block reaches its target at once, so this filter shows what an unramped
        // jump sounds like.
        step.process(c.type, c.to, 0.6f, 0.0f, 1, stepped.data() + kBlock + i);
    }

    double rampError = 0.0, stepDifference = 0.0;
    for (int i = kBlock; i < 2 * kBlock; ++i)
    {
        rampError = std::max(rampError, (double)std::abs(ramped[(size_t)i] - reference[(size_t)i]));
        stepDifference = std::max(stepDifference, (double)std::abs(ramped[(size_t)i] - stepped[(size_t)i]));
    }
    EXPECT_LT(rampError, 2.0e-5);
    // A ramp that matched while the step matched as well would prove nothing, so the step has to
    // differ by over a hundred times the ramp's error plus a fixed margin.
    EXPECT_GT(stepDifference, 100.0 * rampError + 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P(UpAndDown, Filter1Ramp,
                         testing::Values(RampCase{Filter1::kLp12, 200.0f, 8000.0f},
                                         RampCase{Filter1::kLp24, 200.0f, 8000.0f},
                                         RampCase{Filter1::kLp24, 12000.0f, 300.0f},
                                         RampCase{Filter1::kHp24, 5000.0f, 400.0f},
                                         RampCase{Filter1::kPeak, 300.0f, 3000.0f}));

TEST(Filter1, CombDelayRampsLinearlyAcrossTheBlock)
{
    constexpr float kRate = 48000.0f;
    const auto input = whiteNoise(2 * kBlock, 0.5f, 12);
    auto blockwise = makeFilter(kRate);
    auto ramped = input;
    blockwise.process(Filter1::kCombPlus, 400.0f, 0.7f, 0.0f, kBlock, ramped.data());
    blockwise.process(Filter1::kCombPlus, 900.0f, 0.7f, 0.0f, kBlock, ramped.data() + kBlock);

    auto bySample = makeFilter(kRate);
    auto reference = input;
    bySample.process(Filter1::kCombPlus, 400.0f, 0.7f, 0.0f, kBlock, reference.data());
    // The comb ramps its delay in samples, rate / cutoff, not g. From 400 to 900 Hz the delay goes
    // from 120 to about 53.3 samples; halfway it is 86.7, or about 554 Hz.
    const double d0 = kRate / 400.0, d1 = kRate / 900.0;
    for (int i = 0; i < kBlock; ++i)
        bySample.process(Filter1::kCombPlus, (float)(kRate / (d0 + (d1 - d0) * (i + 1) / kBlock)), 0.7f, 0.0f,
                         1, reference.data() + kBlock + i);
    for (int i = kBlock; i < 2 * kBlock; ++i)
        EXPECT_NEAR(ramped[(size_t)i], reference[(size_t)i], 1.0e-4) << "sample " << i;
}

struct OscillationCase
{
    float cutoff;
    float drive;

    friend std::ostream& operator<<(std::ostream& os, const OscillationCase& c)
    {
        return os << c.cutoff << " Hz, drive " << c.drive;
    }
};

class Filter1SelfOscillation : public testing::TestWithParam<OscillationCase>
{
};

TEST_P(Filter1SelfOscillation, LadderAtFullResonanceSingsAtTheCutoffAndStaysBounded)
{
    const auto c = GetParam();
    constexpr float kRate = 48000.0f;
    auto f = makeFilter(kRate);
    // Three seconds: the first for the oscillation to grow from the click, the other two compared
    // with each other for a steady level.
    std::vector<float> x((size_t)(3 * kRate), 0.0f);
    x[0] = 0.01f; // a click to start it
    x = render(f, Filter1::kLp24, c.cutoff, 1.0f, c.drive, x);

    const int tail = (int)kRate;
    const float* last = x.data() + x.size() - (size_t)tail;
    const double level = rms(last, tail);
    EXPECT_GT(level, 0.005) << "keeps oscillating with no input";
    EXPECT_NEAR(level / rms(last - tail, tail), 1.0, 0.02) << "at a steady level";
    EXPECT_NEAR(zeroCrossingFrequency(last, tail, kRate), c.cutoff, 0.05 * c.cutoff);
    // The saturator holds the loop's input within ±1/(1 + 7·drive²); four
    // low-passes below a quarter of the rate never overshoot it, and the
    // output gain at full resonance is 1.3.
    EXPECT_LE(peak(x), 1.3f / (1.0f + 7.0f * c.drive * c.drive) + 1.0e-4f);
    EXPECT_TRUE(allFinite(x.data(), (int)x.size()));
}

TEST(Filter1, LadderBelowFullResonanceRingsOut)
{
    // Feedback 4.1 × 0.9 is under the four-pole ladder's limit of 4.
    auto f = makeFilter(48000.0f);
    std::vector<float> x(48000, 0.0f);
    x[0] = 0.01f;
    x = render(f, Filter1::kLp24, 1000.0f, 0.9f, 0.0f, x);
    EXPECT_LT(rms(x.data() + 24000, 24000), 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P(Cutoffs, Filter1SelfOscillation,
                         testing::Values(OscillationCase{200.0f, 0.0f}, OscillationCase{1000.0f, 0.0f},
                                         OscillationCase{5000.0f, 0.0f}, OscillationCase{1000.0f, 1.0f},
                                         OscillationCase{8000.0f, 0.5f}));

class Filter1CombBound : public testing::TestWithParam<int>
{
};

TEST_P(Filter1CombBound, FullFeedbackKeepsTheLineWithinOne)
{
    // With drive off, output = N·(x + fb·line): the line's content is
    // recoverable from every sample, loud input or none.
    const int type = GetParam();
    constexpr float kRate = 48000.0f;
    // At full resonance the loop feedback is ±0.98 and the output is scaled by 1 − 0.45 · 0.98 =
    // 0.559. Dividing by that gain, taking off the input and dividing by fb gives back the line.
    const float fb = (type == Filter1::kCombPlus ? 1.0f : -1.0f) * 0.98f;
    const float gain = 1.0f - 0.45f * 0.98f;
    for (const float cutoff : {40.0f, 500.0f, 6000.0f})
    {
        auto f = makeFilter(kRate);
        // Noise at 5 is far above the line's limit of 1, so the saturation in the loop has to do
        // the limiting.
        auto input = whiteNoise((int)kRate, 5.0f, 21);
        input.resize(input.size() * 2, 0.0f); // then a second of silence to ring out
        const auto out = render(f, type, cutoff, 1.0f, 0.0f, input);
        float largestLine = 0.0f;
        for (size_t i = 0; i < out.size(); ++i)
            largestLine = std::max(largestLine, std::abs((out[i] / gain - input[i]) / fb));
        EXPECT_LT(largestLine, 1.0f + 1.0e-4f) << "cutoff " << cutoff;
        // The lower limit shows that the loop was driven close to its bound; a quiet line would
        // pass the upper check without testing it.
        EXPECT_GT(largestLine, 0.9f) << "cutoff " << cutoff;
    }
}

TEST_P(Filter1CombBound, EchoesArriveOncePerPeriodWithTheFeedbackSign)
{
    const int type = GetParam();
    constexpr float kRate = 48000.0f;
    // A whole-sample delay puts the cutoff at 480 Hz and each echo on a single sample, so the
    // samples between must be exactly 0. With 501 samples, the echoes at 100 to 500 fit.
    constexpr int kPeriod = 100;
    auto f = makeFilter(kRate);
    std::vector<float> x(5 * kPeriod + 1, 0.0f);
    x[0] = 0.5f;
    const auto out = render(f, type, kRate / kPeriod, 0.5f, 0.0f, x);
    for (size_t i = 1; i < out.size(); ++i)
    {
        if (i % kPeriod != 0)
            ASSERT_EQ(out[i], 0.0f) << "sample " << i;
        else
        {
            // With negative feedback the sign flips once per trip: the echo at 100 is negative,
            // the one at 200 positive. Positive feedback keeps the sign throughout.
            const float expectedSign =
                type == Filter1::kCombPlus ? 1.0f : ((i / kPeriod) % 2 == 1 ? -1.0f : 1.0f);
            EXPECT_GT(out[i] * expectedSign, 0.0f) << "echo at " << i;
            EXPECT_LT(std::abs(out[i]), std::abs(out[i - kPeriod])) << "echoes decay";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlusAndMinus, Filter1CombBound,
                         testing::Values(Filter1::kCombPlus, Filter1::kCombMinus));

class Filter1Drive : public testing::TestWithParam<int>
{
};

// A drive just above zero only begins to fade the stage in: its output
// stays within a few per cent of the undriven one, where the whole stage
// would change it by tens of per cent.
TEST_P(Filter1Drive, ATinyDriveBarelyChangesTheInput)
{
    const int type = GetParam();
    const auto input = whiteNoise(2048, 3.0f, 4);
    auto clean = makeFilter(48000.0f);
    auto barely = makeFilter(48000.0f);
    auto driven = makeFilter(48000.0f);
    const auto a = render(clean, type, 900.0f, 0.4f, 0.0f, input);
    const auto b = render(barely, type, 900.0f, 0.4f, 0.0009f, input);
    std::vector<float> difference(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        difference[i] = b[i] - a[i];
    EXPECT_LT(rms(difference), 0.03 * rms(a));
    // A drive of 0.01 must alter the output, or a stage that does nothing at all would satisfy the
    // check above.
    EXPECT_NE(render(driven, type, 900.0f, 0.4f, 0.01f, input), a);
}

INSTANTIATE_TEST_SUITE_P(DrivenTypes, Filter1Drive,
                         testing::Values(Filter1::kLp12, Filter1::kBp12, Filter1::kHp12, Filter1::kHp24,
                                         Filter1::kNotch, Filter1::kPeak, Filter1::kFormant,
                                         Filter1::kCombPlus, Filter1::kCombMinus));

TEST(Filter1, DriveCompressesLoudInputWhileTheLadderAlwaysSaturates)
{
    constexpr float kRate = 48000.0f;
    // With a 200 Hz sine, a 5 kHz cutoff and no resonance, the filter itself passes the signal
    // almost unchanged, so differences in gain come from saturation.
    auto gainAt = [&](int type, float drive, double amplitude)
    {
        auto f = makeFilter(kRate);
        SineGainOptions options;
        options.amplitude = amplitude;
        return sineGain([&](float* x, int n) { f.process(type, 5000.0f, 0.0f, drive, n, x); }, 200.0, kRate,
                        options);
    };
    // Undriven state-variable types are linear at any level...
    EXPECT_NEAR(gainAt(Filter1::kLp12, 0.0f, 8.0), gainAt(Filter1::kLp12, 0.0f, 0.01), 1.0e-3);
    // ...driven ones squash loud input...
    EXPECT_LT(gainAt(Filter1::kLp12, 1.0f, 8.0), 0.3 * gainAt(Filter1::kLp12, 1.0f, 0.01));
    // ...and the ladder saturates inside its loop even at drive 0.
    EXPECT_NEAR(gainAt(Filter1::kLp24, 0.0f, 0.01), 0.9, 0.01);
    // The input of 8 meets a saturator whose output is bounded, so a gain under 0.25 means that
    // less than 2 comes out.
    EXPECT_LT(gainAt(Filter1::kLp24, 0.0f, 8.0), 0.25);
}

TEST(Filter1, CombBufferCoversTheLowestCutoffBeforeTheClamp)
{
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        const int size = Filter1::combSizeFor(rate);
        EXPECT_EQ(size & (size - 1), 0) << "a power of two";
        // At 48 kHz the bound is about 2675 samples, which gives 4096; half of that, 2048, would
        // be too short.
        EXPECT_GE((float)size, rate / 18.0f + 8.0f);
        EXPECT_LT((float)size / 2.0f, rate / 18.0f + 8.0f) << "the smallest such";
    }
}

TEST(Filter1, UnpreparedCombLeavesTheSignalAlone)
{
    // prepare is left out on purpose: a comb that hasn't been given a sample rate must pass its
    // input through bit for bit, even at full resonance.
    Filter1 f;
    auto x = whiteNoise(64, 0.5f, 1);
    const auto before = x;
    f.process(Filter1::kCombPlus, 500.0f, 1.0f, 0.0f, 64, x.data());
    EXPECT_EQ(x, before);
}
