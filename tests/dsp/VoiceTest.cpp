// The voice beyond its matrix: who modulates whom, panning, velocity, filter
// routing, the note's own geyser, hard and legato starts, glide, allocation
// and repeatable renders.

#include "dsp/Voice.h"
#include "dsp/WavetableBank.h"
#include "support/AllocationCounter.h"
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

namespace mod = pl::dsp::mod;
namespace pid = pl::pid;
namespace sig = pl::test::sig;
using pl::test::Stereo;
using pl::test::VoiceRig;

constexpr float kRate = 48000.0f;
// Seconds left out at the front of a render before a tone is measured, so that the start of the
// note does not count as impurity.
constexpr double kSettle = 0.05;
constexpr int kFm = 5, kRing = 6, kWarpOff = 0;

void sineVoice(VoiceRig& r)
{
    pl::test::loadPlainSine(r.params);
}

// Compares only as far as the shorter render goes: a missing tail goes unnoticed, and an empty one
// gives 0.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        d = std::max(d, (double)std::abs(a[i] - b[i]));
    return d;
}

// A steady tone's line at `hz` and the share of its power elsewhere.
struct Purity
{
    // The line's peak amplitude, not its RMS.
    double line = 0.0;
    double elsewhere = 0.0; // power outside the line, as a fraction of the total
};

// A sine of amplitude A has the power A²/2, so taking that from the mean square leaves what is not
// the line. For example, a line of 0.5 in a total of 0.13 leaves 0.13 − 0.125 = 0.005, a share of
// about 0.04. Rounding can push a pure tone's remainder just below zero, hence the clamp. The
// signal must not be silent from `from` on, because the total is the divisor.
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
    // Given relative to the unwarped carrier. In the cases below FM keeps 1.0 and RING at warp 0.4
    // keeps 1 − 0.4 = 0.6.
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
    sineVoice(plain);
    // B is tuned seven semitones above A, so that what it does to A falls beside the 440 Hz line
    // and shows up in `elsewhere`.
    plain.set(pid::b_wave, 5.0f);
    plain.set(pid::b_semi, 7.0f);
    VoiceRig warped = plain;
    warped.set(pid::a_wmode, (float)c.mode);
    warped.set(pid::a_warp, c.warp);
    warped.set(pid::b_level, 0.0f); // B unheard: only its part as modulator matters

    // The note is started once and rendered on through the switch, with no restart in between.
    // That way B's last output is still in its buffer when it goes off, which is the case that
    // must not leak into A.
    warped.set(pid::b_on, 1.0f);
    const auto modulated = warped.play(69, 0.1);
    warped.set(pid::b_on, 0.0f);
    const auto alone = warped.render(warped.samples(0.2));
    const auto reference = plain.play(69, 0.3);

    // Each render gets its own starting point: `alone` begins at the moment B goes off, so its
    // settling time counts from there and not from the start of the note.
    const size_t from = (size_t)warped.samples(kSettle);
    const auto withB = purity(modulated.left, (size_t)warped.samples(0.02), 440.0);
    const auto withoutB = purity(alone.left, from, 440.0);
    const auto unwarped = purity(reference.left, (size_t)plain.samples(0.1), 440.0);
    EXPECT_GT(withB.elsewhere, 0.05) << "B should modulate A while it is on";
    EXPECT_LT(withoutB.elsewhere, 1e-4);
    // Dividing by the unwarped line cancels the voice's gain, leaving just the factor the warp
    // applies to the carrier.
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
    sineVoice(rig);
    // With A off and B's detune and fine tuning at zero, B is the one oscillator on and sits
    // exactly on 440 Hz, where the purity is measured.
    rig.set(pid::a_on, 0.0f);
    rig.set(pid::b_on, 1.0f);
    rig.set(pid::b_morph, 0.0f);
    rig.set(pid::b_detune, 0.0f);
    rig.set(pid::b_fine, 0.0f);
    rig.set(pid::b_wmode, (float)GetParam());
    rig.set(pid::b_warp, 0.5f);
    rig.set(pid::sub_level, 0.0f);
    // Both copies are taken once the patch is complete, so each differs from `rig` in a single
    // parameter: the warp mode in one, the sub's level in the other.
    VoiceRig unwarped = rig, heard = rig;
    unwarped.set(pid::b_wmode, (float)kWarpOff);
    constexpr float kSubLevel = 0.3f;
    heard.set(pid::sub_level, kSubLevel);

    const double seconds = 0.3;
    const auto silentSub = rig.play(69, seconds), plainB = unwarped.play(69, seconds),
               audibleSub = heard.play(69, seconds);
    const size_t from = (size_t)rig.samples(kSettle);
    EXPECT_GT(purity(silentSub.left, from, 440.0).elsewhere, 0.05) << "the sub should modulate B";
    // The control: without the warp the same B is a clean line, so the impurity above comes from
    // the modulation and not from the oscillator.
    EXPECT_LT(purity(plainB.left, from, 440.0).elsewhere, 1e-4);

    // Subtracting the two renders cancels B, modulation included, and leaves what raising the
    // sub's level added. This works only because the level does not change how strongly the sub
    // modulates B; if it did, the remainder would not be a clean line.
    std::vector<float> added(audibleSub.left.size());
    for (size_t i = 0; i < added.size(); ++i)
        added[i] = audibleSub.left[i] - silentSub.left[i];
    const float ampVel = rig.params[pid::amp_vel];
    // With velocity 1 the bracket is 1 whatever amp_vel is, so the gain is 0.5 and the sub's line
    // should be 0.3 · 0.5 = 0.15.
    const double voiceGain = (ampVel * 1.0 + 1.0 - ampVel) * 0.5;
    // The sub is looked for an octave below the 440 Hz of note 69.
    const auto sub = purity(added, from, 220.0);
    EXPECT_NEAR(sub.line, kSubLevel * voiceGain, 1e-4);
    EXPECT_LT(sub.elsewhere, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Voice, WarpOfB, ::testing::Values(kFm, kRing),
                         [](const auto& info) { return std::string(info.param == kFm ? "Fm" : "Ring"); });

// --- panning, velocity, filter routing ----------------------------------------

class SpreadSlot : public ::testing::TestWithParam<float>
{
};

// Reads the pan position back from the levels, taking them as the cosine and sine of an angle.
// Equal levels give π/4 and so 0, left alone gives 0 and so −1, right alone gives π/2 and so 1. A
// pan of −0.4 is an angle of 0.6 · π/4, or 27 degrees.
double panOf(const Stereo& out, size_t from)
{
    return std::atan2(sig::rms(out.right, from), sig::rms(out.left, from)) * 4.0 / std::numbers::pi - 1.0;
}

TEST_P(SpreadSlot, IsCentredWithoutVoiceSpreadAndPannedWithFullSpread)
{
    for (const float spread : {0.0f, 1.0f})
    {
        VoiceRig rig(kRate);
        sineVoice(rig);
        rig.set(pid::v_spread, spread);
        // The slot is this voice's place in the stereo field and v_spread says how much of it
        // applies, so at spread 0 any slot must come out centred.
        rig.voice.setSpread(GetParam());
        const auto out = rig.play(60, 0.1);
        // Centred means the very same samples on both sides, so this is compared exactly. The
        // panned case goes through measured levels and needs a tolerance.
        if (spread == 0.0f)
            EXPECT_EQ(out.left, out.right);
        else
            EXPECT_NEAR(panOf(out, (size_t)rig.samples(kSettle)), GetParam(), 1e-3);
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
    sineVoice(rig);
    sineVoice(full);
    rig.set(pid::amp_vel, sensitivity);
    // At sensitivity 0 the gain is 1 at any velocity, which makes this rig the unscaled reference.
    full.set(pid::amp_vel, 0.0f);
    const auto out = rig.play(60, 0.1, velocity), reference = full.play(60, 0.1, 1.0f);
    const double expected = sensitivity * velocity + 1.0 - sensitivity;
    // Silence is checked exactly on both channels; the ratio below would let a faint residue
    // through within its tolerance.
    if (expected == 0.0)
        EXPECT_EQ(sig::peak(out.left) + sig::peak(out.right), 0.0);
    else
        EXPECT_NEAR(sig::rms(out.left) / sig::rms(reference.left), expected, 1e-6);
}

// The expected gains are 0, 0.5, 0.5 and 1 in this order. The middle two reach the same gain once
// through velocity and once through sensitivity.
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
    // Drift is off, so the renders compared below differ by their filters alone.
    parallel.set(pid::v_drift, 0.0f);
    parallel.set(pid::f1_type, 1.0f); // LP 12
    parallel.set(pid::f1_cutoff, 400.0f);
    parallel.set(pid::f2_on, 1.0f);
    parallel.set(pid::f2_type, 2.0f); // HP 12
    parallel.set(pid::f2_cutoff, 4000.0f);
    // Copied before the routing is set: each copy then switches one filter off and shows what the
    // other does by itself.
    VoiceRig first = parallel, second = parallel;
    parallel.set(pid::f2_route, 1.0f);
    parallel.set(pid::f2_balance, GetParam());
    first.set(pid::f2_on, 0.0f);
    second.set(pid::f1_on, 0.0f);

    const auto out = parallel.play(48, 0.2), onlyFirst = first.play(48, 0.2),
               onlySecond = second.play(48, 0.2);
    // Balance 0 stands for the first filter alone and 1 for the second alone.
    const auto& expected = GetParam() == 0.0f ? onlyFirst : onlySecond;
    const auto& other = GetParam() == 0.0f ? onlySecond : onlyFirst;
    // The tolerances follow the peak of the expected render, since the two filters can pass very
    // different levels of the same note.
    const double scale = sig::peak(expected.left);
    EXPECT_LE(maxDifference(out.left, expected.left), 1e-5 * scale);
    EXPECT_LE(maxDifference(out.right, expected.right), 1e-5 * scale);
    // Guards against a test that cannot fail: if both filters sounded alike, matching one would
    // not prove that the other is out. The cutoffs, low-pass at 400 Hz and high-pass at 4000 Hz,
    // are set far apart for this.
    EXPECT_GT(maxDifference(out.left, other.left), 0.1 * scale);
}

INSTANTIATE_TEST_SUITE_P(Voice, ParallelBalance, ::testing::Values(0.0f, 1.0f));

// --- the note's own geyser --------------------------------------------------

struct GeyserCase
{
    const char* name;
    float on;
    int trigger;
    bool eruptsAtTheNote;
};

void PrintTo(const GeyserCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteGeyser : public ::testing::TestWithParam<GeyserCase>
{
};

TEST_P(NoteGeyser, EruptsAtTheNoteOnlyInNoteMode)
{
    const auto& c = GetParam();
    VoiceRig rig(kRate);
    rig.set(pid::gy_on, c.on);
    rig.set(pid::gy_trig, (float)c.trigger);
    rig.set(pid::gy_burst, 0.2f);
    // Routes the geyser to A's morph at full depth, so an eruption can be seen in the voice's
    // modulation as well as in its own state.
    rig.route(0, mod::kGeyser, mod::kAMorph, 1.0f);
    for (int note = 0; note < 2; ++note) // again after the first eruption is over
    {
        rig.start(60 + note);
        // Checked before anything is rendered: the start of the note itself must set off the
        // eruption, not the first step after it.
        EXPECT_EQ(rig.voice.geyserErupting(), c.eruptsAtTheNote);
        if (c.eruptsAtTheNote)
        {
            EXPECT_EQ(rig.voice.geyserPressure(), 0.0f) << "nothing had built up";
        }
        // The modulation is worked out while rendering, so one step has to pass before it can be
        // read.
        rig.render(VoiceRig::kStep);
        EXPECT_EQ(rig.voice.modulation(mod::kAMorph) > 0.0f, c.eruptsAtTheNote);
        // Half a second outlasts the burst of 0.2 s, so the second note finds the geyser at rest.
        rig.render(rig.samples(0.5));
        EXPECT_FALSE(rig.voice.geyserErupting());
    }
}

INSTANTIATE_TEST_SUITE_P(Voice, NoteGeyser,
                         ::testing::Values(GeyserCase{"Note", 1.0f, 2, true},
                                           GeyserCase{"NoteButOff", 0.0f, 2, false},
                                           GeyserCase{"AutoVoice", 1.0f, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- starts and glide -------------------------------------------------------

// A sine that starts at a known phase whatever the generator draws.
void steadySine(VoiceRig& r)
{
    sineVoice(r);
    r.set(pid::a_random, 0.0f);
    r.set(pid::a_phase, 0.25f);
}

// At note 60, about 261.6 Hz, this is some 53.5 cycles. An oscillator that wrongly restarted at
// phase 0.25 would land about half a cycle away from the running one, and the comparison would
// show it.
constexpr int kFirstPart = 9824; // not a whole number of the tone's cycles
constexpr int kSecondPart = 4800;

TEST(VoiceStart, LegatoRetriggerKeepsTheOscillatorsRunning)
{
    VoiceRig through(kRate);
    steadySine(through);
    VoiceRig retriggered = through;

    through.start(60);
    through.render(kFirstPart);
    const auto uninterrupted = through.render(kSecondPart);

    retriggered.start(60);
    retriggered.render(kFirstPart);
    // The third argument, false, asks for a legato start where the default is a hard one.
    retriggered.start(60, 1.0f, false);
    const auto legato = retriggered.render(kSecondPart);
    // Compared sample for sample without a tolerance: repeating the same note legato must leave no
    // trace in phase or level.
    EXPECT_EQ(legato.left, uninterrupted.left);
    EXPECT_EQ(legato.right, uninterrupted.right);
}

TEST(VoiceStart, HardStartBeginsLikeAFreshVoice)
{
    // The seeds differ on purpose. With the phase fixed by steadySine, a hard start must match a
    // fresh voice whatever either generator has drawn before.
    VoiceRig played(kRate), fresh(kRate, 12345u);
    steadySine(played);
    steadySine(fresh);
    played.start(60);
    const auto before = played.render(kFirstPart);
    played.start(60);
    const auto restarted = played.render(kSecondPart);
    // 4800 samples at 48 kHz are 0.1 s, so both renders have the same length.
    const auto first = fresh.play(60, kSecondPart / (double)kRate);
    EXPECT_LE(maxDifference(restarted.left, first.left), 1e-6);
    EXPECT_GT(std::abs(restarted.left.front() - before.left.back()), 0.0f);
}

class EnvelopeRestart : public ::testing::TestWithParam<bool>
{
};

// Every envelope restarts its attack from where it is on a legato retrigger,
// from zero on a hard start.
TEST_P(EnvelopeRestart, StartsTheAttackFromTheRightValue)
{
    const bool hard = GetParam();
    constexpr float kAttack = 0.1f;
    VoiceRig rig(kRate);
    sineVoice(rig);
    // The three envelopes lay out their parameters in the same order, so the distance from attack
    // to sustain, release or curve in the amp envelope also holds for the other two.
    for (const int first : {pid::amp_a, pid::fe_a, pid::me_a})
    {
        rig.set(first, kAttack);                           // attack
        rig.set(first + (pid::amp_s - pid::amp_a), 1.0f);  // sustain
        rig.set(first + (pid::amp_r - pid::amp_a), 0.2f);  // release
        rig.set(first + (pid::amp_curve - pid::amp_a), 0); // straight segments
    }
    rig.start(60);
    // 0.15 s outlasts the attack of 0.1 s, so the envelopes rest at the full sustain of 1. The
    // release then runs for 0.05 s of its 0.2 s in a straight line, down to about 0.75.
    rig.render(rig.samples(0.15));
    rig.release();
    rig.render(rig.samples(0.05));
    const auto values = [&] {
        return std::vector<double>{rig.voice.ampEnvelope(), rig.voice.filterEnvelope(),
                                   rig.voice.modEnvelope()};
    };
    const auto before = values();
    rig.start(62, 1.0f, hard);
    rig.render(VoiceRig::kStep);
    const auto after = values();
    for (size_t e = 0; e < before.size(); ++e)
    {
        EXPECT_GT(before[e], 0.5) << "envelope " << e << " should be part-way through its release";
        const double from = hard ? 0.0 : before[e];
        // One step covers kStep / 4800 of the attack, and the rise is scaled by the distance still
        // to go. From 0.75 only 0.25 is left, so the attack takes its full 0.1 s from any level.
        EXPECT_NEAR(after[e], from + VoiceRig::kStep / (kAttack * kRate) * (1.0 - from), 1e-5)
            << "envelope " << e;
    }
}

INSTANTIATE_TEST_SUITE_P(Voice, EnvelopeRestart, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Hard" : "Legato"); });

TEST(VoiceGlide, GlidesInStraightSemitonesToTheNote)
{
    constexpr float kTime = 0.1f;
    VoiceRig rig(kRate);
    rig.start(72, 1.0f, true, 60.0f, kTime);
    // Before the first step the pitch still stands at the note the glide comes from.
    EXPECT_EQ(rig.voice.getPitch(), 60.0f);
    int steps = 0;
    rig.render(rig.samples(0.15),
               [&]
               {
                   // The counter goes up first, so it includes the step just rendered. Halfway,
                   // with 0.05 s left, the pitch is 72 − 12 · 0.5 = 66. Rendering runs past the
                   // glide's end, where the clamp at 0 makes the check demand that the pitch stays
                   // on 72.
                   const double left = std::max(kTime - ++steps * VoiceRig::kStep / (double)kRate, 0.0);
                   EXPECT_NEAR(rig.voice.getPitch(), 72.0 - 12.0 * left / kTime, 1e-4) << "step " << steps;
               });

    rig.start(48, 1.0f, false, 72.0f, 0.0f); // no glide time: straight to the note
    EXPECT_EQ(rig.voice.getPitch(), 48.0f);
}

// --- allocation and repeatability -------------------------------------------

TEST(VoiceRender, AllocatesNothing)
{
    // Fetches the shared bank before counting begins, so that nothing it sets up on first use is
    // counted.
    pl::dsp::WavetableBank::get();
    VoiceRig rig(kRate);
    pl::test::loadHeavyPatch(rig.params);
    std::vector<float> left((size_t)rig.samples(0.3)), right(left.size());
    rig.start(60);
    // A first render before the counter exists, with output buffers already at full size.
    // renderInto writes into them, so the test itself adds no allocations.
    rig.renderInto(left.data(), right.data(), (int)left.size());

    pl::test::AllocationCounter counter;
    // The counted stretch goes through a legato start, a release, a hard start with glide and a
    // kill, rendering after each, so the start and stop paths are covered too.
    rig.start(64, 0.8f, false);
    rig.renderInto(left.data(), right.data(), (int)left.size());
    rig.release();
    rig.renderInto(left.data(), right.data(), (int)left.size());
    rig.start(67, 0.5f, true, 60.0f, 0.1f);
    rig.renderInto(left.data(), right.data(), (int)left.size());
    rig.voice.kill();
    rig.renderInto(left.data(), right.data(), (int)left.size());
    EXPECT_EQ(counter.count(), 0);
}

// Plays a legato change and a release with the heavy patch and joins the parts into one vector, so
// that two performances can be compared with a single ==.
std::vector<float> heavyPerformance(std::uint32_t seed)
{
    VoiceRig rig(kRate, seed);
    pl::test::loadHeavyPatch(rig.params);
    rig.context.modWheel = 0.7f;
    rig.start(60, 0.9f);
    auto out = rig.render(rig.samples(0.3)).left;
    rig.start(65, 0.6f, false);
    const auto legato = rig.render(rig.samples(0.3));
    rig.release();
    const auto tail = rig.render(rig.samples(0.3));
    for (const auto* part : {&legato.left, &legato.right, &tail.left, &tail.right})
        out.insert(out.end(), part->begin(), part->end());
    return out;
}

TEST(VoiceRender, IsReproducibleFromTheSameSeed)
{
    const auto once = heavyPerformance(7u), again = heavyPerformance(7u), other = heavyPerformance(8u);
    // Finite values and an audible level come first, as the comparisons mean little without them:
    // NaN never equals itself, and silence always does.
    EXPECT_TRUE(sig::allFinite(once));
    EXPECT_GT(sig::rms(once), 0.01);
    EXPECT_EQ(once, again);
    // A different seed must change the sound. Otherwise the equality above would hold even if the
    // patch never used the generator.
    EXPECT_NE(once, other);
}

} // namespace
