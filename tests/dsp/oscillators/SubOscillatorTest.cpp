/*
 * Renders the sub oscillator in control steps and checks its pitch, level, offset, aliasing,
 * mixing and reset, then measures the polynomial sine against std::sin. The render helper prepares
 * and resets a fresh oscillator before its first block and returns the raw signal, which the
 * spectrum and level tests measure. The aliasing test sets that signal against renderNaive through
 * aliasEnergy. The mixing and reset tests drive process directly, because they need the channel
 * buffers or the state kept between blocks.
 */
#include "dsp/oscillators/SubOscillator.h"

#include "dsp/core/SineOfTurns.h"

#include "params/Choices.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using pl::dsp::SubOscillator;
namespace sig = pl::test::sig;

constexpr double kRate = 48000.0;
constexpr int kStep = 32;

double noteHz(double note)
{
    // Equal temperament with note 69 at 440 Hz: 12 semitones up doubles the frequency, so 81 gives
    // 880 Hz.
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

// The raw sub signal, rendered in control steps from a fresh start.
std::vector<float> render(const SubOscillator::Params& p, int samples, double rate = kRate)
{
    SubOscillator sub;
    sub.prepare(rate);
    sub.reset();
    std::vector<float> out((size_t)samples), left(kStep), right(kStep);
    // The last block is cut short when the length is not a multiple of kStep, so process never
    // writes past the end of out.
    for (int i = 0; i < samples; i += kStep)
        sub.process(p, out.data() + i, left.data(), right.data(), std::min(kStep, samples - i));
    return out;
}

// The same shapes without any anti-aliasing, for comparison.
std::vector<float> renderNaive(int wave, double hz, int samples)
{
    std::vector<float> out((size_t)samples);
    double phase = 0.0;
    for (auto& v : out)
    {
        // The naive shapes use the oscillator's own gains, so the energies compared later differ
        // through aliasing and not through level.
        v = wave == SubOscillator::kSaw ? (float)(SubOscillator::kSawGain * (2.0 * phase - 1.0))
                                        : (float)(SubOscillator::kSquareGain * (phase < 0.5 ? 1.0 : -1.0));
        phase += hz / kRate;
        phase -= std::floor(phase);
    }
    return out;
}

// Energy that is not at a harmonic of `hz`: aliases folded back from above Nyquist.
double aliasEnergy(const std::vector<float>& x, double hz)
{
    const auto mags = sig::spectrum(x, 15, 1024);
    // Takes the whole audible band and subtracts 12 Hz either side of every harmonic below
    // Nyquist; what remains lies between the harmonics.
    double total = sig::bandEnergy(mags, kRate, 20.0, kRate / 2);
    for (double h = hz; h < kRate / 2; h += hz)
        total -= sig::bandEnergy(mags, kRate, h - 12.0, h + 12.0);
    return total;
}

} // namespace

TEST(SubOscillator, SitsOneOrTwoOctavesBelowTheVoice)
{
    for (float pitch : {24.0f, 60.0f, 69.5f, 100.0f})
    {
        EXPECT_NEAR(SubOscillator::frequencyFor(pitch, 0), noteHz(pitch) / 2, 1e-4 * noteHz(pitch)) << pitch;
        EXPECT_NEAR(SubOscillator::frequencyFor(pitch, 1), noteHz(pitch) / 4, 1e-4 * noteHz(pitch)) << pitch;
    }
}

struct ShapeCase
{
    int wave;
    float peak; // the shape's level
};

class SubShape : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(SubShape, SoundsAtItsFrequency)
{
    for (double hz : {41.2, 130.8, 1000.0})
    {
        const SubOscillator::Params p{(float)hz, GetParam().wave, 0.0f};
        const auto mags = sig::spectrum(render(p, 1 << 16), 16);
        EXPECT_NEAR(sig::cents(sig::peakHz(mags, kRate, 20.0, 0.45 * kRate), hz), 0.0, 1.0) << hz;
    }
}

TEST_P(SubShape, HasItsLevelAndNoOffset)
{
    // 100 Hz over 48000 samples is 100 whole cycles, so no partial cycle can shift the mean.
    const SubOscillator::Params p{100.0f, GetParam().wave, 0.0f};
    const auto x = render(p, 48000);
    EXPECT_NEAR(sig::peak(x), GetParam().peak, 0.01);
    double sum = 0.0;
    for (float v : x)
        sum += v;
    EXPECT_NEAR(sum / (double)x.size(), 0.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SubShape,
                         ::testing::Values(ShapeCase{SubOscillator::kSine, 1.0f},
                                           ShapeCase{SubOscillator::kTriangle, 1.0f},
                                           ShapeCase{SubOscillator::kSquare, SubOscillator::kSquareGain},
                                           ShapeCase{SubOscillator::kSaw, SubOscillator::kSawGain}),
                         [](const auto& info)
                         { return std::string(pl::choice::kSubWaves[(size_t)info.param.wave]); });

TEST(SubOscillator, PolyBlepAliasesFarLessThanTheNaiveShape)
{
    // Only nine harmonics fit below 24 kHz. The tenth, 26370 Hz, folds back to 21630 Hz, well away
    // from the windows around the true harmonics, so it counts as alias energy.
    constexpr double hz = 2637.0;
    for (int wave : {(int)SubOscillator::kSaw, (int)SubOscillator::kSquare})
    {
        const double smooth = aliasEnergy(render({(float)hz, wave, 0.0f}, 1 << 16), hz);
        const double naive = aliasEnergy(renderNaive(wave, hz, 1 << 16), hz);
        EXPECT_LT(10.0 * std::log10(smooth / naive), -10.0) << wave;
    }
}

TEST(SubOscillator, MixesItsLevelIntoBothChannelsOnlyWhenAudible)
{
    struct Case
    {
        float level;
        bool heard;
    };
    // Level 1.5 shows that gains above 1 are not clamped, and 0.0004 that a tiny but nonzero level
    // counts as silent.
    for (const auto& c : {Case{0.5f, true}, Case{1.5f, true}, Case{0.0f, false}, Case{0.0004f, false}})
    {
        SubOscillator sub;
        sub.prepare(kRate);
        sub.reset();
        // The channels start nonzero and with opposite signs, so overwriting instead of adding, or
        // swapping them, would show.
        std::vector<float> out(kStep), left(kStep, 0.25f), right(kStep, -0.25f);
        sub.process({220.0f, SubOscillator::kSaw, c.level}, out.data(), left.data(), right.data(), kStep);
        EXPECT_GT(sig::peak(out), 0.1) << "the signal is rendered for oscillator B either way";
        for (int i = 0; i < kStep; ++i)
        {
            const float added = c.heard ? c.level * out[(size_t)i] : 0.0f;
            EXPECT_FLOAT_EQ(left[(size_t)i], 0.25f + added) << c.level;
            EXPECT_FLOAT_EQ(right[(size_t)i], -0.25f + added) << c.level;
        }
    }
}

TEST(SubOscillator, ResetRestartsTheWaveform)
{
    SubOscillator sub;
    sub.prepare(kRate);
    sub.reset();
    const SubOscillator::Params p{333.0f, SubOscillator::kSquare, 0.0f};
    std::vector<float> first(kStep), again(kStep), l(kStep), r(kStep);
    sub.process(p, first.data(), l.data(), r.data(), kStep);
    // Blocks of 32 down to 26 samples leave the wave about 0.63 into a cycle, so the repeat can
    // match only if reset really rewinds it.
    for (int i = 0; i < 7; ++i)
        sub.process(p, again.data(), l.data(), r.data(), kStep - i);
    sub.reset();
    sub.process(p, again.data(), l.data(), r.data(), kStep);
    EXPECT_EQ(first, again);
}

TEST(SubOscillator, StaysBoundedAtAndBeyondItsHighestFrequency)
{
    for (int wave = 0; wave < 4; ++wave)
        for (float hz : {0.0f, 0.45f * (float)kRate, 1.0e6f})
        {
            const auto x = render({hz, wave, 0.0f}, 4096);
            EXPECT_TRUE(sig::allFinite(x)) << wave << " " << hz;
            EXPECT_LE(sig::peak(x), 1.5) << wave << " " << hz;
        }
}

// The polynomial sine the sine sub (and Steam's bubbles) read every sample,
// against the library's.
TEST(SineOfTurns, StaysWithinThreeTenMillionthsOfTheSineOverACycle)
{
    double worst = 0.0;
    float worstAt = 0.0f;
    constexpr int kSteps = 1 << 20;
    for (int i = 0; i < kSteps; ++i)
    {
        // Dividing a whole number below 2^20 by 2^20 is exact in float, so the measured error
        // comes from the sine alone.
        const float phase = (float)i / (float)kSteps;
        const double error =
            std::abs((double)pl::dsp::sineOfTurns(phase) - std::sin(2.0 * std::numbers::pi * (double)phase));
        if (error > worst) worst = error, worstAt = phase;
    }
    EXPECT_LT(worst, 3.0e-7) << "at phase " << worstAt;
    // The quarter points are exact enough to keep a sine's peaks and zeros.
    EXPECT_NEAR(pl::dsp::sineOfTurns(0.25f), 1.0f, 3.0e-7f);
    EXPECT_NEAR(pl::dsp::sineOfTurns(0.75f), -1.0f, 3.0e-7f);
    EXPECT_NEAR(pl::dsp::sineOfTurns(0.0f), 0.0f, 1.0e-7f);
}
