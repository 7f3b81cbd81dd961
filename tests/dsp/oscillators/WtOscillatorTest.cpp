// The wavetable oscillator: note start, unison layout, level choice, the warp
// modes against a direct reading of the bank, ramps and robustness.

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/Rng.h"
#include "dsp/oscillators/UnisonKernel.h"
#include "dsp/oscillators/WavetableBank.h"
#include "dsp/oscillators/WtOscillator.h"
#include "support/AllocationCounter.h"
#include "support/SpectrumMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using pl::dsp::OscTarget;
using pl::dsp::Rng;
using pl::dsp::WarpMode;
using pl::dsp::WavetableBank;
using pl::dsp::WtOscillator;

namespace
{
constexpr float kRate = 48000.0f;
// Samples per render call in most of these tests. A ramp runs from the previous target to the new
// one over one such step.
constexpr int kStep = 32;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// 375 Hz at 48 kHz advances exactly 1/128 of a cycle per sample; 140.625 Hz
// advances 3/1024, which lands between stored samples.
constexpr float kExactFreq = 375.0f;
constexpr float kBetweenFreq = 140.625f;

struct Output
{
    std::vector<float> left, right, mono;
};

// Table 0 at morph 0 is a pure sine. The other fields keep OscTarget's defaults, which the tests
// below count on: one voice, no detune, width 0 and unit gains.
OscTarget plain(float freq = kExactFreq)
{
    OscTarget t;
    t.wave = 0;
    t.freq = freq;
    return t;
}

// Starts a note with every unison phase at `phase` (random 0).
WtOscillator started(float phase = 0.0f, float random = 0.0f, std::uint32_t seed = 99)
{
    WtOscillator osc;
    osc.prepare(kRate);
    // The generator is local and freshly seeded, so two calls with the same arguments give
    // identical phases and offsets. Tests use that to recover the start state of an oscillator
    // that has already run.
    Rng rng(seed);
    osc.start(phase, random, rng);
    return osc;
}

// One target per step of kStep samples. The stereo buffers start at zero because the oscillator
// adds into them. A modulator must hold a sample for each output sample, as its pointer advances
// with the outputs; an empty one is passed as null.
Output render(WtOscillator& osc, const std::vector<OscTarget>& steps, const std::vector<float>& mod = {})
{
    Output o;
    const size_t total = steps.size() * kStep;
    o.left.assign(total, 0.0f);
    o.right.assign(total, 0.0f);
    o.mono.assign(total, 0.0f);
    for (size_t s = 0; s < steps.size(); ++s)
    {
        const size_t at = s * kStep;
        osc.render(steps[s], kStep, o.left.data() + at, o.right.data() + at, o.mono.data() + at,
                   mod.empty() ? nullptr : mod.data() + at);
    }
    return o;
}

Output render(WtOscillator& osc, const OscTarget& t, int steps, const std::vector<float>& mod = {})
{
    return render(osc, std::vector<OscTarget>(static_cast<size_t>(steps), t), mod);
}

// The bank read the oscillator performs, done here in double: linear
// interpolation inside frames f and f+1, then the blend between them.
double readBank(int table, int level, float morph, double pos)
{
    const auto& bank = WavetableBank::get();
    // 32 frames leave 31 gaps. Morph 0.4 gives p = 12.4, so frame 12 with 0.4 of the way to frame
    // 13. Limiting f to 30 keeps f + 1 in the table: at morph 1, f = 30 and c = 1 yield frame 31.
    const double p = std::clamp(morph, 0.0f, 1.0f) * 31.0;
    const int f = std::min(static_cast<int>(p), 30);
    const double c = p - f;
    const float* a = bank.frame(table, level, f);
    const float* b = bank.frame(table, level, f + 1);
    // pos must lie in [0, size). In the last interval i + 1 is the guard sample, which equals
    // sample 0.
    const int i = static_cast<int>(std::floor(pos));
    const double x = pos - i;
    const double va = a[i] + x * (a[i + 1] - a[i]);
    const double vb = b[i] + x * (b[i + 1] - b[i]);
    return va + c * (vb - va);
}

double frac(double x)
{
    // Unlike fmod this also wraps negative input upward: −0.25 becomes 0.75. The phase differences
    // and FM positions below need that.
    return x - std::floor(x);
}

// One voice's sample for phase y, straight from the warp definitions.
double warped(WarpMode mode, int table, int level, float morph, double w, double y, double x)
{
    const double size = WavetableBank::kLevelSize[level];
    // Keeps a position of 1 inside the table: 0.99999 · 256 is about 255.997, whereas 256 would
    // make the interpolation read one sample past the guard.
    const double last = 0.99999;
    const auto read = [&](double pos) { return readBank(table, level, morph, pos); };
    switch (mode)
    {
        case WarpMode::Bend:
        {
            // The cubic holds y = 0, 0.5 and 1 in place and flattens the middle. Its slope there
            // is 1 − v, at least 0.05, so the phase does not run backwards. At w = 1, y = 0.75
            // gives d = 0.5 and reads at 0.5 · (1 + 0.025 + 0.119) ≈ 0.572.
            const double d = 2 * y - 1, v = 0.95 * w;
            return read(size * std::clamp(0.5 * (1 + (1 - v) * d + v * d * d * d), 0.0, last));
        }
        case WarpMode::Pwm:
        {
            // The first half of the wave is squeezed into [0, c) and the second stretched over the
            // rest. c runs from 0.5 to 0.02, so neither divisor reaches zero. At w = 1, y = 0.01
            // reads at 0.25.
            const double c = 0.5 - 0.48 * w;
            const double bent = y < c ? y * 0.5 / c : 0.5 + (y - c) * 0.5 / (1 - c);
            return read(size * std::min(bent, last));
        }
        case WarpMode::Mirror:
        {
            const double a = read(y * size);
            // Reads the cycle forwards at double speed and then backwards. At y = 0.5 the position
            // would be exactly 1, hence the limit. w fades from the plain read to this one.
            const double b = read(size * std::min(y < 0.5 ? 2 * y : 2 - 2 * y, last));
            return a + w * (b - a);
        }
        case WarpMode::Sync:
            // Plays 1 + 7w cycles within one. The two factors fade in and out over 1/32 of the
            // cycle each, covering the jump where a non-integer ratio restarts: y = 1/64 gives
            // 0.5.
            return read(size * frac((1 + 7 * w) * y)) * std::min(32 * y, 1.0) * std::min(32 * (1 - y), 1.0);
        case WarpMode::Fm:
            // Shifts the phase by 2w² cycles per unit of modulator. The shift may be negative or
            // longer than a cycle, so frac comes before the limit.
            return read(size * std::min(frac(y + 2 * w * w * x), last));
        case WarpMode::Ring:
            // Fades from the plain wave at w = 0 to its product with the modulator at w = 1.
            return read(y * size) * (1 - w + w * x);
        case WarpMode::Off:
            break;
    }
    return read(y * size);
}

// The phases a single undetuned voice runs through, accumulated as the
// oscillator does.
std::vector<float> phases(float start, float freq, size_t count)
{
    std::vector<float> y(count);
    // Single precision and the product with 1 / kRate matter here: freq / kRate can round
    // differently, and the error would add up over the samples.
    const float inc = freq * (1.0f / kRate);
    float p = start;
    for (auto& v : y)
    {
        v = p;
        p += inc;
        // One subtraction is enough while inc stays below 1.
        if (p >= 1.0f) p -= 1.0f;
    }
    return y;
}

std::vector<float> modulator(size_t count)
{
    // Swings between about −0.7 and 0.9, so both signs occur and the two halves differ.
    std::vector<float> m(count);
    for (size_t i = 0; i < count; ++i)
        m[i] = static_cast<float>(0.8 * std::sin(kTwoPi * 0.013 * i) + 0.1);
    return m;
}
} // namespace

// ---- Note start --------------------------------------------------------------

TEST(OscillatorStart, DrawsPhaseThenOffsetForEachOfEightVoices)
{
    constexpr float kPhase = 0.3f, kRandom = 0.5f;
    Rng rng(4242);
    // A second generator with the same seed replays, in order, the draws that start() should make.
    Rng expected(4242);
    WtOscillator osc;
    osc.prepare(kRate);
    osc.start(kPhase, kRandom, rng);
    for (int k = 0; k < WtOscillator::kMaxVoices; ++k)
    {
        const float u = expected.uniform();
        EXPECT_FLOAT_EQ(osc.voicePhase(k), std::fmod(kPhase + kRandom * u, 1.0f)) << "voice " << k;
        EXPECT_FLOAT_EQ(osc.voiceOffset(k), 2.0f * expected.uniform() - 1.0f) << "voice " << k;
    }
    // Both generators must now stand at the same point: two draws for each of eight voices, made
    // before the voice count is known. What later users of the generator receive therefore does
    // not depend on that count.
    EXPECT_EQ(rng.next(), expected.next()) << "exactly 16 draws";
}

TEST(OscillatorStart, PhasesStayInsideOneCycle)
{
    for (float phase : {-0.25f, 1.0f, 3.5f, -1e-9f, NAN})
    {
        // With random at 1 each voice adds its own draw to the given phase, so the sum needs
        // wrapping from both sides. A NaN phase must be replaced, as it would fail both
        // comparisons.
        auto osc = started(phase, 1.0f);
        for (int k = 0; k < WtOscillator::kMaxVoices; ++k)
        {
            EXPECT_GE(osc.voicePhase(k), 0.0f) << phase;
            EXPECT_LT(osc.voicePhase(k), 1.0f) << phase;
        }
    }
}

TEST(OscillatorStart, FirstRenderKeepsTheDrawnPhasesOfEveryVoice)
{
    auto osc = started(0.0f, 1.0f);
    std::array<float, 4> drawn{};
    for (int k = 0; k < 4; ++k)
        drawn[k] = osc.voicePhase(k);
    auto t = plain();
    // start() is not told a voice count, so the first render must adopt the drawn phases for all
    // four voices instead of treating three of them as newcomers, which the next test covers.
    t.voices = 4;
    render(osc, t, 1);
    const float inc = kExactFreq / kRate;
    // 32 samples at 1/128 of a cycle each move a phase by 0.25.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(osc.voicePhase(k), frac(drawn[k] + kStep * inc), 1e-5) << "voice " << k;
}

TEST(OscillatorStart, NewUnisonVoicesJoinAtTheFirstVoicesPhase)
{
    auto osc = started(0.0f, 1.0f);
    auto t = plain();
    render(osc, t, 1);
    // Voices 1 and 2 had random phases from start(), but on joining a running note they take voice
    // 0's. They still agree after the step because without detune all three advance alike.
    t.voices = 3;
    render(osc, t, 1);
    EXPECT_EQ(osc.activeVoices(), 3);
    EXPECT_FLOAT_EQ(osc.voicePhase(1), osc.voicePhase(0));
    EXPECT_FLOAT_EQ(osc.voicePhase(2), osc.voicePhase(0));
}

// ---- Unison layout -----------------------------------------------------------

struct LayoutCase
{
    int voices;
    // Weight of the voices away from the centre, with a floor of 0.05.
    float blend;
    std::vector<float> spread;
    std::vector<float> weight;
};

class UnisonLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(UnisonLayout, PlacesAndWeighsVoices)
{
    const auto& c = GetParam();
    const auto u = WtOscillator::unisonLayout(c.voices, c.blend);
    ASSERT_EQ(u.count, static_cast<int>(c.spread.size()));
    double sum = 0.0;
    for (int k = 0; k < u.count; ++k)
    {
        EXPECT_NEAR(u.spread[k], c.spread[k], 1e-6) << "voice " << k;
        EXPECT_FLOAT_EQ(u.weight[k], c.weight[k]) << "voice " << k;
        // Weights are squared so that a sum of uncorrelated voices keeps its power. Three voices
        // at blend 0 give 0.0025 + 1 + 0.0025 = 1.005 and a norm near 0.9975.
        sum += c.weight[k] * c.weight[k];
    }
    EXPECT_NEAR(u.norm, 1.0 / std::sqrt(sum), 1e-5);
}

// With more than one voice the spreads are −1 + 2k / (n − 1). Only an odd count has a centre voice
// of weight 1; the others get the blend. Counts 0 and 9 are clamped to 1 and 8. The 0.05 floor
// keeps the norm finite for two voices at blend 0: 1 / √0.005 ≈ 14.1.
INSTANTIATE_TEST_SUITE_P(
    Counts, UnisonLayout,
    ::testing::Values(LayoutCase{1, 0.3f, {0.0f}, {1.0f}}, LayoutCase{0, 0.3f, {0.0f}, {1.0f}},
                      LayoutCase{2, 0.3f, {-1.0f, 1.0f}, {0.3f, 0.3f}},
                      LayoutCase{2, 0.0f, {-1.0f, 1.0f}, {0.05f, 0.05f}},
                      LayoutCase{3, 0.0f, {-1.0f, 0.0f, 1.0f}, {0.05f, 1.0f, 0.05f}},
                      LayoutCase{4, 0.6f, {-1.0f, -1.0f / 3, 1.0f / 3, 1.0f}, {0.6f, 0.6f, 0.6f, 0.6f}},
                      LayoutCase{5, 0.5f, {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f, 0.5f, 0.5f}},
                      LayoutCase{9,
                                 1.0f,
                                 {-1.0f, -5.0f / 7, -3.0f / 7, -1.0f / 7, 1.0f / 7, 3.0f / 7, 5.0f / 7, 1.0f},
                                 {1, 1, 1, 1, 1, 1, 1, 1}}));

TEST(UnisonPan, SingleVoiceIsCentredAtAnyWidth)
{
    for (float width : {0.0f, 0.5f, 1.0f})
    {
        auto osc = started();
        auto t = plain();
        t.width = width;
        const auto o = render(osc, t, 4);
        for (size_t i = 0; i < o.left.size(); ++i)
        {
            // The centre has unit gain on both sides, so a lone voice equals its mono sample.
            // Width scales a spread of 0 and has no effect.
            ASSERT_FLOAT_EQ(o.left[i], o.right[i]) << "width " << width;
            ASSERT_NEAR(o.left[i], o.mono[i], 1e-6) << "width " << width;
        }
    }
}

class TwoVoicesWide : public ::testing::TestWithParam<float>
{
};

TEST_P(TwoVoicesWide, SitHardLeftAndRight)
{
    auto osc = started(0.0f, 1.0f, 7);
    // Must be read before rendering, which moves the phases on.
    const float left = osc.voicePhase(0), right = osc.voicePhase(1);
    auto t = plain();
    t.voices = 2;
    t.width = 1.0f;
    t.blend = GetParam();
    const auto o = render(osc, t, 8);
    const auto yl = phases(left, kExactFreq, o.left.size());
    const auto yr = phases(right, kExactFreq, o.left.size());
    // 375 Hz leaves room for 24000 / 375 = 64 harmonics, which selects a level of 256 samples.
    // That is the 256.0 in the reads below, and it has to change if the test frequency does.
    const int level = WtOscillator::mipLevel(t, kRate);
    double energy = 0.0;
    for (size_t i = 0; i < o.left.size(); ++i)
    {
        // Both voices are outer voices, so they share the level equally.
        ASSERT_NEAR(o.left[i], readBank(0, level, 0.0f, yl[i] * 256.0), 1e-5) << i;
        ASSERT_NEAR(o.right[i], readBank(0, level, 0.0f, yr[i] * 256.0), 1e-5) << i;
        energy += o.left[i] * o.left[i];
    }
    // A bank of zeros would satisfy the comparisons above; this rejects it.
    EXPECT_GT(energy, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Blend, TwoVoicesWide, ::testing::Values(0.0f, 0.4f, 1.0f));

TEST(UnisonPan, PartialWidthFollowsThePanLaw)
{
    constexpr float kWidth = 0.5f;
    auto osc = started(0.0f, 1.0f, 7);
    const float left = osc.voicePhase(0), right = osc.voicePhase(1);
    auto t = plain();
    t.voices = 2;
    t.width = kWidth;
    t.gainL = 0.8f;
    t.gainR = 0.6f;
    const auto o = render(osc, t, 4);
    const auto yl = phases(left, kExactFreq, o.left.size());
    const auto yr = phases(right, kExactFreq, o.left.size());
    const int level = WtOscillator::mipLevel(t, kRate);
    // Two outer voices of equal weight: √2·w·g is 1, leaving the pan law.
    const double inner = (1.0 - kWidth) * std::numbers::pi / 4.0,
                 outer = (1.0 + kWidth) * std::numbers::pi / 4.0;
    for (size_t i = 0; i < o.left.size(); ++i)
    {
        // Voice 0 sits at (1 − 0.5) · 45° = 22.5° and voice 1 at 67.5°, with the cosine to the
        // left and the sine to the right, so a voice's total power does not depend on its place.
        // The channel gains multiply the panned sum.
        const double a = readBank(0, level, 0.0f, yl[i] * 256.0), b = readBank(0, level, 0.0f, yr[i] * 256.0);
        ASSERT_NEAR(o.left[i], 0.8 * (a * std::cos(inner) + b * std::cos(outer)), 1e-5) << i;
        ASSERT_NEAR(o.right[i], 0.6 * (a * std::sin(inner) + b * std::sin(outer)), 1e-5) << i;
    }
}

TEST(UnisonDetune, SpreadsPitchBySpreadAndRandomOffset)
{
    constexpr float kDetune = 0.6f;
    // At full detune the outermost spread is 50 cents, and the square makes small settings finer.
    // Here 50 · 0.36 = 18 cents.
    const double cents = 50.0 * kDetune * kDetune;
    for (int voices : {1, 8})
    {
        auto osc = started(0.0f, 0.0f, 21);
        auto t = plain(kBetweenFreq);
        t.voices = voices;
        t.detune = kDetune;
        render(osc, t, 1);
        const auto u = WtOscillator::unisonLayout(voices, 0.0f);
        for (int k = 0; k < voices; ++k)
        {
            // The random offset adds up to 12 % of the range, here about 2.2 cents either way, and
            // it applies to a lone voice too, whose spread is 0. Phases start at 0, so after one
            // step they equal 32 increments.
            const double ratio = std::exp2(cents * (u.spread[k] + 0.12 * osc.voiceOffset(k)) / 1200.0);
            EXPECT_NEAR(osc.voicePhase(k), frac(kStep * kBetweenFreq * ratio / kRate), 1e-5)
                << voices << " voices, voice " << k;
        }
    }
}

TEST(UnisonMix, MonoIsTheWeightedSumOfTheVoices)
{
    auto osc = started(0.0f, 1.0f, 11);
    auto t = plain();
    t.voices = 3;
    t.blend = 0.0f; // outer voices still sound at 0.05
    const auto o = render(osc, t, 4);
    const int level = WtOscillator::mipLevel(t, kRate);
    const auto u = WtOscillator::unisonLayout(3, 0.0f);
    std::array<std::vector<float>, 3> y;
    // osc has moved on by now, so the same seed is used to rebuild its starting phases.
    auto fresh = started(0.0f, 1.0f, 11);
    for (int k = 0; k < 3; ++k)
        y[k] = phases(fresh.voicePhase(k), kExactFreq, o.mono.size());
    for (size_t i = 0; i < o.mono.size(); ++i)
    {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
            sum += readBank(0, level, 0.0f, y[k][i] * 256.0) * u.weight[k] * u.norm;
        ASSERT_NEAR(o.mono[i], sum, 1e-5) << i;
        ASSERT_NEAR(o.left[i], sum, 1e-5) << "width 0 centres every voice";
    }
}

// ---- Level choice ------------------------------------------------------------

struct LevelCase
{
    float freq;
    int mode;
    float warp;
    float detune;
    float rate;
    // Expected level; a higher one holds fewer harmonics.
    int level;
};

class MipLevel : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(MipLevel, KeepsTheHighestPartialBelowNyquist)
{
    const auto c = GetParam();
    OscTarget t = plain(c.freq);
    t.warpMode = c.mode;
    t.warp = c.warp;
    t.detune = c.detune;
    EXPECT_EQ(WtOscillator::mipLevel(t, c.rate), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MipLevel,
    ::testing::Values(
        LevelCase{20.0f, 0, 0.0f, 0.0f, 48000.0f, 0}, LevelCase{23.4375f, 0, 0.0f, 0.0f, 48000.0f, 0},
        LevelCase{23.5f, 0, 0.0f, 0.0f, 48000.0f, 1}, LevelCase{100.0f, 0, 0.0f, 0.0f, 48000.0f, 3},
        LevelCase{100.0f, 0, 0.0f, 0.0f, 96000.0f, 2}, LevelCase{100.0f, 3, 0.0f, 0.0f, 48000.0f, 4},
        LevelCase{100.0f, 6, 0.0f, 0.0f, 48000.0f, 3}, LevelCase{100.0f, 4, 1.0f, 0.0f, 48000.0f, 6},
        LevelCase{100.0f, 4, 0.0f, 0.0f, 48000.0f, 3}, LevelCase{100.0f, 5, 1.0f, 0.0f, 48000.0f, 5},
        LevelCase{100.0f, 1, 1.0f, 0.0f, 48000.0f, 4}, LevelCase{100.0f, 2, 1.0f, 0.0f, 48000.0f, 7},
        LevelCase{187.5f, 0, 0.0f, 0.0f, 48000.0f, 3}, LevelCase{187.5f, 0, 0.0f, 1.0f, 48000.0f, 4},
        LevelCase{12500.0f, 0, 0.0f, 0.0f, 48000.0f, 9}, LevelCase{30000.0f, 0, 0.0f, 0.0f, 48000.0f, 9},
        LevelCase{0.0f, 0, 0.0f, 0.0f, 48000.0f, 0}));

TEST(MipLevelRender, FrequencyAboveHalfNyquistPlaysTwoHarmonics)
{
    // 14400 Hz puts the second harmonic at 28800 Hz, beyond Nyquist, yet there is no level after 9
    // to move to.
    constexpr float kFreq = 0.3f * kRate;
    auto t = plain(kFreq);
    ASSERT_EQ(WtOscillator::mipLevel(t, kRate), 9);
    // At three times the sample rate an unlimited phase would advance three cycles per sample, and
    // a single subtraction would not bring it back below 1.
    for (float f : {kFreq, 3.0f * kRate})
    {
        auto osc = started();
        t.freq = f;
        t.voices = 8;
        t.detune = 1.0f;
        const auto o = render(osc, t, 8);
        // Eight normalised voices can add up to at most √8 times the 0.95 sine, about 2.7.
        for (float v : o.mono)
            ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 3.0f) << f;
        for (int k = 0; k < 8; ++k)
            ASSERT_TRUE(osc.voicePhase(k) >= 0.0f && osc.voicePhase(k) < 1.0f) << f;
    }
}

// ---- Warp modes against the bank ---------------------------------------------

class WarpReference : public ::testing::TestWithParam<int>
{
};

TEST_P(WarpReference, MatchesTheWarpDefinition)
{
    const auto mode = static_cast<WarpMode>(GetParam());
    for (float warp : {0.0f, 0.6f, 1.0f})
    {
        auto osc = started(0.1f);
        auto t = plain(kBetweenFreq);
        t.warpMode = GetParam();
        t.warp = warp;
        // Morph 0.4 falls between frames 12 and 13, and the pitch falls between stored samples, so
        // both interpolations affect the result.
        t.morph = 0.4f;
        constexpr int kSteps = 12;
        const auto mod = modulator(kSteps * kStep);
        // The targets stay constant, and the first step after start() has to take them at once: a
        // glide from older values would break the match in the first samples.
        const auto o = render(osc, t, kSteps, mod);
        const int level = WtOscillator::mipLevel(t, kRate);
        const auto y = phases(0.1f, kBetweenFreq, o.mono.size());
        for (size_t i = 0; i < o.mono.size(); ++i)
            ASSERT_NEAR(o.mono[i], warped(mode, 0, level, 0.4f, warp, y[i], mod[i]), 1e-4)
                << "warp " << warp << " sample " << i;
    }
}

// Range leaves out its end, so this covers modes 0 to 6.
INSTANTIATE_TEST_SUITE_P(Modes, WarpReference, ::testing::Range(0, 7));

TEST(SyncWarp, AtZeroFadesOnlyTheCycleEdges)
{
    auto off = started();
    auto sync = started();
    auto t = plain();
    const auto a = render(off, t, 8);
    t.warpMode = static_cast<int>(WarpMode::Sync);
    const auto b = render(sync, t, 8);
    const auto y = phases(0.0f, kExactFreq, a.mono.size());
    int faded = 0;
    for (size_t i = 0; i < a.mono.size(); ++i)
    {
        // At warp 0 the sync ratio is 1, so only the edge window separates the two outputs.
        const double window = std::min(32.0 * y[i], 1.0) * std::min(32.0 * (1.0 - y[i]), 1.0);
        ASSERT_NEAR(b.mono[i], a.mono[i] * window, 1e-6) << i;
        // Counts samples where the window visibly changes the output. A cycle has 128 samples,
        // about six of them faded and clear of the sine's zero, so two cycles give about twelve.
        // The check below proves that the fade was exercised.
        faded += window < 1.0 && std::abs(a.mono[i]) > 0.01;
    }
    EXPECT_GT(faded, 4);
}

class NoModulator : public ::testing::TestWithParam<float>
{
};

TEST_P(NoModulator, FmPlaysThePlainWaveAndRingScalesIt)
{
    const float warp = GetParam();
    for (auto mode : {WarpMode::Fm, WarpMode::Ring})
    {
        auto t = plain(kBetweenFreq);
        t.morph = 0.7f;
        t.warp = warp;
        t.warpMode = static_cast<int>(mode);
        auto osc = started(0.2f);
        const auto o = render(osc, t, 8);
        const int level = WtOscillator::mipLevel(t, kRate);
        const double size = WavetableBank::kLevelSize[level];
        // Without a modulator x is 0: FM shifts nothing, and ring modulation is left with 1 −
        // warp, which is silence at warp 1.
        const double scale = mode == WarpMode::Ring ? 1.0 - warp : 1.0;
        const auto y = phases(0.2f, kBetweenFreq, o.mono.size());
        for (size_t i = 0; i < o.mono.size(); ++i)
            ASSERT_NEAR(o.mono[i], scale * readBank(0, level, 0.7f, y[i] * size), 1e-5) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Warp, NoModulator, ::testing::Values(0.3f, 1.0f));

// ---- Ramps -------------------------------------------------------------------

TEST(OscillatorRamps, GainGlidesLinearlyAcrossTheStep)
{
    auto osc = started();
    auto t = plain();
    auto quiet = t;
    quiet.gainL = 0.0f;
    quiet.gainR = 0.5f;
    // The first step after start() sets the gains directly, the second glides to the new target
    // and the third must hold it.
    const auto o = render(osc, {t, quiet, quiet});
    for (int i = 0; i < kStep; ++i)
    {
        const size_t at = kStep + i;
        // The ramp already moves on the first sample and lands on the last one: the left gain runs
        // from 31/32 down to 0.
        const float progress = static_cast<float>(i + 1) / kStep;
        // Mono carries no stereo gain, so it serves as the unscaled reference.
        ASSERT_NEAR(o.left[at], o.mono[at] * (1.0f - progress), 1e-5) << i;
        ASSERT_NEAR(o.right[at], o.mono[at] * (1.0f - 0.5f * progress), 1e-5) << i;
        ASSERT_NEAR(o.left[2 * kStep + i], 0.0f, 1e-6) << "the ramp ended on its target";
    }
}

TEST(OscillatorRamps, MorphReachesItsTargetAtTheEndOfTheStep)
{
    auto osc = started();
    auto t = plain();
    auto last = t;
    last.morph = 1.0f;
    const auto o = render(osc, {t, last, last});
    const int level = WtOscillator::mipLevel(t, kRate);
    const auto y = phases(0.0f, kExactFreq, o.mono.size());
    for (int i = 0; i < kStep; ++i)
    {
        // Morph glides through all the frames in between: at i = 15 it is 0.5, halfway between
        // frames 15 and 16.
        const float morph = static_cast<float>(i + 1) / kStep;
        ASSERT_NEAR(o.mono[kStep + i], readBank(0, level, morph, y[kStep + i] * 256.0), 1e-5) << i;
        ASSERT_NEAR(o.mono[2 * kStep + i], readBank(0, level, 1.0f, y[2 * kStep + i] * 256.0), 1e-6) << i;
    }
}

TEST(OscillatorRamps, PitchGlidesGeometricallyAndLandsOnTheTarget)
{
    auto osc = started();
    auto low = plain(kExactFreq);
    auto high = plain(2.0f * kExactFreq);
    render(osc, {low});
    // Pitch is measured through the phase, whose advance over a step is the sum of the increments.
    // Differences go through frac because the phase may wrap in between.
    const float before = osc.voicePhase(0);
    render(osc, {high});
    const float during = osc.voicePhase(0);
    // Increments are refreshed every 8 samples from the ramped frequency.
    double advance = 0.0;
    // The frequency doubles over the step as 2^((i + 1) / 32), taken at the first i of each block:
    // exponents 1/32, 9/32, 17/32 and 25/32. The sum is about 0.338 of a cycle, between 0.25 at
    // the low pitch and 0.5 at the high one.
    for (int block = 0; block < kStep / 8; ++block)
        advance += 8.0 * kExactFreq * std::pow(2.0, (8.0 * block + 1.0) / kStep) / kRate;
    EXPECT_NEAR(frac(during - before), frac(advance), 1e-5);
    render(osc, {high});
    // A full step at 750 Hz advances 0.5 of a cycle, which shows that the glide has ended.
    EXPECT_NEAR(frac(osc.voicePhase(0) - during), frac(kStep * 2.0 * kExactFreq / kRate), 1e-5);
}

// ---- Robustness --------------------------------------------------------------

TEST(OscillatorRobustness, BrokenTargetsAreSilencedAndRecover)
{
    auto osc = started();
    auto bad = plain();
    bad.freq = NAN;
    bad.morph = INFINITY;
    bad.gainL = NAN;
    bad.warp = -INFINITY;
    bad.wave = 99;
    bad.voices = -3;
    bad.warpMode = 42;
    // Two bad steps cover both the move into broken values and the move between them. The first
    // plain step afterwards may still glide, so the level is taken from the last step alone.
    const auto o = render(osc, {plain(), bad, bad, plain(), plain()});
    for (float v : o.left)
        ASSERT_TRUE(std::isfinite(v));
    float tail = 0.0f;
    // 32 samples are a quarter cycle. Whatever phase it starts from, a quarter of the 0.95 sine
    // reaches at least about 0.65, so 0.5 shows that the sound is back.
    for (size_t i = 4 * kStep; i < o.left.size(); ++i)
        tail = std::max(tail, std::abs(o.left[i]));
    EXPECT_GT(tail, 0.5f);
}

TEST(OscillatorRobustness, NonFiniteModulatorNeverReadsOutsideTheTable)
{
    auto osc = started();
    auto t = plain();
    t.warpMode = static_cast<int>(WarpMode::Fm);
    t.warp = 1.0f;
    std::vector<float> mod(4 * kStep, NAN);
    // Each third sample is infinite with alternating sign (index 0 plus, 3 minus, 6 plus) and the
    // rest stay NaN. Converting such a position to an integer index is undefined in C++, so it has
    // to be caught before the table read.
    for (size_t i = 0; i < mod.size(); i += 3)
        mod[i] = (i % 2 == 0) ? INFINITY : -INFINITY;
    const auto o = render(osc, t, 4, mod);
    for (float v : o.mono)
        ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 1.0f);
}

TEST(OscillatorOutputs, AddsIntoStereoAndOverwritesMono)
{
    auto osc = started();
    const auto t = plain();
    std::vector<float> l(kStep, 1.0f), r(kStep, 1.0f), m(kStep, 1.0f);
    // The buffers start at 1 to tell adding from overwriting: left and right keep that 1 under the
    // output, mono loses it. Several oscillators can thus share one stereo pair.
    osc.render(t, kStep, l.data(), r.data(), m.data(), nullptr);
    auto ref = started();
    const auto o = render(ref, t, 1);
    for (int i = 0; i < kStep; ++i)
    {
        EXPECT_FLOAT_EQ(l[i], 1.0f + o.left[i]);
        EXPECT_FLOAT_EQ(r[i], 1.0f + o.right[i]);
        EXPECT_FLOAT_EQ(m[i], o.mono[i]);
    }
}

TEST(OscillatorRealtime, RenderAllocatesNothing)
{
    auto osc = started(0.0f, 1.0f);
    OscTarget t = plain();
    t.voices = 8;
    t.detune = 0.5f;
    t.width = 1.0f;
    std::vector<float> l(kStep), r(kStep), m(kStep), mod(kStep, 0.5f);
    osc.render(t, kStep, l.data(), r.data(), m.data(), mod.data()); // obtains the bank
    // Counting starts after the buffers and the bank exist. The loop then changes mode and morph,
    // so mode switches and glides are covered as well as steady playing.
    const pl::test::AllocationCounter allocations;
    for (int mode = 0; mode < 7; ++mode)
    {
        t.warpMode = mode;
        t.morph = 0.1f * mode;
        for (int s = 0; s < 16; ++s)
            osc.render(t, kStep, l.data(), r.data(), m.data(), mod.data());
    }
    EXPECT_EQ(allocations.count(), 0);
}

// ---- Vector lanes --------------------------------------------------------------

// The sample loop runs four or eight samples at a time (the eight in an AVX2
// and an AVX-512 copy); every sample must be the plain loop's, bit for bit,
// in every warp mode and unison count, with moving morph, warp, pitch and
// width, a still morph (whose two frames the lanes read blended into one) or
// a steady step (whose shape they work out once, too), voices slow, middling
// and fast, a step that ends inside a vector, and a NaN modulator sample.
TEST(OscillatorLanes, EveryWidthIsThePlainLoopSampleBySample)
{
    namespace unison = pl::dsp::unison;
    const auto& bank = WavetableBank::get();
    constexpr int kLevel = 2;
    // NaN compares unequal even to itself, so two loops that agree on NaN need their own case.
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    Rng rng(21);
    std::vector<float> mod(unison::kMaxSamples);
    for (auto& m : mod)
        m = rng.bipolar();
    // Index 11 lies within both lengths tested, and in the middle of a vector at either width.
    mod[11] = std::numeric_limits<float>::quiet_NaN();

    for (int mode = 0; mode <= static_cast<int>(WarpMode::Ring); ++mode)
        for (int count : {1, 3, 8})
            for (int n : {unison::kMaxSamples, 29})
                for (const char* motion : {"moving", "still morph", "steady"})
                {
                    const bool morphStill = motion[0] != 'm', steady = motion[0] == 's';
                    unison::Render r;
                    // The frames of table 7 at this level follow each other stride floats apart,
                    // so the first frame's address and the stride reach them all.
                    r.level = bank.store() + bank.offset(7, kLevel);
                    r.stride = WavetableBank::frameStride(kLevel);
                    r.size = static_cast<float>(WavetableBank::kLevelSize[kLevel]);
                    r.mode = static_cast<WarpMode>(mode);
                    r.count = count;
                    // A length of 29 leaves 1 sample over after groups of four and 5 after groups
                    // of eight, which exercises the end of each loop.
                    r.n = n;
                    r.morph = 0.31f, r.morphStep = morphStill ? 0.0f : 0.004f;
                    r.warp = 0.2f, r.warpStep = steady ? 0.0f : 0.02f;
                    r.gainL = 0.7f, r.gainLStep = steady ? 0.0f : -0.001f;
                    r.gainR = 0.5f, r.gainRStep = steady ? 0.0f : 0.002f;
                    for (int s = 0; s < unison::kMaxStretches; ++s)
                        for (int k = 0; k < count; ++k)
                        {
                            // Slow voices' samples in a stretch read close
                            // neighbours (the lanes' windowed reads), middling
                            // ones within the wider window only, fast ones far
                            // apart; some start a cycle's end.
                            const float slow = 0.0001f + 0.0016f * rng.uniform();
                            const float middling = 0.0025f + 0.001f * rng.uniform();
                            const float fast = 0.01f + 0.03f * rng.uniform();
                            // A lone voice is slow, three voices bring one of each speed, and
                            // eight bring three slow, three fast and two middling.
                            r.inc[s][k] = k % 3 == 0 ? slow : k % 3 == 1 ? fast : middling;
                            r.panL[s][k] = rng.uniform();
                            r.panR[s][k] = rng.uniform();
                        }
                    for (int k = 0; k < count; ++k)
                    {
                        r.monoGain[k] = rng.uniform();
                        // Voice 0 moves at least 0.0001 per sample, so from 0.9995 it wraps within
                        // about five samples, even in the short run.
                        r.phase[k] = k == 0 ? 0.9995f : 0.999f * rng.uniform(); // voice 0 wraps
                    }
                    r.modIn = mod.data();
                    // Room for one frame with its guard, plus the slack the kernel asks for. It
                    // has to outlive the runs below, which read it through r.blended.
                    std::vector<float> blended((size_t)(r.stride + unison::kBlendedSlack));
                    if (morphStill)
                    {
                        const auto frames = unison::framesAt(r, 1.0f);
                        unison::blendFrames(r.level + frames.first, r.stride, frames.blend, blended.data());
                        r.blended = blended.data();
                    }

                    // Each run owns its buffers and a copy of the settings, because a renderer
                    // advances the phases in the Render it is given. That way all variants start
                    // from the same state.
                    struct Run
                    {
                        std::vector<float> left, right, mono;
                        unison::Render render;
                    };
                    const auto run = [&](void (*renderer)(unison::Render&) noexcept)
                    {
                        // Non-zero stereo contents make the runs show how they add to what is
                        // already there.
                        Run out{std::vector<float>(n, 0.25f), std::vector<float>(n, -0.25f),
                                std::vector<float>(n), r};
                        // These pointers stay valid when out is returned, since moving a vector
                        // keeps its storage.
                        out.render.outL = out.left.data();
                        out.render.outR = out.right.data();
                        out.render.mono = out.mono.data();
                        renderer(out.render);
                        return out;
                    };
                    const Run plainRun = run(unison::renderPlain);
                    std::vector<std::pair<const char*, Run>> wide{
                        {"four lanes", run(unison::renderFourLanes)}};
                    // These variants use instructions that not every CPU can execute, so they run
                    // only where the CPU reports them. On other machines the test covers fewer
                    // widths.
                    if (pl::dsp::cpuHasAvx2())
                        wide.emplace_back("eight lanes", run(unison::renderEightLanes));
                    if (pl::dsp::cpuHasAvx512())
                        wide.emplace_back("eight lanes, AVX-512", run(unison::renderEightLanesWide));
                    for (const auto& [name, lanes] : wide)
                    {
                        SCOPED_TRACE(::testing::Message() << name << ", mode " << mode << ", " << count
                                                          << " voices, " << n << " samples, " << motion);
                        for (int i = 0; i < n; ++i)
                        {
                            ASSERT_TRUE(same(lanes.left[i], plainRun.left[i])) << "left, sample " << i;
                            ASSERT_TRUE(same(lanes.right[i], plainRun.right[i])) << "right, sample " << i;
                            ASSERT_TRUE(same(lanes.mono[i], plainRun.mono[i])) << "mono, sample " << i;
                        }
                        // The final phases feed the next step, so a difference here would be heard
                        // later even if all samples of this step match.
                        for (int k = 0; k < count; ++k)
                            ASSERT_EQ(lanes.render.phase[k], plainRun.render.phase[k]) << "voice " << k;
                    }
                    // The NaN modulator silences a RING sample and nothing else.
                    if (mode != static_cast<int>(WarpMode::Ring))
                    {
                        // same() accepts NaN on both sides, so this makes sure that the other
                        // modes do not agree merely by both being NaN.
                        for (int i = 0; i < n; ++i)
                            ASSERT_TRUE(std::isfinite(plainRun.mono[i]))
                                << "mode " << mode << ", sample " << i;
                    }
                }
}

// ---- Band limiting -----------------------------------------------------------

class Aliasing : public ::testing::TestWithParam<std::pair<int, float>>
{
};

TEST_P(Aliasing, StaysFarBelowTheFundamental)
{
    const auto [note, rate] = GetParam();
    constexpr int kLength = 16384;
    // Note 69 is 440 Hz and twelve notes make an octave: note 84 gives 440 · 2^1.25 ≈ 1046.5 Hz.
    const float freq = 440.0f * std::exp2((note - 69) / 12.0f);
    WtOscillator osc;
    osc.prepare(rate);
    Rng rng(5);
    osc.start(0.0f, 0.0f, rng);
    auto t = plain(freq);
    t.morph = 0.4f;
    std::vector<float> l(kLength), r(kLength), m(kLength);
    // 16384 samples are exactly 512 steps, so the last render stops at the end of the buffers. A
    // length that is not a multiple of kStep would write past them.
    for (int at = 0; at < kLength; at += kStep)
        osc.render(t, kStep, l.data() + at, r.data() + at, m.data() + at, nullptr);
    // Mono is measured because pan and stereo gain do not touch it.
    const auto report = pl::test::measureAliasing(m.data(), kLength, rate, freq);
    EXPECT_LT(report.worstDb, -50.0) << "at " << report.worstHz << " Hz";
}

// Note 108 is about 4186 Hz, where few harmonics fit below Nyquist; it also covers a second sample
// rate.
INSTANTIATE_TEST_SUITE_P(Notes, Aliasing,
                         ::testing::Values(std::pair{48, 48000.0f}, std::pair{84, 48000.0f},
                                           std::pair{100, 48000.0f}, std::pair{108, 96000.0f}));
