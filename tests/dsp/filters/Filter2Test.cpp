// Filter 2 measured through its real process(): the five responses against
// the analog prototype, separate or shared buffers, the cutoff clamp and
// ramp, and robustness under random settings.

#include "dsp/filters/FilterTheory.h"
#include "dsp/filters/CutoffRamp.h"
#include "dsp/filters/Filter2.h"
#include "dsp/core/Rng.h"
#include "support/AllocationCounter.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using pl::dsp::Filter2;
using pl::dsp::Rng;
using namespace pl::test;

namespace
{
// The cutoff ramp runs once per process() call, so this length also sets how fast a cutoff change
// is spread out in these tests.
constexpr int kBlock = 32;
constexpr float kRate = 48000.0f;

// Each call starts from a freshly prepared filter, so two renders differ only through their
// arguments and can be compared exactly. The input goes through in blocks of 32 and the last one
// may be shorter: 70 samples would run as 32, 32 and 6.
std::vector<float> render(int type, float cutoff, float reso, const std::vector<float>& in)
{
    Filter2 f;
    f.prepare(kRate);
    std::vector<float> out(in.size());
    for (int start = 0; start < (int)in.size(); start += kBlock)
        f.process(type, cutoff, reso, std::min(kBlock, (int)in.size() - start), in.data() + start,
                  out.data() + start);
    return out;
}

SvfOut responseOf(int type)
{
    // Indexed directly by the filter's type number, so the order must follow Filter2's numbering,
    // and a type outside 0 to 4 would read past the end.
    constexpr SvfOut kOut[] = {SvfOut::Low, SvfOut::Band, SvfOut::High, SvfOut::Notch, SvfOut::Peak};
    return kOut[type];
}
} // namespace

struct Response2Case
{
    int type;
    float cutoff;
    float reso;
    double freqRatio;

    friend std::ostream& operator<<(std::ostream& os, const Response2Case& c)
    {
        return os << "type " << c.type << " at " << c.cutoff << " Hz, reso " << c.reso << ", measured at "
                  << c.freqRatio << " x cutoff";
    }
};

class Filter2Response : public testing::TestWithParam<Response2Case>
{
};

TEST_P(Filter2Response, MatchesTheAnalogPrototype)
{
    const auto c = GetParam();
    const double freq = c.cutoff * c.freqRatio;
    // The damping falls linearly with resonance: 2.0 at reso 0, 1.03 at 0.5 and 0.06 at 1, so it
    // stays positive at full resonance. The last argument of svfResponse below is built from the
    // same k, giving 2.0, 3.09 and 0.3 for those settings.
    const double k = 2.0 - 1.94 * c.reso;
    const double expected = std::abs(
        svfResponse(responseOf(c.type), k, prewarpedRatio(freq, c.cutoff, kRate), (1.0 + 4.0 * c.reso) * k));
    Filter2 f;
    f.prepare(kRate);
    const double measured =
        sineGain([&](float* x, int n) { f.process(c.type, c.cutoff, c.reso, n, x, x); }, freq, kRate);
    // At the centre of a notch the ideal gain goes towards zero, where a difference in decibels
    // means nothing, so only a depth of 40 dB is required. The notch case at 1.3 times the cutoff
    // is off centre and gets the normal 0.2 dB check.
    if (toDb(expected) < -60.0)
        EXPECT_LT(toDb(measured), -40.0) << "notch depth";
    else
        EXPECT_NEAR(toDb(measured), toDb(expected), 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Types, Filter2Response,
    testing::Values(
        Response2Case{Filter2::kLp12, 1000, 0.0f, 2.0}, Response2Case{Filter2::kLp12, 1000, 0.0f, 4.0},
        Response2Case{Filter2::kLp12, 1000, 1.0f, 1.0}, Response2Case{Filter2::kHp12, 1000, 0.0f, 0.5},
        Response2Case{Filter2::kHp12, 1000, 0.0f, 0.25}, Response2Case{Filter2::kBp12, 2000, 0.0f, 1.0},
        Response2Case{Filter2::kBp12, 2000, 1.0f, 1.0}, Response2Case{Filter2::kBp12, 2000, 0.5f, 0.5},
        Response2Case{Filter2::kNotch, 1500, 0.0f, 1.0}, Response2Case{Filter2::kNotch, 1500, 0.7f, 1.0},
        Response2Case{Filter2::kNotch, 1500, 0.7f, 1.3}, Response2Case{Filter2::kPeak, 800, 0.0f, 1.0},
        Response2Case{Filter2::kPeak, 800, 1.0f, 1.0}, Response2Case{Filter2::kPeak, 800, 0.5f, 0.3}));

class Filter2EveryType : public testing::TestWithParam<int>
{
};

TEST_P(Filter2EveryType, SeparateAndSharedBuffersAgree)
{
    const int type = GetParam();
    const auto input = whiteNoise(1024, 0.7f, 8);
    const auto separate = render(type, 1200.0f, 0.6f, input);
    Filter2 f;
    f.prepare(kRate);
    auto shared = input;
    // 1024 is a whole number of blocks, so a fixed kBlock never runs past the end here. Output
    // overwrites input as it goes, so an input sample read after its slot was written would break
    // the equality.
    for (int start = 0; start < (int)shared.size(); start += kBlock)
        f.process(type, 1200.0f, 0.6f, kBlock, shared.data() + start, shared.data() + start);
    EXPECT_EQ(shared, separate);
}

TEST_P(Filter2EveryType, CutoffIsClamped)
{
    const int type = GetParam();
    const auto input = whiteNoise(4 * kBlock, 0.5f, 3);
    const auto bottom = render(type, 16.0f, 0.5f, input);
    // NaN fails every ordered comparison, so the clamp has to be written so that it lands on the
    // lower bound and does not pass NaN into the filter state.
    for (const float below : {1.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(render(type, below, 0.5f, input), bottom);
    // At 48 kHz the upper bound is 22080 Hz; 25000 Hz lies beyond even half the sample rate.
    const auto top = render(type, 0.46f * kRate, 0.5f, input);
    for (const float above : {25000.0f, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(render(type, above, 0.5f, input), top);
}

TEST_P(Filter2EveryType, TenSecondsOfRandomSettingsStayFinite)
{
    const int type = GetParam();
    Filter2 f;
    f.prepare(kRate);
    // A fixed seed per type makes a failure repeatable while giving each response its own
    // sequence.
    Rng dice(500u + (unsigned)type);
    std::vector<float> x(64);
    for (int done = 0; done < 10 * (int)kRate;)
    {
        // Block lengths run from 1 to 64, the size of x; this relies on uniform() staying below 1.
        const int n = 1 + (int)(dice.uniform() * 64.0f);
        // Spreads cutoffs evenly by ratio from 5 Hz towards 40 kHz, past both clamp limits; a draw
        // of 0.5 gives about 447 Hz.
        const float cutoff = 5.0f * std::pow(8000.0f, dice.uniform());
        // Full resonance, where damping is least, is forced in about three draws out of ten.
        const float reso = dice.uniform() < 0.3f ? 1.0f : dice.uniform();
        for (int i = 0; i < n; ++i)
            x[(size_t)i] = 4.0f * dice.bipolar();
        f.process(type, cutoff, reso, n, x.data(), x.data());
        ASSERT_TRUE(allFinite(x.data(), n)) << "after " << done << " samples";
        // Catches a filter that is running away long before its values overflow to infinity.
        ASSERT_LT(peak(x.data(), n), 1000.0f);
        done += n;
    }
}

TEST_P(Filter2EveryType, ProcessDoesNotAllocate)
{
    const int type = GetParam();
    Filter2 f;
    f.prepare(96000.0f);
    auto x = whiteNoise(kBlock, 0.5f, 9);
    // Constructed after prepare() and the noise buffer, so their allocations stay out of the
    // count.
    AllocationCounter allocations;
    // The cutoff moves by 80 Hz per block, so the ramping path is covered as well as the steady
    // one.
    for (int i = 0; i < 100; ++i)
        f.process(type, 100.0f + 80.0f * (float)i, 0.5f, kBlock, x.data(), x.data());
    EXPECT_EQ(allocations.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, Filter2EveryType, testing::Range(0, (int)Filter2::kNumTypes));

// Both filters prewarp their cutoff through the ramp's own tangent: it must
// stay within 1e-6 of the true one over the whole range of cutoffs, up to
// 0.46 of the sample rate where the tangent climbs steepest.
TEST(CutoffRamp, TangentIsTheTrueOneOverTheCutoffRange)
{
    const double top = pl::dsp::CutoffRamp::kMaxRatio * std::numbers::pi;
    double worst = 0.0;
    // Starts at 1 because the relative error below divides by the tangent, which is zero at zero.
    for (int i = 1; i <= 100000; ++i)
    {
        const float x = (float)(top * i / 100000.0);
        // Taken from the already rounded float, so the error measured is the approximation's own
        // and not that of rounding x.
        const double exact = std::tan((double)x);
        worst = std::max(worst, std::abs(pl::dsp::CutoffRamp::tangent(x) - exact) / exact);
    }
    EXPECT_LT(worst, 1.0e-6);
}

TEST(Filter2, CutoffJumpRampsGLinearlyAcrossTheBlock)
{
    const auto input = whiteNoise(2 * kBlock, 0.5f, 11);
    Filter2 blockwise, bySample;
    blockwise.prepare(kRate);
    bySample.prepare(kRate);
    std::vector<float> ramped(input.size()), reference(input.size());
    blockwise.process(Filter2::kBp12, 300.0f, 0.7f, kBlock, input.data(), ramped.data());
    blockwise.process(Filter2::kBp12, 6000.0f, 0.7f, kBlock, input.data() + kBlock, ramped.data() + kBlock);

    // Both filters need the same first block, so that they enter the jump with equal state and the
    // same starting g.
    bySample.process(Filter2::kBp12, 300.0f, 0.7f, kBlock, input.data(), reference.data());
    const double g0 = std::tan(std::numbers::pi * 300.0 / kRate),
                 g1 = std::tan(std::numbers::pi * 6000.0 / kRate);
    for (int i = 0; i < kBlock; ++i)
    {
        // The ramp reaches its target on the block's last sample. Here g goes from about 0.0196 to
        // 0.4142, so the first sample uses about 0.0320, which the inverse tangent below turns
        // into a cutoff near 488 Hz. A block of one sample ends its ramp at once, so each call
        // applies exactly its own g.
        const double g = g0 + (g1 - g0) * (i + 1) / kBlock;
        bySample.process(Filter2::kBp12, (float)(std::atan(g) * kRate / std::numbers::pi), 0.7f, 1,
                         input.data() + kBlock + i, reference.data() + kBlock + i);
    }
    // A small tolerance is needed because the reference cutoff passes through atan, a float and
    // the ramp's tangent again.
    for (int i = kBlock; i < 2 * kBlock; ++i)
        EXPECT_NEAR(ramped[(size_t)i], reference[(size_t)i], 2.0e-5) << "sample " << i;
}

// The engine runs every voice's channels together, eight in vector lanes:
// each channel must be what a filter of its own gives, bit for bit, with its
// own cutoff and resonance holding still or sweeping (some channels sweep
// while their lane-mates hold), in groups cut short where the response
// changes and in a last group with silent lanes, over a step that ends
// inside a vector.
TEST(Filter2, ChannelsInLanesAreEachChannelAlone)
{
    struct Case
    {
        const char* name;
        int channels;
        int types[3]; // the response of channels 0-5, 6-9 and the rest
        int samples;
    };
    // With eight lanes, 11 channels of one response split into 8 and 3, while 13 channels split
    // into 6, 4 and 3 where the response changes. Lengths 29 and 7 are not multiples of a vector
    // width.
    const Case cases[] = {
        {"one channel", 1, {Filter2::kLp12, 0, 0}, kBlock},
        {"a half's worth", 3, {Filter2::kBp12, 0, 0}, kBlock},
        {"two groups, the second short", 11, {Filter2::kHp12, Filter2::kHp12, Filter2::kHp12}, 29},
        {"a notch group cut by a peak", 13, {Filter2::kNotch, Filter2::kPeak, Filter2::kLp12}, kBlock},
        {"every response", 17, {Filter2::kPeak, Filter2::kBp12, Filter2::kNotch}, 7}};
    Rng rng(17u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both sets of filters live through all 24 steps, so a lane's state written back wrongly
        // shows up in a later step.
        std::vector<Filter2> inLanes((size_t)c.channels), alone((size_t)c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            inLanes[(size_t)ch].prepare(kRate);
            alone[(size_t)ch].prepare(kRate);
        }
        const auto typeOf = [&](int ch) { return c.types[ch < 6 ? 0 : ch < 10 ? 1 : 2]; };
        for (int step = 0; step < 24; ++step)
        {
            std::vector<std::vector<float>> samples((size_t)c.channels,
                                                    std::vector<float>((size_t)c.samples));
            for (auto& channel : samples)
                for (auto& x : channel)
                    x = rng.bipolar();
            // Copied before any processing, since both paths overwrite their buffers in place.
            auto expected = samples;
            // Jobs hold raw pointers into this step's samples, so they are rebuilt each time and
            // samples must not be resized before processMany returns.
            std::vector<Filter2::Job> jobs;
            for (int ch = 0; ch < c.channels; ++ch)
            {
                // Even channels hold still for a while, then sweep; odd ones sweep throughout.
                const bool sweeping = ch % 2 == 1 || step >= 8;
                // Channel 1 goes from 450 Hz to 900 Hz by step 5. Channel 0 holds 300 Hz, then
                // jumps to about 909 Hz at step 8. High channels end above the cutoff clamp, so
                // lanes are also compared there.
                const float cutoff =
                    (300.0f + 150.0f * (float)ch) * std::exp2(sweeping ? 0.2f * (float)step : 0.0f);
                const float reso = 0.1f + 0.05f * (float)ch;
                jobs.push_back({&inLanes[(size_t)ch], typeOf(ch), cutoff, reso, samples[(size_t)ch].data()});
                alone[(size_t)ch].process(typeOf(ch), cutoff, reso, c.samples, expected[(size_t)ch].data(),
                                          expected[(size_t)ch].data());
            }
            Filter2::processMany(jobs.data(), (int)jobs.size(), c.samples);
            // Stops at the first mismatch, because a filter's state carries any difference into
            // all that follows.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.samples; ++i)
                    ASSERT_EQ(samples[(size_t)ch][(size_t)i], expected[(size_t)ch][(size_t)i])
                        << "channel " << ch << ", step " << step << ", sample " << i;
        }
    }
}
