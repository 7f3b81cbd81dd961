// The voice's signal path: who modulates whom, the pitch every part plays,
// both filters' cutoffs and routing, and the output stage's gains and pan.

#include "dsp/filters/FilterTheory.h"
#include "dsp/voice/Voice.h"
#include "dsp/voice/VoiceProbe.h"
#include "support/Measure.h"
#include "support/Signal.h"
#include "support/VoiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using namespace pl::test::voice_tests;
constexpr double kSettle = pl::test::kProbeSettle;
constexpr int kFm = 5, kRing = 6, kWarpOff = 0;

// A steady tone's line at `hz` and the share of its power elsewhere.
struct Purity
{
    double line = 0.0;
    double elsewhere = 0.0; // power outside the line, as a fraction of the total
};

Purity purity(const std::vector<float>& x, size_t from, double hz)
{
    const double line = pl::test::toneAmplitude(x.data() + from, (int)(x.size() - from), hz, kRate);
    const double total = std::pow(sig::rms(x, from), 2.0);
    return {line, std::max(total - 0.5 * line * line, 0.0) / total};
}

// --- who modulates whom -----------------------------------------------------

struct WarpCase
{
    const char* name;
    int mode;
    float warp;
    double lineWithoutModulator; // what remains of the carrier's line: FM plays it plain, RING scales it
};

void PrintTo(const WarpCase& c, std::ostream* os)
{
    *os << c.name;
}

class WarpOfA : public ::testing::TestWithParam<WarpCase>
{
};

// With oscillator B switched off, A's FM and RING have no modulator, not even
// what B left in its buffer the step before it was switched off.
TEST_P(WarpOfA, GetsNoModulatorWithoutOscillatorB)
{
    const auto& c = GetParam();
    VoiceRig plain(kRate);
    loadPlainSine(plain);
    plain.set(pid::b_wave, 5.0f);
    plain.set(pid::b_semi, 7.0f);
    VoiceRig warped = plain;
    warped.set(pid::a_wmode, (float)c.mode);
    warped.set(pid::a_warp, c.warp);
    warped.set(pid::b_level, 0.0f); // B unheard: only its part as modulator matters

    warped.set(pid::b_on, 1.0f);
    const auto modulated = warped.play(69, 0.1);
    warped.set(pid::b_on, 0.0f);
    const auto alone = warped.render(warped.samples(0.2));
    const auto reference = plain.play(69, 0.3);

    const size_t from = (size_t)warped.samples(kSettle);
    const auto withB = purity(modulated.left, (size_t)warped.samples(0.02), 440.0);
    const auto withoutB = purity(alone.left, from, 440.0);
    const auto unwarped = purity(reference.left, (size_t)plain.samples(0.1), 440.0);
    EXPECT_GT(withB.elsewhere, 0.05) << "B should modulate A while it is on";
    EXPECT_LT(withoutB.elsewhere, 1e-4);
    EXPECT_NEAR(withoutB.line / unwarped.line, c.lineWithoutModulator, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Voice, WarpOfA,
                         ::testing::Values(WarpCase{"Fm", kFm, 1.0f, 1.0},
                                           WarpCase{"Ring", kRing, 0.4f, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

class WarpOfB : public ::testing::TestWithParam<int>
{
};

// B in FM or RING is modulated by the sub even at sub level 0, and the sub is
// heard only by its level: adding level s adds exactly s times the sub.
TEST_P(WarpOfB, HearsTheSubEvenWhenNobodyElseDoes)
{
    VoiceRig rig(kRate);
    loadPlainSine(rig);
    rig.set(pid::a_on, 0.0f);
    rig.set(pid::b_on, 1.0f);
    rig.set(pid::b_morph, 0.0f);
    rig.set(pid::b_detune, 0.0f);
    rig.set(pid::b_fine, 0.0f);
    rig.set(pid::b_wmode, (float)GetParam());
    rig.set(pid::b_warp, 0.5f);
    rig.set(pid::sub_level, 0.0f);
    VoiceRig unwarped = rig, heard = rig;
    unwarped.set(pid::b_wmode, (float)kWarpOff);
    constexpr float kSubLevel = 0.3f;
    heard.set(pid::sub_level, kSubLevel);

    const double seconds = 0.3;
    const auto silentSub = rig.play(69, seconds), plainB = unwarped.play(69, seconds),
               audibleSub = heard.play(69, seconds);
    const size_t from = (size_t)rig.samples(kSettle);
    EXPECT_GT(purity(silentSub.left, from, 440.0).elsewhere, 0.05) << "the sub should modulate B";
    EXPECT_LT(purity(plainB.left, from, 440.0).elsewhere, 1e-4);

    std::vector<float> added(audibleSub.left.size());
    for (size_t i = 0; i < added.size(); ++i)
        added[i] = audibleSub.left[i] - silentSub.left[i];
    const float ampVel = rig.params[pid::amp_vel];
    const double voiceGain = (ampVel * 1.0 + 1.0 - ampVel) * 0.5;
    const auto sub = purity(added, from, 220.0);
    EXPECT_NEAR(sub.line, kSubLevel * voiceGain, 1e-4);
    EXPECT_LT(sub.elsewhere, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Voice, WarpOfB, ::testing::Values(kFm, kRing),
                         [](const auto& info) { return std::string(info.param == kFm ? "Fm" : "Ring"); });

// --- the pitch every part plays ---------------------------------------------

struct PitchCase
{
    const char* name;
    int note;
    void (*patch)(VoiceRig&);
    double semitones; // what the voice's pitch rules give
};

void PrintTo(const PitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class VoicePitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P(VoicePitch, FollowsTheNoteBendOctaveAndTuning)
{
    const auto& c = GetParam();
    VoiceRig rig(kRate);
    loadPlainSine(rig);
    c.patch(rig);
    const auto out = rig.play(c.note, kSettle + 0.25);
    const int from = rig.samples(kSettle);
    const double hz =
        pl::test::zeroCrossingFrequency(out.left.data() + from, (int)out.left.size() - from, kRate);
    EXPECT_NEAR(sig::cents(hz, sig::noteHz(c.semitones)), 0.0, 0.5);
}

void bOnly(VoiceRig& r)
{
    r.set(pid::a_on, 0.0f);
    r.set(pid::b_on, 1.0f);
    r.set(pid::b_morph, 0.0f);
    r.set(pid::b_detune, 0.0f);
}

const PitchCase kPitches[] = {
    {"TheNote", 57, [](VoiceRig&) {}, 57.0},
    {"BentDownByTheWholeRange", 64,
     [](VoiceRig& r)
     {
         r.set(pid::v_bend, 12.0f);
         r.context.pitchBend = -1.0f;
     },
     52.0},
    {"BentPartWay", 64,
     [](VoiceRig& r)
     {
         r.set(pid::v_bend, 7.0f);
         r.context.pitchBend = 0.5f;
     },
     67.5},
    {"OctaveShift", 72, [](VoiceRig& r) { r.set(pid::v_oct, -2.0f); }, 48.0},
    {"SemitonesAndFine", 60,
     [](VoiceRig& r)
     {
         r.set(pid::a_semi, 5.0f);
         r.set(pid::a_fine, -30.0f);
     },
     64.7},
    {"HalfKeyTracking", 84, [](VoiceRig& r) { r.set(pid::a_ktrk, 0.5f); }, 72.0},
    {"NoKeyTracking", 40, [](VoiceRig& r) { r.set(pid::a_ktrk, 0.0f); }, 60.0},
    {"OscillatorBTuned", 69,
     [](VoiceRig& r)
     {
         bOnly(r);
         r.set(pid::b_semi, -12.0f);
         r.set(pid::b_fine, 25.0f);
     },
     57.25},
    {"OscillatorBKeyTracking", 45,
     [](VoiceRig& r)
     {
         bOnly(r);
         r.set(pid::b_fine, 0.0f);
         r.set(pid::b_ktrk, 0.25f);
     },
     56.25},
    {"SubAnOctaveDown", 69,
     [](VoiceRig& r)
     {
         r.set(pid::a_on, 0.0f);
         r.set(pid::sub_level, 1.0f);
     },
     57.0},
    {"SubTwoOctavesDownAndBent", 69,
     [](VoiceRig& r)
     {
         r.set(pid::a_on, 0.0f);
         r.set(pid::sub_level, 1.0f);
         r.set(pid::sub_oct, 1.0f);
         r.context.pitchBend = 1.0f;
     },
     47.0},
};

INSTANTIATE_TEST_SUITE_P(Voice, VoicePitch, ::testing::ValuesIn(kPitches),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the filters' cutoffs -----------------------------------------------------

constexpr int kProbeNote = 81;
constexpr float kCutoff = 1000.0f;

// The probe tone through state-variable low-passes without resonance, so the
// gain tells the cutoff; the filter envelope sits at its sustain from the start.
void probedLowPass(VoiceRig& r, int filter)
{
    loadPlainSine(r);
    r.set(pid::fe_a, 0.0005f);
    r.set(pid::fe_d, 0.0005f);
    r.set(pid::fe_s, 0.5f);
    r.set(pid::f1_ktrk, 0.0f);
    if (filter == 1)
    {
        r.set(pid::f1_on, 1.0f);
        r.set(pid::f1_type, 1.0f); // LP 12
        r.set(pid::f1_reso, 0.0f);
        r.set(pid::f1_cutoff, kCutoff);
    }
    else
    {
        r.set(pid::f2_on, 1.0f);
        r.set(pid::f2_type, 0.0f); // LP 12
        r.set(pid::f2_reso, 0.0f);
        r.set(pid::f2_cutoff, kCutoff);
    }
}

struct CutoffCase
{
    const char* name;
    int filter;
    float velocity;
    void (*patch)(VoiceRig&);
    double leftOctaves, rightOctaves; // above kCutoff, by the cutoff rules
};

void PrintTo(const CutoffCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilterCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P(FilterCutoff, FollowsKeyVelocityEnvelopeAndSpread)
{
    const auto& c = GetParam();
    VoiceRig rig(kRate);
    probedLowPass(rig, c.filter);
    c.patch(rig);
    const auto gain = pl::test::filterGain(rig, kProbeNote, c.velocity);
    const double hz = sig::noteHz(kProbeNote);
    EXPECT_NEAR(std::log2(pl::test::lowPassCutoffFor(gain.left, hz, kRate) / kCutoff), c.leftOctaves, 0.005);
    EXPECT_NEAR(std::log2(pl::test::lowPassCutoffFor(gain.right, hz, kRate) / kCutoff), c.rightOctaves,
                0.005);
}

// Octaves the filter envelope adds at sustain 0.5 with amount a, sensitivity s, velocity v.
constexpr double envelopeOctaves(double a, double s, double v)
{
    return 8.0 * a * 0.5 * (1.0 - s + s * v);
}

const CutoffCase kCutoffs[] = {
    {"Filter1Plain", 1, 1.0f, [](VoiceRig&) {}, 0.0, 0.0},
    {"Filter1KeyTracking", 1, 1.0f, [](VoiceRig& r) { r.set(pid::f1_ktrk, 0.5f); }, 0.5 * 21 / 12.0,
     0.5 * 21 / 12.0},
    {"Filter1Velocity", 1, 0.2f, [](VoiceRig& r) { r.set(pid::f1_vel, 0.5f); }, 4 * 0.5 * (0.2 - 0.5),
     4 * 0.5 * (0.2 - 0.5)},
    {"Filter1Envelope", 1, 0.6f,
     [](VoiceRig& r)
     {
         r.set(pid::f1_env, 0.25f);
         r.set(pid::fe_vel, 0.5f);
     },
     envelopeOctaves(0.25, 0.5, 0.6), envelopeOctaves(0.25, 0.5, 0.6)},
    {"Filter1Spread", 1, 1.0f, [](VoiceRig& r) { r.set(pid::f1_spread, 0.8f); }, -0.4, 0.4},
    {"Filter2Plain", 2, 1.0f, [](VoiceRig&) {}, 0.0, 0.0},
    {"Filter2KeyTracking", 2, 1.0f, [](VoiceRig& r) { r.set(pid::f2_ktrk, 1.0f); }, 21 / 12.0, 21 / 12.0},
    {"Filter2Envelope", 2, 0.3f,
     [](VoiceRig& r)
     {
         r.set(pid::f2_env, -0.3f);
         r.set(pid::fe_vel, 0.8f);
     },
     envelopeOctaves(-0.3, 0.8, 0.3), envelopeOctaves(-0.3, 0.8, 0.3)},
    {"Filter2IgnoresDriftVelocityAndSpread", 2, 0.2f,
     [](VoiceRig& r)
     {
         r.set(pid::v_drift, 1.0f);
         r.set(pid::f1_vel, 1.0f);
         r.set(pid::f1_spread, 1.0f);
     },
     0.0, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Voice, FilterCutoff, ::testing::ValuesIn(kCutoffs),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the output stage ---------------------------------------------------------

struct OutputCase
{
    const char* name;
    float velocity;
    void (*patch)(VoiceRig&);
    double hz;
    double left, right; // amplitudes by the level, ring, pan and gain rules
};

void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputStage : public ::testing::TestWithParam<OutputCase>
{
};

TEST_P(OutputStage, GivesEachPartItsLevelPanAndTheVoiceGain)
{
    const auto& c = GetParam();
    VoiceRig rig(kRate);
    loadPlainSine(rig);
    c.patch(rig);
    const auto heard = pl::test::toneOfNote(rig, 69, c.hz, c.velocity);
    EXPECT_NEAR(heard.left, c.left, 1e-4);
    EXPECT_NEAR(heard.right, c.right, 1e-4);
}

// The voice gain at velocity v with the default amp velocity sensitivity 0.5.
constexpr double voiceGain(double v)
{
    return (0.5 * v + 1.0 - 0.5) * 0.5;
}

// Every wavetable frame peaks at 0.95, the first frame of the first table is a sine.
constexpr double kSine = 0.95;

// Oscillator pan 0.5: angle (0.5 + 1)·π/4.
const double kPanLeft = std::numbers::sqrt2 * std::cos(0.75 * std::numbers::pi / 2.0);
const double kPanRight = std::numbers::sqrt2 * std::sin(0.75 * std::numbers::pi / 2.0);
const double kRingHz = 440.0 * (1.0 + std::exp2(7.0 / 12.0));

const OutputCase kOutputs[] = {
    {"OscillatorLevel", 0.6f, [](VoiceRig& r) { r.set(pid::a_level, 0.7f); }, 440.0,
     kSine * 0.7 * voiceGain(0.6), kSine * 0.7 * voiceGain(0.6)},
    {"OscillatorPan", 1.0f, [](VoiceRig& r) { r.set(pid::a_pan, 0.5f); }, 440.0,
     kSine * 0.8 * voiceGain(1) * kPanLeft, kSine * 0.8 * voiceGain(1) * kPanRight},
    {"SubLevel", 1.0f,
     [](VoiceRig& r)
     {
         r.set(pid::a_on, 0.0f);
         r.set(pid::sub_level, 0.6f);
     },
     220.0, 0.6 * voiceGain(1), 0.6 * voiceGain(1)},
    // Both oscillators silent but ringing: the product of two sines puts half
    // of 1.4 × ring × their amplitudes at their sum.
    {"Ring", 1.0f,
     [](VoiceRig& r)
     {
         r.set(pid::a_level, 0.0f);
         r.set(pid::b_on, 1.0f);
         r.set(pid::b_morph, 0.0f);
         r.set(pid::b_level, 0.0f);
         r.set(pid::b_detune, 0.0f);
         r.set(pid::b_fine, 0.0f);
         r.set(pid::b_semi, 7.0f);
         r.set(pid::ring_level, 0.5f);
     },
     kRingHz, 0.5 * 1.4 * 0.5 * kSine* kSine* voiceGain(1), 0.5 * 1.4 * 0.5 * kSine* kSine* voiceGain(1)},
};

INSTANTIATE_TEST_SUITE_P(Voice, OutputStage, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

struct GlideCase
{
    const char* name;
    int destination;
    void (*patch)(VoiceRig&); // only the part under test is heard, at the level kFrom
};

void PrintTo(const GlideCase& c, std::ostream* os)
{
    *os << c.name;
}

class LevelGlide : public ::testing::TestWithParam<GlideCase>
{
};

constexpr float kFrom = 0.2f, kTo = 1.0f;

// A level that the matrix moves between two steps glides across the next
// step, as the oscillators' levels do, instead of jumping at the step rate.
TEST_P(LevelGlide, MovesAcrossTheStepInAStraightLine)
{
    const auto& c = GetParam();
    VoiceRig rig(kRate);
    loadPlainSine(rig);
    c.patch(rig);
    rig.route(0, mod::kMacro1, c.destination, kTo - kFrom);
    rig.start(69);
    rig.render(rig.samples(kSettle));

    VoiceRig steady = rig;
    rig.set(pid::macro1, 1.0f);
    const auto moved = rig.render(VoiceRig::kStep), held = steady.render(VoiceRig::kStep);
    int checked = 0;
    for (int i = 0; i < VoiceRig::kStep; ++i)
    {
        if (std::abs(held.left[(size_t)i]) < 1e-3f) continue;
        const double level = kFrom * moved.left[(size_t)i] / held.left[(size_t)i];
        EXPECT_NEAR(level, kFrom + (kTo - kFrom) * (i + 1) / VoiceRig::kStep, 1e-4) << "sample " << i;
        ++checked;
    }
    EXPECT_GT(checked, VoiceRig::kStep / 2);
}

INSTANTIATE_TEST_SUITE_P(Voice, LevelGlide,
                         ::testing::Values(GlideCase{"Sub", mod::kSubLevel,
                                                     [](VoiceRig& r)
                                                     {
                                                         r.set(pid::a_on, 0.0f);
                                                         r.set(pid::sub_level, kFrom);
                                                     }},
                                           GlideCase{"Ring", mod::kRingLevel,
                                                     [](VoiceRig& r)
                                                     {
                                                         r.set(pid::a_level, 0.0f);
                                                         r.set(pid::b_on, 1.0f);
                                                         r.set(pid::b_morph, 0.0f);
                                                         r.set(pid::b_level, 0.0f);
                                                         r.set(pid::b_semi, 7.0f);
                                                         r.set(pid::ring_level, kFrom);
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- panning, velocity, filter routing ----------------------------------------

class SpreadSlot : public ::testing::TestWithParam<float>
{
};

TEST_P(SpreadSlot, IsCentredWithoutVoiceSpreadAndPannedWithFullSpread)
{
    for (const float spread : {0.0f, 1.0f})
    {
        VoiceRig rig(kRate);
        loadPlainSine(rig);
        rig.set(pid::v_spread, spread);
        rig.voice.setSpread(GetParam());
        const auto out = rig.play(60, 0.1);
        if (spread == 0.0f)
            EXPECT_EQ(out.left, out.right);
        else
            EXPECT_NEAR(pl::test::panOf(out, (size_t)rig.samples(kSettle)), GetParam(), 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Voice, SpreadSlot, ::testing::Values(-1.0f, -0.4f, 0.7f, 1.0f));

struct VelocityCase
{
    float sensitivity; // amp_vel
    float velocity;
};

class AmpVelocity : public ::testing::TestWithParam<VelocityCase>
{
};

// The voice gain follows amp_vel·velocity + 1 − amp_vel: full sensitivity at
// velocity 0 is silence, none plays every velocity alike.
TEST_P(AmpVelocity, ScalesTheVoice)
{
    const auto [sensitivity, velocity] = GetParam();
    VoiceRig rig(kRate), full(kRate);
    loadPlainSine(rig);
    loadPlainSine(full);
    rig.set(pid::amp_vel, sensitivity);
    full.set(pid::amp_vel, 0.0f);
    const auto out = rig.play(60, 0.1, velocity), reference = full.play(60, 0.1, 1.0f);
    const double expected = sensitivity * velocity + 1.0 - sensitivity;
    if (expected == 0.0)
        EXPECT_EQ(sig::peak(out.left) + sig::peak(out.right), 0.0);
    else
        EXPECT_NEAR(sig::rms(out.left) / sig::rms(reference.left), expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Voice, AmpVelocity,
                         ::testing::Values(VelocityCase{1.0f, 0.0f}, VelocityCase{1.0f, 0.5f},
                                           VelocityCase{0.5f, 0.0f}, VelocityCase{0.0f, 0.0f}));

class ParallelBalance : public ::testing::TestWithParam<float>
{
};

// At the ends of the balance only one of the parallel filters is heard.
TEST_P(ParallelBalance, AtItsEndsLetsOnlyOneFilterThrough)
{
    VoiceRig parallel(kRate);
    parallel.set(pid::v_drift, 0.0f);
    parallel.set(pid::f1_type, 1.0f); // LP 12
    parallel.set(pid::f1_cutoff, 400.0f);
    parallel.set(pid::f2_on, 1.0f);
    parallel.set(pid::f2_type, 2.0f); // HP 12
    parallel.set(pid::f2_cutoff, 4000.0f);
    VoiceRig first = parallel, second = parallel;
    parallel.set(pid::f2_route, 1.0f);
    parallel.set(pid::f2_balance, GetParam());
    first.set(pid::f2_on, 0.0f);
    second.set(pid::f1_on, 0.0f);

    const auto out = parallel.play(48, 0.2), onlyFirst = first.play(48, 0.2),
               onlySecond = second.play(48, 0.2);
    const auto& expected = GetParam() == 0.0f ? onlyFirst : onlySecond;
    const auto& other = GetParam() == 0.0f ? onlySecond : onlyFirst;
    const double scale = sig::peak(expected.left);
    EXPECT_LE(sig::maxDifference(out.left, expected.left), 1e-5 * scale);
    EXPECT_LE(sig::maxDifference(out.right, expected.right), 1e-5 * scale);
    EXPECT_GT(sig::maxDifference(out.left, other.left), 0.1 * scale);
}

INSTANTIATE_TEST_SUITE_P(Voice, ParallelBalance, ::testing::Values(0.0f, 1.0f));

} // namespace

namespace
{

struct PartingCase
{
    int filter1Type;
    int route;
};

class ChannelsParting : public ::testing::TestWithParam<PartingCase>
{
};

// While both channels carry the same samples the voice filters one and
// copies it; once they part, the right channel's filters must go on from
// where the left's stood, as if both had run all along. Oscillator A's pan
// moves off the centre by a hair mid-note: the channels then differ by a
// hair too. A right-hand filter starting from anything but the left's
// state would ring in from silence instead, as loud as the note.
TEST_P(ChannelsParting, TheRightHandFiltersCarryOnFromTheLeft)
{
    namespace choice = pl::choice;
    VoiceRig rig(kRate);
    rig.set(pid::v_drift, 0.0f);
    rig.set(pid::f1_type, (float)GetParam().filter1Type);
    rig.set(pid::f1_cutoff, 900.0f);
    rig.set(pid::f1_reso, 0.7f);
    rig.set(pid::f2_on, 1.0f);
    rig.set(pid::f2_type, (float)choice::filter2::kLp12);
    rig.set(pid::f2_cutoff, 3000.0f);
    rig.set(pid::f2_reso, 0.5f);
    rig.set(pid::f2_route, (float)GetParam().route);
    rig.start(45);
    const auto together = rig.render(rig.samples(0.2));
    ASSERT_EQ(sig::maxDifference(together.left, together.right), 0.0);

    rig.set(pid::a_pan, 0.001f);
    const auto parted = rig.render(rig.samples(0.05));
    const double scale = sig::peak(parted.left);
    ASSERT_GT(scale, 0.05);
    EXPECT_GT(sig::maxDifference(parted.left, parted.right), 0.0);
    EXPECT_LT(sig::maxDifference(parted.left, parted.right), 0.01 * scale);
}

INSTANTIATE_TEST_SUITE_P(
    Voice, ChannelsParting,
    ::testing::Values(PartingCase{pl::choice::filter1::kLp24, pl::choice::routing::kSerial},
                      PartingCase{pl::choice::filter1::kLp12, pl::choice::routing::kParallel},
                      PartingCase{pl::choice::filter1::kCombPlus, pl::choice::routing::kSerial}));

} // namespace
