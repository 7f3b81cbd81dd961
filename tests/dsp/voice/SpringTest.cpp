/*
 * Plays clicks and noise through Spring and judges the result by its spectrum, its decay time or
 * exact sample comparison. Most tests build a parameter set with struck(), send a click through
 * strike() and run(), which start a fresh Spring each time, and then look for peaks near the
 * frequencies the model should produce. Tests about history, such as caching, mix ramps and reset,
 * keep their own Spring objects instead, because there the outcome depends on what earlier process
 * calls left behind. In each case prepare comes before the first process call, and process
 * overwrites the buffers it is given.
 */
#include "dsp/voice/Spring.h"

#include "params/Choices.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using pl::dsp::Spring;
namespace sig = pl::test::sig;

constexpr double kRate = 48000.0;
// Samples per process call. Parameters are handed over once per call, so this is also the length
// over which a mix change is ramped: 32 samples, or 0.67 ms at 48 kHz.
constexpr int kStep = 32;

struct Stereo
{
    std::vector<float> left, right;
};

// Equal temperament with note 69 at 440 Hz and 12 notes to the octave: note 57 gives 440 · 2^-1 =
// 220 Hz, note 36 about 65.4 Hz.
double noteHz(double note)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

// Fully wet, no stereo detune or spread, bright, with a decay that dies out
// well inside a few seconds, so a rectangular FFT frame holds the whole ring.
Spring::Params struck(int model, double hz)
{
    // A structure of 0.5 is the neutral point: harmonic partials then fall on whole multiples of
    // the frequency, which many tests below rely on when they look at 2 or 3 times the note.
    // Designated initialisers must stay in the order in which Params declares its fields.
    return {.model = model,
            .frequency = (float)hz,
            .decay = 0.3f,
            .tone = 1.0f,
            .structure = 0.5f,
            .position = 0.3f,
            .width = 0.0f,
            .mix = 1.0f};
}

// Runs `input` (both channels) through a freshly reset Spring in control steps.
Stereo run(const Spring::Params& p, const std::vector<float>& input, double rate = kRate)
{
    Spring spring;
    spring.prepare(rate);
    spring.reset();
    // process works in place, so both channels start as copies of the input and end up holding the
    // output.
    Stereo out{input, input};
    // The last call is shortened to what is left, so the input length need not be a multiple of
    // kStep; the decay test depends on this. An empty input makes no call at all.
    for (size_t i = 0; i < input.size(); i += kStep)
        spring.process(p, out.left.data() + i, out.right.data() + i,
                       (int)std::min<size_t>(kStep, input.size() - i));
    return out;
}

// The ringing after a small click.
Stereo strike(const Spring::Params& p, int samples, double rate = kRate)
{
    // Needs at least one sample, since the click is written to index 0. The rest stays silent, so
    // with a fully wet mix whatever follows is the resonator's own ringing.
    std::vector<float> input((size_t)samples, 0.0f);
    input[0] = 0.1f;
    return run(p, input, rate);
}

// Repeatable noise from a linear congruential generator: the same seed gives the same samples, so
// two springs can be fed identical input and compared exactly.
std::vector<float> noise(int samples, float amplitude, std::uint32_t seed = 99)
{
    std::vector<float> x((size_t)samples);
    for (auto& v : x)
    {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined and is what keeps the
        // sequence going.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits run from 0 to 2^24 - 1, which a float holds exactly. Dividing by 2^23
        // and subtracting 1 maps them to -1 up to just under 1; a value of 2^23 gives 0.
        v = amplitude * ((float)(seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

// For amplitude ratios: 10 gives 20 dB, 0.1 gives -20 dB. Energy ratios need 10 · log10 instead,
// as the tone test does.
double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace

// ---- modal bodies -----------------------------------------------------------

TEST(Spring, ModalRatiosAreStretchedByTheStructure)
{
    // The exponent is 1 at structure 0.5, 0.825 at 0 and 1.175 at 1, so the eighth partial moves
    // from 8 times the note to about 5.6 or 11.5 times. The tolerance grows with k to stay roughly
    // relative.
    for (float structure : {0.0f, 0.3f, 0.5f, 1.0f})
        for (int k = 0; k < Spring::kPartials; ++k)
            EXPECT_NEAR(Spring::partialRatio(Spring::kHarmonic, k, structure),
                        std::pow((double)(k + 1), 1.0 + 0.35 * (structure - 0.5)), 1e-4 * (k + 1));
    // Spot checks of the bodies' characters: a bell's hum below its note, a bar's steep overtones.
    EXPECT_FLOAT_EQ(Spring::partialRatio(Spring::kBell, 0, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Spring::partialRatio(Spring::kBar, 7, 0.5f), 62.0f);
    EXPECT_FLOAT_EQ(Spring::partialRatio(Spring::kBowl, 1, 0.5f), 1.004f);
}

struct ModalCase
{
    int model;
    float structure;
};

class SpringModal : public ::testing::TestWithParam<ModalCase>
{
};

TEST_P(SpringModal, RingsAtItsPartials)
{
    constexpr double hz = 1000.0;
    auto p = struck(GetParam().model, hz);
    p.structure = GetParam().structure;
    // 2^17 samples last 2.73 s at 48 kHz and match the FFT order of 17 below; the two must change
    // together. The bins are then about 0.37 Hz apart.
    const auto ring = strike(p, 1 << 17).left;
    const auto mags = sig::spectrum(ring, 17, 0, true);
    const double loudest = sig::peakMagnitude(mags, kRate, 10, kRate / 2);

    std::vector<double> partials;
    for (int k = 0; k < Spring::kPartials; ++k)
        partials.push_back(hz * Spring::partialRatio(p.model, k, p.structure));
    int heard = 0;
    for (double f : partials)
    {
        // Partials from 21.6 kHz up are expected to be silent and have a test of their own, so
        // they are not searched for here.
        if (f >= 0.45 * kRate) continue;
        ++heard;
        // Within ±0.1 % of its place each partial must reach a hundredth of the loudest peak, that
        // is -40 dB.
        EXPECT_GT(sig::peakMagnitude(mags, kRate, f * 0.999, f * 1.001), 0.01 * loudest) << f;
        const double found = sig::peakHz(mags, kRate, f * 0.99, f * 1.01);
        // The ±1 % window can also contain a neighbouring partial, and the louder of the two wins
        // the peak search. The peak is therefore compared with whichever partial lies closest, not
        // only with the one being looked for.
        double nearest = 1e9;
        for (double g : partials)
            nearest = std::min(nearest, std::abs(sig::cents(found, g)));
        EXPECT_LT(nearest, 3.0) << "partial " << f << " found at " << found;
    }
    // Guards against a pass in which every partial was skipped and nothing was measured.
    EXPECT_GT(heard, 0);
}

INSTANTIATE_TEST_SUITE_P(Bodies, SpringModal,
                         ::testing::Values(ModalCase{Spring::kBell, 0.5f}, ModalCase{Spring::kGlass, 0.5f},
                                           ModalCase{Spring::kBowl, 0.5f}, ModalCase{Spring::kBar, 0.5f},
                                           ModalCase{Spring::kPlate, 0.5f},
                                           ModalCase{Spring::kHarmonic, 0.5f},
                                           ModalCase{Spring::kHarmonic, 0.0f},
                                           ModalCase{Spring::kHarmonic, 1.0f},
                                           ModalCase{Spring::kBell, 1.0f}),
                         [](const auto& info)
                         {
                             // Test names must be unique and made of letters, digits and
                             // underscores. Some models appear with several structures, so the
                             // structure is added as a whole percentage, such as _structure50;
                             // rounding avoids a value cut short by float error.
                             return std::string(pl::choice::kSpringModels[(size_t)info.param.model]) +
                                    "_structure" +
                                    std::to_string((int)std::lround(100 * info.param.structure));
                         });

TEST(Spring, PartialsAboveTheBandAreSilentNotAliased)
{
    // A bar at 1 kHz: partials at 26.2, 36.5, 48.7 and 62 kHz lie above 0.45 × 48 kHz.
    // Folded back they would stand out of the smooth skirts of the partials that do sound.
    const auto ring = strike(struck(Spring::kBar, 1000.0), 1 << 17).left;
    // Same order as the 1 << 17 samples struck above, so the frame covers the ring from the click
    // on.
    const auto mags = sig::spectrum(ring, 17, 0, true);
    auto level = [&](double f) { return sig::peakMagnitude(mags, kRate, f * 0.997, f * 1.003); };
    for (double ratio : {26.2, 36.5, 48.7, 62.0})
    {
        // Folds the partial around the nearest multiple of the sample rate. 26.2 kHz would land at
        // 48 - 26.2 = 21.8 kHz, and 48.7 kHz at 0.7 kHz.
        const double alias = std::abs(kRate * std::round(ratio * 1000.0 / kRate) - ratio * 1000.0);
        // Reference level from 3 % to either side. The windows are only ±0.3 % wide, so they do
        // not overlap the alias itself. Taking the louder side allows for a sloping skirt.
        const double around = std::max(level(alias * 0.97), level(alias * 1.03));
        EXPECT_LT(level(alias), 2.0 * around) << alias;
    }
    // The same measure does see a partial that sounds (17.5 kHz).
    EXPECT_GT(level(17500.0), 10.0 * std::max(level(17500.0 * 0.97), level(17500.0 * 1.03)));
}

TEST(Spring, StrikePositionLowersThePartialsItsNodesSitOn)
{
    // At the middle, sin(0.5·(k + 1)·π) vanishes for the even harmonics: they keep only the 30 % floor.
    auto middle = struck(Spring::kHarmonic, 300.0), quarter = middle;
    middle.position = 0.5f;
    // Partial weights follow 0.3 + 0.7 · |sin(position · (k + 1) · π)|. At a quarter the second
    // partial gets the full 1.0 and the first about 0.795, so the expected ratios below are 0.3
    // and 1 / 0.795 = 1.26.
    quarter.position = 0.25f;
    const auto a = sig::spectrum(strike(middle, 1 << 16).left, 16, 0, true);
    const auto b = sig::spectrum(strike(quarter, 1 << 16).left, 16, 0, true);
    auto level = [](const std::vector<float>& m, double f)
    { return sig::peakMagnitude(m, kRate, f * 0.99, f * 1.01); };
    EXPECT_NEAR(level(a, 600.0) / level(b, 600.0), 0.3,
                0.03); // 2nd: node at the middle, antinode at a quarter
    // 1st: antinode at the middle, 0.3 + 0.7·sin(π/4) at a quarter.
    EXPECT_NEAR(level(a, 300.0) / level(b, 300.0), 1.0 / (0.3 + 0.7 * std::sin(0.25 * std::numbers::pi)),
                0.05);
}

TEST(Spring, WidthSpreadsOddAndEvenPartialsApart)
{
    auto p = struck(Spring::kHarmonic, 300.0);
    const auto centred = strike(p, 1 << 15);
    // With no width the channels must match sample for sample. ASSERT stops at the first mismatch
    // instead of reporting thousands.
    for (size_t i = 0; i < centred.left.size(); ++i)
        ASSERT_NEAR(centred.left[i], centred.right[i], 1e-7) << i;
    p.width = 1.0f;
    const auto wide = strike(p, 1 << 15);
    const auto l = sig::spectrum(wide.left, 15, 0, true), r = sig::spectrum(wide.right, 15, 0, true);
    auto level = [](const std::vector<float>& m, double f)
    { return sig::peakMagnitude(m, kRate, f * 0.99, f * 1.01); };
    // 12 dB is about a factor of 4 in amplitude. Checking one partial on each side shows that the
    // spread alternates and is not a plain balance shift.
    EXPECT_GT(db(level(l, 300.0) / level(r, 300.0)), 12.0);  // first partial (k = 0) to the left
    EXPECT_LT(db(level(l, 600.0) / level(r, 600.0)), -12.0); // second to the right
}

// ---- waveguides -------------------------------------------------------------

struct VoicingCase
{
    float tone, structure;
};

// Tone and structure alter the string's loop, yet the fundamental must stay within 5 cents for
// each voicing, at both rates and over five octaves.
TEST(Spring, StringStaysInTuneAcrossTheKeyboard)
{
    for (double rate : {48000.0, 96000.0})
        for (const auto& v : {VoicingCase{0.6f, 0.5f}, VoicingCase{0.3f, 0.5f}, VoicingCase{1.0f, 0.0f},
                              VoicingCase{1.0f, 1.0f}, VoicingCase{0.5f, 0.2f}})
            for (int note = 36; note <= 96; note += 6)
            {
                auto p = struck(Spring::kString, noteHz(note));
                p.tone = v.tone;
                p.structure = v.structure;
                p.decay = 0.35f;
                // Doubling the frame at 96 kHz keeps its duration at 2.73 s and the bins 0.37 Hz
                // apart. The long frame matters for low notes: at 65.4 Hz, 5 cents is only about
                // 0.19 Hz.
                const int order = rate > 50000.0 ? 18 : 17;
                const auto ring = strike(p, 1 << order, rate).left;
                const auto mags = sig::spectrum(ring, order, 0, true);
                const double f = noteHz(note);
                EXPECT_NEAR(sig::cents(sig::peakHz(mags, rate, f / 1.05, f * 1.05), f), 0.0, 5.0)
                    << "note " << note << " at " << rate << " Hz, tone " << v.tone << ", structure "
                    << v.structure;
            }
}

TEST(Spring, DispersionStretchesOrSqueezesTheOvertones)
{
    // Structure below the middle makes the loop's delay fall with frequency (stretched
    // overtones, like a stiff string); above it, rise slightly (squeezed).
    struct Case
    {
        float structure;
        double hz;
        int harmonic;
        double loCents, hiCents; // the overtone against harmonic × the measured fundamental
    };
    // With structure 0 the 4th harmonic of 1 kHz must lie at least 30 cents sharp, above about
    // 4070 Hz. With structure 1 the 8th harmonic of 2 kHz must be 3 to 30 cents flat, roughly
    // 15972 down to 15725 Hz.
    for (const auto& c : {Case{0.0f, 1000.0, 4, 30.0, 200.0}, Case{0.5f, 1000.0, 4, -2.0, 2.0},
                          Case{0.5f, 2000.0, 8, -2.0, 2.0}, Case{1.0f, 2000.0, 8, -30.0, -3.0}})
    {
        auto p = struck(Spring::kString, c.hz);
        p.structure = c.structure;
        const auto mags = sig::spectrum(strike(p, 1 << 17).left, 17, 0, true);
        // The measured fundamental serves as the reference, so a slight mistuning of the whole
        // string is not mistaken for stretch.
        const double first = sig::peakHz(mags, kRate, c.hz * 0.97, c.hz * 1.03);
        const double overtone = c.harmonic * first;
        // The ±4 % window covers about -71 to +68 cents, so no larger offset can be measured; a
        // case with more stretch needs a wider window.
        const double offset =
            sig::cents(sig::peakHz(mags, kRate, overtone * 0.96, overtone * 1.04), overtone);
        EXPECT_GT(offset, c.loCents) << c.structure << " " << c.hz;
        EXPECT_LT(offset, c.hiCents) << c.structure << " " << c.hz;
    }
}

TEST(Spring, WidthDetunesTheTwoStringsApart)
{
    auto p = struck(Spring::kString, 220.0);
    p.width = 1.0f;
    const auto ring = strike(p, 1 << 17);
    const double left = sig::peakHz(sig::spectrum(ring.left, 17, 0, true), kRate, 210, 230);
    const double right = sig::peakHz(sig::spectrum(ring.right, 17, 0, true), kRate, 210, 230);
    // About 6.9 cents, so the left string should sound near 219.1 Hz and the right near 220.9 Hz.
    const double detune = sig::cents(1.004, 1.0); // left loop longer, right shorter, by 0.4 %
    EXPECT_NEAR(sig::cents(left, 220.0), -detune, 1.0);
    EXPECT_NEAR(sig::cents(right, 220.0), detune, 1.0);
}

TEST(Spring, PickUpPositionNotchesHarmonics)
{
    // The comb delay is half the position times the period: at 0.5, every 4th harmonic cancels.
    auto p = struck(Spring::kString, 220.0);
    p.position = 0.5f;
    const auto mags = sig::spectrum(strike(p, 1 << 17).left, 17, 0, true);
    auto level = [&](int h) { return sig::peakMagnitude(mags, kRate, 220.0 * h * 0.99, 220.0 * h * 1.01); };
    // The comb delay is a quarter period here, which is one whole cycle of the 4th harmonic and
    // two of the 8th. Neighbours such as the 3rd and 5th are out of step with it and remain, so
    // they serve as the reference.
    EXPECT_LT(db(level(4) / level(3)), -20.0);
    EXPECT_LT(db(level(4) / level(5)), -20.0);
    EXPECT_LT(db(level(8) / level(7)), -20.0);
}

TEST(Spring, PipeSoundsItsNoteWithOddHarmonicsOnly)
{
    for (int note : {45, 57, 69, 81})
    {
        const double f = noteHz(note);
        auto p = struck(Spring::kPipe, f);
        p.position = 0.1f;
        p.decay = 0.5f; // long enough for deep troughs between the resonances
        const auto mags = sig::spectrum(strike(p, 1 << 17).left, 17, 0, true);
        auto level = [&](int h) { return sig::peakMagnitude(mags, kRate, f * h * 0.99, f * h * 1.01); };
        EXPECT_NEAR(sig::cents(sig::peakHz(mags, kRate, f / 1.05, f * 1.05), f), 0.0, 5.0) << note;
        EXPECT_LT(sig::peakHz(mags, kRate, 20, 1.5 * f), 1.05 * f) << "nothing below the note, " << note;
        // Each even harmonic is compared with the odd one on either side, so the natural fall of
        // level with frequency cannot pass for a missing harmonic. -25 dB is about 6 % of the
        // amplitude.
        for (int even : {2, 4})
        {
            EXPECT_LT(db(level(even) / level(even - 1)), -25.0) << note << " harmonic " << even;
            EXPECT_LT(db(level(even) / level(even + 1)), -25.0) << note << " harmonic " << even;
        }
    }
}

// ---- decay, caching, mixing, bounds -------------------------------------------

TEST(Spring, RingingFallsBy60DbOverTheDecayTime)
{
    struct Case
    {
        int model;
        double weight; // how long the body rings relative to T
        double hz;
    };
    for (const auto& c :
         {Case{Spring::kHarmonic, 1.0, 220.0}, Case{Spring::kPlate, 1.0, 220.0},
          Case{Spring::kBar, 0.7, 220.0}, Case{Spring::kGlass, 1.2, 220.0}, Case{Spring::kBell, 1.6, 440.0},
          Case{Spring::kString, 1.0, 200.0}, Case{Spring::kPipe, 1.0, 200.0}})
        for (float decay : {0.2f, 0.45f, 0.6f})
        {
            auto p = struck(c.model, c.hz);
            p.decay = decay;
            // decayTime gives seconds and the weight scales them for the body: a bell is expected
            // to ring 1.6 times as long as a string at the same setting.
            const double expected = Spring::decayTime(decay) * c.weight;
            // 80 % of the expected time holds about 48 dB of the fall, and 4800 samples add 0.1 s.
            // Rendering grows with the decay time, which keeps long settings affordable.
            const auto ring = strike(p, (int)(expected * 0.8 * kRate) + 4800).left;
            const double measured = sig::decayTime60(ring, kRate, 0.01, 0.02, 40.0);
            EXPECT_NEAR(measured / expected, 1.0, 0.05) << "model " << c.model << ", decay " << decay;
        }
    EXPECT_NEAR(Spring::decayTime(0.0f), 0.08, 1e-6);
    EXPECT_NEAR(Spring::decayTime(1.0f), 15.0, 1e-3);
}

TEST(Spring, DullToneShortensAndLowersHighPartials)
{
    auto bright = struck(Spring::kHarmonic, 200.0), dull = bright;
    dull.tone = 0.0f;
    const auto b = strike(bright, 1 << 16).left, d = strike(dull, 1 << 16).left;
    const auto mb = sig::spectrum(b, 16, 0, true), md = sig::spectrum(d, 16, 0, true);
    // Energy around the 6th to 8th partials (1200, 1400 and 1600 Hz) relative to the 200 Hz
    // fundamental. Dividing by the fundamental removes any difference in overall loudness between
    // the two tones.
    auto share = [](const std::vector<float>& m)
    { return sig::bandEnergy(m, kRate, 1100, 1700) / sig::bandEnergy(m, kRate, 150, 250); };
    EXPECT_LT(10.0 * std::log10(share(md) / share(mb)), -10.0);
}

TEST(Spring, CoefficientsFollowOnlyChangesBeyondTheTolerance)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(Spring::Params&);
        // Whether the change must alter the output. If false, the samples must be bit for bit the
        // same, which shows that the old coefficients stayed in use.
        bool audible;
    };
    const Case cases[] = {
        {"nothing", [](Spring::Params&) {}, false},
        {"width by 5e-5", [](Spring::Params& p) { p.width += 5e-5f; }, false},
        {"frequency by 5e-5 relative", [](Spring::Params& p) { p.frequency *= 1.00005f; }, false},
        {"width by 1e-3", [](Spring::Params& p) { p.width += 1e-3f; }, true},
        {"frequency by 1e-3 relative", [](Spring::Params& p) { p.frequency *= 1.001f; }, true},
        {"decay by 1e-3", [](Spring::Params& p) { p.decay += 1e-3f; }, true},
        {"position by 1e-3", [](Spring::Params& p) { p.position += 1e-3f; }, true},
        {"model", [](Spring::Params& p) { p.model = Spring::kPlate; }, true},
        // Opposite changes of two parameters must not cancel out in the comparison.
        {"tone up, structure down",
         [](Spring::Params& p)
         {
             p.tone += 1e-3f;
             p.structure -= 1e-3f;
         },
         true},
    };
    auto base = struck(Spring::kBell, 330.0);
    // Middle values leave room on both sides; with struck()'s tone of 1.0, the raised tone below
    // would leave the 0 to 1 span.
    base.width = 0.5f;
    base.tone = 0.6f;
    const auto input = noise(64 * kStep, 0.3f);
    for (const auto& c : cases)
    {
        Spring a, b;
        a.prepare(kRate);
        b.prepare(kRate);
        auto changed = base;
        c.change(changed);
        Stereo oa{input, input}, ob{input, input};
        for (size_t i = 0; i < input.size(); i += kStep)
        {
            a.process(base, oa.left.data() + i, oa.right.data() + i, kStep);
            // Both springs take their first step with the base settings. From the second step on,
            // b sees the changed ones and has to weigh them against what it already holds; a never
            // sees a change and is the reference.
            b.process(i == 0 ? base : changed, ob.left.data() + i, ob.right.data() + i, kStep);
        }
        EXPECT_EQ(oa.left != ob.left, c.audible) << c.what;
    }
}

TEST(Spring, SilentMixIsSkippedWithoutTouchingTheBuffers)
{
    // A mix of 0.0004 counts as silent just like 0, so the output must equal the input exactly,
    // not merely closely.
    for (int model : {(int)Spring::kString, (int)Spring::kBell})
        for (float mix : {0.0f, 0.0004f})
        {
            auto p = struck(model, 220.0);
            p.mix = mix;
            const auto input = noise(20 * kStep, 0.5f);
            const auto out = run(p, input); // the first step also consumes the pending reset
            EXPECT_EQ(out.left, input) << model << " " << mix;
            EXPECT_EQ(out.right, input) << model << " " << mix;
        }
}

TEST(Spring, MixRampsAcrossTheStepButStartsInPlaceAfterAReset)
{
    for (int model : {(int)Spring::kString, (int)Spring::kGlass})
    {
        auto wet = struck(model, 220.0), dry = wet;
        dry.mix = 0.0f;
        const auto input = noise(kStep, 0.5f);
        std::vector<float> silence(kStep, 0.0f);

        // A: a skipped silent step, then full mix, which ramps from 0.
        // B: full mix from the reset on. Both resonators start from rest.
        Spring a, b;
        a.prepare(kRate);
        b.prepare(kRate);
        auto la = silence, ra = silence;
        // This step uses up the state in which the mix starts in place and leaves the mix at 0, so
        // the next call has something to ramp from.
        a.process(dry, la.data(), ra.data(), kStep);
        la = input;
        ra = input;
        a.process(wet, la.data(), ra.data(), kStep);
        auto lb = input, rb = input;
        b.process(wet, lb.data(), rb.data(), kStep);
        for (int i = 0; i < kStep; ++i)
        {
            // Runs from 1/32 on the first sample to exactly 1 on the last. Since b is fully wet
            // throughout, its output is the wet signal, and a must equal the dry input moved
            // towards it by m.
            const float m = (float)(i + 1) / kStep;
            EXPECT_NEAR(la[(size_t)i], input[(size_t)i] + (lb[(size_t)i] - input[(size_t)i]) * m, 1e-5f) << i;
        }
    }
}

TEST(Spring, ResetSilencesTheRinging)
{
    for (int model = 0; model < Spring::kNumModels; ++model)
    {
        Spring spring;
        spring.prepare(kRate);
        const auto p = struck(model, 220.0);
        auto l = noise(kStep, 0.5f), r = l;
        double ringing = 0.0;
        for (int step = 0; step < 60; ++step)
        {
            spring.process(p, l.data(), r.data(), kStep);
            if (step >= 40) // a whole period after the burst has passed
                ringing = std::max(ringing, sig::peak(l));
            std::fill(l.begin(), l.end(), 0.0f);
            std::fill(r.begin(), r.end(), 0.0f);
        }
        // Without proof that the model was ringing, the silence after the reset would show
        // nothing.
        EXPECT_GT(ringing, 1e-3) << "model " << model;
        spring.reset();
        // 640 samples cover almost three periods of 220 Hz (218 samples each), so anything left in
        // a delay line would have time to come out. The buffers were zeroed above, and the result
        // must be exactly 0.
        for (int step = 0; step < 20; ++step)
        {
            spring.process(p, l.data(), r.data(), kStep);
            EXPECT_EQ(sig::peak(l) + sig::peak(r), 0.0) << "model " << model;
        }
    }
}

TEST(Spring, StaysFiniteAndBoundedForExtremeSettings)
{
    // The output is a blend of the dry signal and a wet signal that never reaches ±1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Peaks close to 4, far beyond full scale, to drive the resonators hard.
    const auto input = noise(1024, 4.0f);
    double dryPeak = sig::peak(input);
    for (double rate : {44100.0, 192000.0})
        for (int model = 0; model < Spring::kNumModels; ++model)
            for (float hz : {0.0f, 1.0f, 20.0f, 5000.0f, 0.45f * (float)rate, 1.0e6f, nan})
                for (float edge : {0.0f, 1.0f})
                {
                    Spring::Params p;
                    p.model = model;
                    p.frequency = hz;
                    p.decay = 1.0f;
                    p.tone = edge;
                    p.structure = edge;
                    // Runs opposite to tone and structure, so that both ends of the position range
                    // are covered too.
                    p.position = 1.0f - edge;
                    p.width = 1.0f;
                    p.mix = 1.0f;
                    const auto out = run(p, input, rate);
                    EXPECT_TRUE(sig::allFinite(out.left) && sig::allFinite(out.right)) << model << " " << hz;
                    // A blend cannot exceed the larger of its two sources, hence the limit is the
                    // dry peak or 1; the small margin is for rounding.
                    EXPECT_LE(std::max(sig::peak(out.left), sig::peak(out.right)),
                              std::max(dryPeak, 1.0) + 1e-6)
                        << model << " " << hz;
                }
    // An unknown model, NaNs and values out of range all at once. Only finite output is required
    // here, with no bound on its level.
    Spring::Params hostile;
    hostile.model = 99;
    hostile.decay = nan;
    hostile.tone = -5.0f;
    hostile.structure = 7.0f;
    hostile.mix = nan;
    const auto out = run(hostile, input);
    EXPECT_TRUE(sig::allFinite(out.left) && sig::allFinite(out.right));
}

TEST(Spring, WaveguideLinesCoverTheLongestLoop)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        const int length = Spring::waveguideLength(rate);
        // A power of two has a single bit set, so it shares no bit with the number below it.
        EXPECT_EQ(length & (length - 1), 0) << rate;
        EXPECT_GE(length, rate / 12.0 + 16.0);
        // Together with the line above this demands the smallest power of two that fits. At 48 kHz
        // the need is 4000 + 16 = 4016, so 4096 passes while 2048 and 8192 do not.
        EXPECT_LT(length / 2, rate / 12.0 + 16.0);
        // A 20 Hz string, detuned longer by full width, plus four samples for the cubic read.
        EXPECT_GT(length, rate / 20.0 * 1.004 + 4.0);
    }
}
