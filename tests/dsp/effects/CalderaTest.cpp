// Caldera: decay times that follow the setting, the shimmer's octave, and a
// network that stays linear (but for its soft limiters) and bounded.

#include "dsp/effects/Caldera.h"

#include "dsp/effects/EffectRun.h"
#include "support/Measure.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

using pl::dsp::Caldera;
using pl::test::Stereo;
namespace sig = pl::test::sig;

constexpr double kRate = 48000.0;

Caldera prepared()
{
    return pl::test::preparedEffect<Caldera>(kRate);
}

// Fully wet, bright (damping would shorten the high part of the tail on top
// of the setting), no shimmer.
Caldera::Params wet(float size, float decay)
{
    return {.on = true,
            .size = size,
            .decay = decay,
            .damp = 0.0f,
            .predelay = 0.01f,
            .shimmer = 0.0f,
            .modulation = 0.4f,
            .width = 1.0f,
            .mix = 1.0f};
}

// A burst of noise, then silence. Dark noise (through two one-pole
// low-passes at `lowPassHz`) is what a decay setting is about: the damping
// shortens the treble on top of it, by design.
Stereo burst(int n, int length, float amplitude, double lowPassHz = 0.0)
{
    Stereo s(n);
    const auto l = pl::test::whiteNoise(length, amplitude, 3u),
               r = pl::test::whiteNoise(length, amplitude, 5u);
    std::copy(l.begin(), l.end(), s.left.begin());
    std::copy(r.begin(), r.end(), s.right.begin());
    if (lowPassHz > 0.0)
    {
        const float c = (float)(1.0 - std::exp(-2.0 * 3.14159265358979 * lowPassHz / kRate));
        for (auto* channel : {&s.left, &s.right})
            for (int pass = 0; pass < 2; ++pass)
            {
                float y = 0.0f;
                for (auto& x : *channel)
                    x = y += c * (x - y);
            }
    }
    return s;
}

struct DecayCase
{
    float size;
    float decay;
    double tolerance; // relative
};

class CalderaDecay : public ::testing::TestWithParam<DecayCase>
{
};

TEST_P(CalderaDecay, SixtyDecibelDecayFollowsTheSetting)
{
    const auto [size, decay, tolerance] = GetParam();
    auto reverb = prepared();
    // The fit needs the tail well built up and a few tens of dB of slope:
    // longer decays are measured over a longer stretch of the same tail.
    const double fitFrom = std::min(0.3, 0.05 + 0.1 * decay), fitSeconds = std::min(2.5, 0.6 * decay);
    const int burstLength = (int)(0.1 * kRate);
    const int n = burstLength + (int)((fitFrom + fitSeconds) * kRate);
    const auto out = pl::test::processed(reverb, wet(size, decay), burst(n, burstLength, 0.3f, 500.0));
    const double tailStart = (double)burstLength / kRate + fitFrom;
    const double measured = sig::decayTime60(out.left, kRate, tailStart, 0.02, 60.0);
    EXPECT_NEAR(measured, decay, tolerance * decay) << "size " << size;
}

INSTANTIATE_TEST_SUITE_P(Caldera, CalderaDecay,
                         ::testing::Values(DecayCase{0.0f, 1.0f, 0.2}, DecayCase{0.0f, 3.0f, 0.2},
                                           DecayCase{0.0f, 10.0f, 0.2}, DecayCase{1.0f, 1.0f, 0.2},
                                           DecayCase{1.0f, 3.0f, 0.2}, DecayCase{1.0f, 10.0f, 0.2},
                                           DecayCase{0.5f, 40.0f, 0.2},
                                           // The diffusers ring for about a tenth of a second
                                           // of their own, which lengthens the shortest tails;
                                           // and at the largest size a 0.2 s tail is only a
                                           // couple of passes through lines up to 115 ms long.
                                           DecayCase{0.0f, 0.2f, 0.3}, DecayCase{0.5f, 0.2f, 0.3}),
                         [](const auto& info)
                         {
                             return "size" + std::to_string((int)(info.param.size * 100)) + "decay" +
                                    std::to_string((int)(info.param.decay * 10)) + "tenths";
                         });

// A steady 440 Hz tone through the reverb, and its tail's spectrum.
struct ToneTail
{
    double fundamental, octave, besideOctave;
};

ToneTail toneTail(float shimmer)
{
    auto reverb = prepared();
    auto p = wet(0.6f, 4.0f);
    p.shimmer = shimmer;
    p.damp = 0.3f;
    const int n = (int)(2.0 * kRate);
    const auto tone = pl::test::sine(440.0, kRate, n, 0.2);
    Stereo input(tone, tone);
    const auto out = pl::test::processed(reverb, p, input);
    const int from = n / 2;
    return {pl::test::toneAmplitude(out.left.data() + from, n - from, 440.0, kRate),
            pl::test::toneAmplitude(out.left.data() + from, n - from, 880.0, kRate),
            std::max(pl::test::toneAmplitude(out.left.data() + from, n - from, 840.0, kRate),
                     pl::test::toneAmplitude(out.left.data() + from, n - from, 920.0, kRate))};
}

TEST(Caldera, ShimmerAddsAnOctaveUp)
{
    const auto plain = toneTail(0.0f), shimmering = toneTail(1.0f);
    // Without shimmer the network is linear: nothing appears at the octave.
    EXPECT_LT(plain.octave, 1e-3 * plain.fundamental);
    // With it, a line an octave up stands out of the tail.
    EXPECT_GT(shimmering.octave, 0.02 * shimmering.fundamental);
    EXPECT_GT(shimmering.octave, 100.0 * plain.octave);
    EXPECT_GT(shimmering.octave, 3.0 * shimmering.besideOctave);
}

TEST(Caldera, FullShimmerWithLongDecayStaysBounded)
{
    auto reverb = prepared();
    auto p = wet(1.0f, 40.0f);
    p.shimmer = 1.0f;
    p.modulation = 1.0f;
    const int n = (int)(10.0 * kRate);
    const auto out = pl::test::processed(reverb, p, burst(n, (int)(0.5 * kRate), 1.0f));
    ASSERT_TRUE(pl::test::allFinite(out.left.data(), n));
    ASSERT_TRUE(pl::test::allFinite(out.right.data(), n));
    // Every line is soft-limited below 1; four lines at 0.5 each make a
    // channel, and the wet gain is 0.9 of mid plus side.
    EXPECT_LT(pl::test::peak(out.left), 1.8f);
    EXPECT_LT(pl::test::peak(out.right), 1.8f);
    // The last second holds no more than the loudest moment.
    EXPECT_LE(pl::test::peak(out.left.data() + n - 48000, 48000), pl::test::peak(out.left));
}

TEST(Caldera, WithoutShimmerTheNetworkIsLinearAtLowLevels)
{
    const int n = (int)(0.8 * kRate);
    auto run = [&](float scale, unsigned seed)
    {
        auto reverb = prepared();
        auto p = wet(0.4f, 2.0f);
        p.damp = 0.5f;
        Stereo input(pl::test::whiteNoise(n, scale, seed), pl::test::whiteNoise(n, scale, seed + 1));
        return pl::test::processed(reverb, p, input);
    };
    // Scaling: a thousandth of the input gives a thousandth of the output.
    const auto small = run(1e-5f, 9u), larger = run(1e-2f, 9u);
    double error = 0.0, energy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double expected = 1e-3 * larger.left[(size_t)i];
        error += std::pow(small.left[(size_t)i] - expected, 2);
        energy += expected * expected;
    }
    EXPECT_LT(std::sqrt(error / energy), 0.01);
}

TEST(Caldera, SwitchedOffTheTailFadesThenEverythingIsCleared)
{
    auto reverb = prepared();
    auto p = wet(0.5f, 10.0f);
    auto loud = burst(24000, 12000, 0.5f);
    pl::test::runEffect(reverb, p, loud);
    p.on = false;
    Stereo tail(12000);
    pl::test::runEffect(reverb, p, tail);
    EXPECT_GT(pl::test::peak(tail.left.data(), 256), 0.01f); // fading, not cut
    EXPECT_FALSE(reverb.isRunning());
    EXPECT_EQ(pl::test::peak(tail.left.data() + 9600, 2400), 0.0f);

    p.on = true;
    Stereo silence(9600);
    pl::test::runEffect(reverb, p, silence);
    EXPECT_EQ(pl::test::peak(silence.left), 0.0f);
    EXPECT_EQ(pl::test::peak(silence.right), 0.0f);
}

TEST(Caldera, TheHostBlockSizeChangesNothing)
{
    // The same automation (the size stepping, shimmer and pre-delay moving,
    // all on sample 49152, a boundary of both block sizes) through blocks of
    // 64 and of 1024 samples: the size glides over time, not per block, so
    // the two come out alike.
    auto settingsAt = [](int start)
    {
        auto p = wet(start < 49152 ? 0.2f : 0.9f, 3.0f);
        p.shimmer = start < 49152 ? 0.0f : 0.6f;
        p.predelay = start < 49152 ? 0.01f : 0.05f;
        return p;
    };
    const int n = 3 * 48000;
    auto renderWithBlock = [&](int block)
    {
        auto reverb = prepared();
        Stereo signal{pl::test::whiteNoise(n, 0.3f, 9u), pl::test::whiteNoise(n, 0.3f, 13u)};
        pl::test::runEffectWith(reverb, settingsAt, signal, block);
        return signal;
    };
    const auto small = renderWithBlock(64), large = renderWithBlock(1024);
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max({worst, (double)std::abs(small.left[(size_t)i] - large.left[(size_t)i]),
                          (double)std::abs(small.right[(size_t)i] - large.right[(size_t)i])});
    EXPECT_LT(worst, 1e-6) << "largest difference between the two renders";
    EXPECT_GT(pl::test::peak(small.left.data() + 49152, n - 49152), 0.05f);
}

} // namespace

namespace
{

// At low sample rates the shortest all-pass is shorter than a control
// interval, and at the smallest size and deepest modulation so do the
// network's reads (at 6 kHz): the diffusers and the network must then take
// the interval in pieces, and come out exactly as a sample at a time does.
TEST(Caldera, AtALowSampleRateBlocksAndSingleSamplesAgree)
{
    struct Case
    {
        double rate;
        float size, modulation;
    };
    for (const auto& [rate, size, modulation] : {Case{16000.0, 0.5f, 0.4f}, Case{6000.0, 0.0f, 1.0f}})
    {
        SCOPED_TRACE(::testing::Message() << rate << " Hz, size " << size);
        const int n = (int)rate;
        auto settings = wet(size, 2.0f);
        settings.modulation = modulation;
        auto renderWithBlock = [&](int block)
        {
            auto reverb = pl::test::preparedEffect<Caldera>(rate);
            Stereo signal{pl::test::whiteNoise(n, 0.3f, 9u), pl::test::whiteNoise(n, 0.3f, 13u)};
            pl::test::runEffect(reverb, settings, signal, block);
            return signal;
        };
        const auto single = renderWithBlock(1), blocks = renderWithBlock(Caldera::kControlInterval);
        EXPECT_EQ(sig::maxDifference(single.left, blocks.left), 0.0);
        EXPECT_EQ(sig::maxDifference(single.right, blocks.right), 0.0);
    }
}

} // namespace
