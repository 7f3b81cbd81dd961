#include "dsp/voice/Steam.h"

#include "dsp/core/CpuFeatures.h"

#include "support/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using pl::dsp::Rng;
using pl::dsp::Steam;
namespace sig = pl::test::sig;

constexpr double kRate = 48000.0;
constexpr int kStep = 32;
constexpr std::uint32_t kVoiceSeed = 1374496523u;

struct Stereo
{
    std::vector<float> left, right;
};

// Plain noise at full level: no band, no crackle, no bubbles.
Steam::Params plainNoise()
{
    return {.level = 1.0f, .color = 0.5f, .focus = 0.0f, .crackle = 0.0f, .bubbles = 0.0f, .width = 1.0f};
}

// One voice's Steam with the voice's generator, started as a hard note start does.
struct SteamVoice
{
    Steam steam;
    Rng rng;

    explicit SteamVoice(std::uint32_t seed = kVoiceSeed, double rate = kRate) : rng(seed)
    {
        steam.prepare(rate);
        steam.reset(rng);
    }

    void step(const Steam::Params& p, std::vector<float>& left, std::vector<float>& right, size_t at = 0,
              int n = kStep)
    {
        steam.process(p, rng, left.data() + at, right.data() + at, n);
    }
};

// A fresh Steam rendered in control steps.
Stereo render(const Steam::Params& p, int samples, std::uint32_t seed = kVoiceSeed, double rate = kRate)
{
    SteamVoice voice(seed, rate);
    Stereo out{std::vector<float>((size_t)samples), std::vector<float>((size_t)samples)};
    for (int i = 0; i < samples; i += kStep)
        voice.step(p, out.left, out.right, (size_t)i, std::min(kStep, samples - i));
    return out;
}

std::vector<float> difference(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += (double)a[i] * b[i];
        aa += (double)a[i] * a[i];
        bb += (double)b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

// Centroid of the averaged spectrum over several frames.
double centroid(const std::vector<float>& x)
{
    std::vector<float> sum;
    for (size_t start = 0; start + 4096 <= x.size(); start += 4096)
    {
        const auto mags = sig::spectrum(x, 12, start);
        if (sum.empty()) sum.assign(mags.size(), 0.0f);
        for (size_t i = 0; i < mags.size(); ++i)
            sum[i] += mags[i] * mags[i];
    }
    for (auto& v : sum)
        v = std::sqrt(v);
    return sig::centroidHz(sum, kRate);
}

} // namespace

TEST(Steam, ColourTiltsTheSpectrumFromDarkToBright)
{
    double previous = 0.0;
    for (float color : {0.0f, 0.2f, 0.45f, 0.55f, 0.8f, 1.0f})
    {
        auto p = plainNoise();
        p.color = color;
        const double c = centroid(render(p, 48000).left);
        EXPECT_GT(c, previous) << color;
        previous = c;
    }
    auto dark = plainNoise(), bright = plainNoise();
    dark.color = 0.0f;
    bright.color = 1.0f;
    const auto darkMags = sig::spectrum(render(dark, 1 << 15).left, 15);
    const auto brightMags = sig::spectrum(render(bright, 1 << 15).left, 15);
    // Dark: a 150 Hz low-pass leaves little above 2 kHz. Bright: a 5 kHz high-pass leaves little below 500
    // Hz.
    EXPECT_GT(sig::bandEnergy(darkMags, kRate, 20, 500), 10 * sig::bandEnergy(darkMags, kRate, 2000, 20000));
    EXPECT_GT(sig::bandEnergy(brightMags, kRate, 8000, 20000),
              10 * sig::bandEnergy(brightMags, kRate, 20, 500));
    // Makeup gain: the darkest noise loses a 150 Hz low-pass's 20 dB but keeps most of its loudness.
    const double darkRms = sig::rms(render(dark, 48000).left);
    const double middleRms = sig::rms(render(plainNoise(), 48000).left);
    EXPECT_GT(darkRms / middleRms, 0.3);
    EXPECT_LT(darkRms / middleRms, 1.0);
}

TEST(Steam, WidthDecorrelatesTheChannels)
{
    for (float width : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        auto p = plainNoise();
        p.width = width;
        const auto out = render(p, 48000);
        if (width == 0.0f)
        {
            EXPECT_EQ(out.left, out.right);
        }
        // right = (1 - w)·n1 + w·n2 for independent n1, n2 of equal power.
        const double w = width;
        const double expected = (1.0 - w) / std::sqrt((1.0 - w) * (1.0 - w) + w * w);
        EXPECT_NEAR(correlation(out.left, out.right), expected, 0.03) << width;
    }
}

TEST(Steam, FocusNarrowsTheNoiseAroundTheTone)
{
    for (float tone : {300.0f, 1500.0f, 6000.0f})
    {
        auto p = plainNoise();
        p.toneHz = tone;
        p.focus = 1.0f;
        const auto x = render(p, 1 << 16).left;
        const auto mags = sig::spectrum(x, 16);
        const double near = sig::bandEnergy(mags, kRate, tone / 1.12, tone * 1.12);
        EXPECT_GT(near, 0.5 * sig::bandEnergy(mags, kRate, 0, kRate / 2)) << tone;
        EXPECT_NEAR(sig::cents(sig::peakHz(mags, kRate, 20, 20000), tone), 0.0, 100.0) << tone;
        // The band output is normalised: focusing does not make the noise vanish or explode.
        auto plain = plainNoise();
        plain.toneHz = tone;
        const double ratio = sig::rms(x) / sig::rms(render(plain, 1 << 16).left);
        EXPECT_GT(ratio, 0.05) << tone;
        EXPECT_LT(ratio, 2.0) << tone;
    }
}

TEST(Steam, WithoutCrackleOrBubblesNothingIsAddedAndNoEventIsDrawn)
{
    auto p = plainNoise();
    p.focus = 0.3f;
    // The voice generator only decides crackle and bubble events; its state must not matter here.
    SteamVoice a(7), b(7);
    a.rng = Rng(1);
    b.rng = Rng(123456789);
    std::vector<float> la(kStep), ra(kStep), lb(kStep), rb(kStep);
    for (int step = 0; step < 300; ++step)
    {
        a.step(p, la, ra);
        b.step(p, lb, rb);
        ASSERT_EQ(la, lb);
        ASSERT_EQ(ra, rb);
    }
    EXPECT_EQ(a.rng.next(), Rng(1).next()) << "no draw was taken";
    EXPECT_EQ(a.steam.activeBubbles(), 0);
}

TEST(Steam, CrackleAddsImpulsesAtItsRate)
{
    for (float crackle : {0.4f, 0.7f, 1.0f})
    {
        auto quiet = plainNoise(), crackling = plainNoise();
        crackling.crackle = crackle;
        constexpr int samples = 96000;
        // Same seeds, so the noise is identical and the difference is the crackle alone.
        const auto plain = render(quiet, samples);
        const auto with = render(crackling, samples);
        const auto d = difference(with.left, plain.left);
        const auto dr = difference(with.right, plain.right);
        // Between impulses the crackle only decays, so a new impulse is a jump off that decay.
        const double decay = std::exp(-1.0 / (0.00035 * kRate));
        int impulses = 0;
        double smallest = 1e9, largest = 0;
        for (size_t i = 1; i < d.size(); ++i)
        {
            const double jump = std::abs(d[i] - decay * d[i - 1]);
            if (jump > 1e-3)
            {
                ++impulses;
                smallest = std::min(smallest, jump);
                largest = std::max(largest, jump);
            }
        }
        const double expected = std::pow(crackle, 3.0) * 2500.0 * samples / kRate;
        EXPECT_NEAR(impulses, expected, 5.0 * std::sqrt(expected)) << crackle;
        // Each impulse is 2.5 × (0.35 .. 1), times the output gain of 0.5.
        EXPECT_GT(smallest, 0.5 * 2.5 * 0.35 - 1e-3);
        EXPECT_LT(largest, 0.5 * 2.5 + 1e-3);
        // The right channel hears the same crackle, scaled by 0.6 + 0.4 × width.
        for (size_t i = 0; i < d.size(); i += 97)
            EXPECT_NEAR(dr[i], d[i] * (0.6 + 0.4 * crackling.width), 1e-4);
    }
}

TEST(Steam, BubblesAreShortRisingChirps)
{
    auto p = plainNoise();
    p.level = 1.0f;
    p.bubblePitch = 0.0f;
    SteamVoice voice, reference;

    // Let bubbles through until the first one starts, then none, and isolate that one bubble.
    std::vector<float> bubble, l(kStep), r(kStep), rl(kStep), rr(kStep);
    auto withBubbles = p;
    withBubbles.bubbles = 1.0f;
    bool started = false;
    for (int step = 0; step < 48000 / kStep; ++step)
    {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        std::fill(rl.begin(), rl.end(), 0.0f);
        std::fill(rr.begin(), rr.end(), 0.0f);
        voice.step(started ? p : withBubbles, l, r);
        reference.step(p, rl, rr);
        started = started || voice.steam.activeBubbles() > 0;
        if (started)
            for (int i = 0; i < kStep; ++i)
                bubble.push_back(l[(size_t)i] - rl[(size_t)i] + r[(size_t)i] - rr[(size_t)i]);
    }
    ASSERT_TRUE(started);

    // It lasts at most 60 ms.
    size_t last = 0;
    for (size_t i = 0; i < bubble.size(); ++i)
        if (std::abs(bubble[i]) > 1e-6f) last = i;
    EXPECT_GT(last, 0u);
    EXPECT_LT(last, (size_t)(0.06 * kRate) + kStep);

    // Its pitch rises: upward zero crossings come faster towards the end. At pitch 0 it
    // starts between 300 × 2^-0.6 and 300 × 2^0.6 Hz and rises by up to 2.6 times.
    std::vector<double> crossings;
    for (size_t i = 1; i <= last; ++i)
        if (bubble[i - 1] < 0.0f && bubble[i] >= 0.0f) crossings.push_back((double)i);
    ASSERT_GE(crossings.size(), 4u);
    const double firstHz = kRate / (crossings[1] - crossings[0]);
    const double lastHz = kRate / (crossings.back() - crossings[crossings.size() - 2]);
    EXPECT_GT(firstHz, 300.0 * std::exp2(-0.6) * 0.9);
    EXPECT_LT(firstHz, 300.0 * std::exp2(0.6) * 1.6);
    EXPECT_GT(lastHz, 1.3 * firstHz);
}

TEST(Steam, BubblesComeAtTheirRateAndNeverMoreThanFour)
{
    auto p = plainNoise();
    p.level = 1.0f;
    p.bubbles = 1.0f;
    SteamVoice voice;
    std::vector<float> l(kStep), r(kStep);
    int starts = 0, previous = 0;
    for (int step = 0; step < 10 * 48000 / kStep; ++step)
    {
        voice.step(p, l, r);
        const int now = voice.steam.activeBubbles();
        EXPECT_LE(now, Steam::kMaxBubbles);
        starts += std::max(0, now - previous);
        previous = now;
    }
    // 30 a second at full amount; counting by steps can merge a start with an end.
    EXPECT_GT(starts, 230);
    EXPECT_LT(starts, 360);
}

TEST(Steam, SilentLevelIsSkippedWithoutTouchingAnything)
{
    auto p = plainNoise();
    p.crackle = 1.0f;
    p.bubbles = 1.0f;
    p.focus = 0.5f;
    SteamVoice voice;
    const Rng before = voice.rng;
    for (float level : {0.0f, 0.0004f})
    {
        p.level = level;
        std::vector<float> l(kStep), r(kStep);
        for (int i = 0; i < kStep; ++i)
        {
            l[(size_t)i] = 0.01f * (float)i;
            r[(size_t)i] = -0.02f * (float)i;
        }
        const auto l0 = l, r0 = r;
        for (int step = 0; step < 100; ++step)
            voice.step(p, l, r);
        EXPECT_EQ(l, l0) << level;
        EXPECT_EQ(r, r0) << level;
    }
    Rng copy = before;
    EXPECT_EQ(voice.rng.next(), copy.next()) << "no event was drawn while skipped";
}

TEST(Steam, LevelRampsAcrossTheStepButStartsInPlaceAfterAReset)
{
    auto loud = plainNoise();
    auto silent = loud;
    silent.level = 0.0f;

    // A: a silent step (skipped), then full level, which ramps up from 0.
    // B: full level from the reset on. Same seeds, so the noise is identical.
    SteamVoice a, b;
    std::vector<float> la(kStep), ra(kStep), lb(kStep), rb(kStep), scratch(kStep);
    a.step(silent, scratch, scratch);
    a.step(loud, la, ra);
    b.step(loud, lb, rb);
    for (int i = 0; i < kStep; ++i)
        EXPECT_NEAR(la[(size_t)i], lb[(size_t)i] * (float)(i + 1) / kStep, 1e-5f) << i;
}

TEST(Steam, StaysFiniteAndBoundedAtExtremes)
{
    for (double rate : {44100.0, 192000.0})
        for (float color : {0.0f, 0.4999f, 0.5f, 1.0f})
            for (float tone : {1.0f, 30.0f, 12000.0f, 1.0e6f})
            {
                Steam::Params p;
                p.level = 1.5f;
                p.color = color;
                p.toneHz = tone;
                p.focus = 1.0f;
                p.crackle = 1.0f;
                p.bubbles = 1.0f;
                p.bubblePitch = 1.0f;
                p.width = 1.0f;
                const auto out = render(p, 8192, kVoiceSeed, rate);
                EXPECT_TRUE(sig::allFinite(out.left) && sig::allFinite(out.right));
                EXPECT_LT(std::max(sig::peak(out.left), sig::peak(out.right)), 20.0)
                    << rate << " " << color << " " << tone;
            }
}

TEST(Steam, RendersRepeatablyFromTheSameSeed)
{
    auto p = plainNoise();
    p.crackle = 0.8f;
    p.bubbles = 0.8f;
    p.focus = 0.4f;
    const auto a = render(p, 20000), b = render(p, 20000), c = render(p, 20000, kVoiceSeed + 2);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_NE(a.left, c.left);
}

namespace
{
// Eleven voices' settings, moving from step to step: every colour side,
// bands, heavy crackle and bubbles, a voice fading out and back in.
Steam::Params laneVoice(int voice, int step)
{
    const float t = (float)step;
    Steam::Params p;
    p.level = voice == 3 ? (step % 40 < 20 ? 0.0f : 0.8f) : 0.2f + 0.1f * (float)(voice % 5);
    p.color = std::fmod(0.13f * (float)voice + 0.01f * t, 1.0f);
    p.toneHz = 300.0f + 500.0f * (float)voice + 20.0f * std::sin(0.3f * t);
    p.focus = voice % 3 == 0 ? 0.0f : 0.2f * (float)(voice % 4) + 0.002f * t;
    p.crackle = voice % 2 == 0 ? 0.9f : 0.3f;
    p.bubbles = voice % 4 == 1 ? 0.0f : 1.0f;
    p.bubblePitch = 0.1f * (float)voice;
    p.width = 0.1f * (float)voice;
    return p;
}
} // namespace

// Many voices' Steam in vector lanes against each voice's own loop, bit for
// bit, over steps of a full control step and a short one.
class SteamLanes : public ::testing::TestWithParam<int>
{
};

TEST_P(SteamLanes, ManyVoicesSoundAsEachAlone)
{
    const int width = GetParam();
    if (width == 8 && !pl::dsp::cpuHasAvx2()) GTEST_SKIP() << "no AVX2 here";
    constexpr int kVoices = 11, kSteps = 120;
    std::vector<SteamVoice> alone, lanes;
    for (int v = 0; v < kVoices; ++v)
    {
        alone.emplace_back(kVoiceSeed + 977u * (std::uint32_t)v);
        lanes.emplace_back(kVoiceSeed + 977u * (std::uint32_t)v);
    }
    std::vector<Stereo> expected(kVoices), actual(kVoices);
    int bubbles = 0;
    for (int s = 0; s < kSteps; ++s)
    {
        // Mostly control steps, a short one, and now and then one longer
        // than the lanes hold, which each voice then runs alone.
        const int n = s % 7 == 3 ? 17 : s % 29 == 5 ? 48 : kStep;
        std::vector<Steam::Job> jobs;
        for (int v = 0; v < kVoices; ++v)
        {
            const auto p = laneVoice(v, s);
            for (auto* out : {&expected[(size_t)v], &actual[(size_t)v]})
            {
                out->left.assign((size_t)n, 0.01f * (float)v);
                out->right.assign((size_t)n, -0.01f * (float)v);
            }
            alone[(size_t)v].steam.process(p, alone[(size_t)v].rng, expected[(size_t)v].left.data(),
                                           expected[(size_t)v].right.data(), n);
            auto& voice = lanes[(size_t)v];
            jobs.push_back(
                {&voice.steam, p, &voice.rng, actual[(size_t)v].left.data(), actual[(size_t)v].right.data()});
        }
        Steam::processMany(jobs.data(), (int)jobs.size(), n, width);
        for (int v = 0; v < kVoices; ++v)
        {
            bubbles += alone[(size_t)v].steam.activeBubbles();
            ASSERT_EQ(alone[(size_t)v].rng.getState(), lanes[(size_t)v].rng.getState())
                << v << " at step " << s;
            ASSERT_EQ(alone[(size_t)v].steam.activeBubbles(), lanes[(size_t)v].steam.activeBubbles());
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ(expected[(size_t)v].left[(size_t)i], actual[(size_t)v].left[(size_t)i])
                    << "voice " << v << ", step " << s << ", sample " << i;
                ASSERT_EQ(expected[(size_t)v].right[(size_t)i], actual[(size_t)v].right[(size_t)i])
                    << "voice " << v << ", step " << s << ", sample " << i;
            }
        }
    }
    EXPECT_GT(bubbles, 20) << "the bubbles' lanes were hardly tried";
}

INSTANTIATE_TEST_SUITE_P(Widths, SteamLanes, ::testing::Values(4, 8));
