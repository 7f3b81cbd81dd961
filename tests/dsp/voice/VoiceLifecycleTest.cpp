// A voice's life: the note's own geyser, hard and legato starts, glide,
// drift, the LFOs at note start, allocation and repeatable renders.

#include "dsp/voice/Voice.h"
#include "dsp/voice/VoiceProbe.h"
#include "dsp/oscillators/WavetableBank.h"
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

using namespace pl::test::voice_tests;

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
    rig.route(0, mod::kGeyser, mod::kAMorph, 1.0f);
    for (int note = 0; note < 2; ++note) // again after the first eruption is over
    {
        rig.start(60 + note);
        EXPECT_EQ(rig.voice.geyserErupting(), c.eruptsAtTheNote);
        if (c.eruptsAtTheNote)
        {
            EXPECT_EQ(rig.voice.geyserPressure(), 0.0f) << "nothing had built up";
        }
        rig.render(VoiceRig::kStep);
        EXPECT_EQ(rig.voice.modulation(mod::kAMorph) > 0.0f, c.eruptsAtTheNote);
        rig.render(rig.samples(0.5));
        EXPECT_FALSE(rig.voice.geyserErupting());
    }
}

INSTANTIATE_TEST_SUITE_P(Voice, NoteGeyser,
                         ::testing::Values(GeyserCase{"Note", 1.0f, 2, true},
                                           GeyserCase{"NoteButOff", 0.0f, 2, false},
                                           GeyserCase{"AutoVoice", 1.0f, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoiceGeyser, AnEruptionRequestReachesTheVoicesOwnGeyser)
{
    VoiceRig rig(kRate);
    rig.set(pid::gy_on, 1.0f);
    rig.set(pid::gy_trig, 1.0f);      // AUTO VOICE
    rig.set(pid::gy_interval, 40.0f); // far from erupting on its own
    rig.start(60);
    rig.render(rig.samples(0.1));
    ASSERT_FALSE(rig.voice.geyserErupting());
    const float pressure = rig.voice.geyserPressure();
    rig.context.eruptionRequest = true;
    rig.render(VoiceRig::kStep);
    EXPECT_TRUE(rig.voice.geyserErupting());
    EXPECT_GT(rig.voice.geyserOutput(), 0.0f);
    EXPECT_LE(rig.voice.geyserPressure(), std::max(pressure, 0.2f))
        << "the eruption drains what had built up";
}

// --- drift and the LFOs -------------------------------------------------------

// Pitch in cents from the note and cutoff in octaves from its setting, every
// 0.1 s of a held note.
struct Wander
{
    std::vector<double> cents, octaves;
};

Wander wander(float drift, std::uint32_t seed)
{
    VoiceRig rig(kRate, seed);
    loadPlainSine(rig);
    rig.set(pid::v_drift, drift);
    rig.set(pid::f1_on, 1.0f);
    rig.set(pid::f1_type, 1.0f);
    rig.set(pid::f1_ktrk, 0.0f);
    rig.set(pid::f1_cutoff, 5000.0f);
    rig.start(69);
    Wander w;
    const int window = rig.samples(0.1);
    for (int i = 0; i < 40; ++i)
    {
        const auto out = rig.render(window);
        w.cents.push_back(sig::cents(pl::test::zeroCrossingFrequency(out.left.data(), window, kRate), 440.0));
        w.octaves.push_back(std::log2(rig.voice.cutoff1() / 5000.0));
    }
    return w;
}

// Range of the second half of x: the wander goes on, it does not just settle.
double lateSpan(const std::vector<double>& x)
{
    const auto [lo, hi] = std::minmax_element(x.begin() + (std::ptrdiff_t)(x.size() / 2), x.end());
    return *hi - *lo;
}

double largest(const std::vector<double>& x)
{
    double m = 0.0;
    for (const double v : x)
        m = std::max(m, std::abs(v));
    return m;
}

// Drift moves the pitch by up to 0.03 + 0.05 semitones and the cutoff by up
// to 0.08 + 0.04 octaves, and keeps wandering while the note is held.
TEST(VoiceDrift, WandersWithinItsRangeAndNotAtAllWhenOff)
{
    const auto still = wander(0.0f, 3u);
    EXPECT_LT(largest(still.cents), 0.01);
    EXPECT_EQ(largest(still.octaves), 0.0);

    for (const std::uint32_t seed : {3u, 4u, 5u})
    {
        const auto moving = wander(1.0f, seed);
        EXPECT_LT(largest(moving.cents), 8.0 + 0.01) << seed;
        EXPECT_LT(largest(moving.octaves), 0.12 + 1e-4) << seed;
        EXPECT_GT(lateSpan(moving.cents), 0.2) << seed;
        EXPECT_GT(lateSpan(moving.octaves), 0.002) << seed;
    }
}

constexpr double kStepSeconds = VoiceRig::kStep / (double)kRate;

// A NOTE LFO restarts at its phase with every note; a FREE one starts at a
// random phase on its voice's first note and then runs on through later ones.
TEST(VoiceLfo, NoteModeRestartsAtItsPhaseAndFreeModeRunsOn)
{
    constexpr float kPhase = 0.25f, kHz = 1.3f;
    VoiceRig rig(kRate);
    rig.set(pid::l1_mode, 0.0f);
    rig.set(pid::l1_phase, kPhase);
    rig.set(pid::l1_rate, kHz);
    rig.set(pid::l2_mode, 1.0f);
    rig.set(pid::l2_shape, 0.0f);
    rig.set(pid::l2_rate, kHz);
    const double atFirstStep = std::sin(2.0 * std::numbers::pi * (kPhase + kHz * kStepSeconds));

    std::vector<double> freeFirst;
    for (const bool hard : {true, false, true})
    {
        VoiceRig uninterrupted = rig;
        rig.start(60, 1.0f, hard);
        rig.render(VoiceRig::kStep);
        uninterrupted.render(VoiceRig::kStep);
        EXPECT_NEAR(rig.voice.lfoValue(0), atFirstStep, 1e-4);
        if (freeFirst.empty())
            freeFirst.push_back(rig.voice.lfoValue(1));
        else
            EXPECT_EQ(rig.voice.lfoValue(1), uninterrupted.voice.lfoValue(1)) << "a FREE LFO runs on";
        rig.render(rig.samples(0.37));
    }

    VoiceRig otherSlot(kRate, 99u);
    otherSlot.params = rig.params;
    otherSlot.start(60);
    otherSlot.render(VoiceRig::kStep);
    EXPECT_NE(otherSlot.voice.lfoValue(1), freeFirst.front())
        << "each voice's FREE LFO starts somewhere of its own";
}

// --- starts and glide -------------------------------------------------------

// A sine that starts at a known phase whatever the generator draws.
void steadySine(VoiceRig& r)
{
    loadPlainSine(r);
    r.set(pid::a_random, 0.0f);
    r.set(pid::a_phase, 0.25f);
}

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
    retriggered.start(60, 1.0f, false);
    const auto legato = retriggered.render(kSecondPart);
    EXPECT_EQ(legato.left, uninterrupted.left);
    EXPECT_EQ(legato.right, uninterrupted.right);
}

TEST(VoiceStart, HardStartBeginsLikeAFreshVoice)
{
    VoiceRig played(kRate), fresh(kRate, 12345u);
    steadySine(played);
    steadySine(fresh);
    played.start(60);
    const auto before = played.render(kFirstPart);
    played.start(60);
    const auto restarted = played.render(kSecondPart);
    const auto first = fresh.play(60, kSecondPart / (double)kRate);
    EXPECT_LE(sig::maxDifference(restarted.left, first.left), 1e-6);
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
    loadPlainSine(rig);
    for (const int first : {pid::amp_a, pid::fe_a, pid::me_a})
    {
        rig.set(first, kAttack);                           // attack
        rig.set(first + (pid::amp_s - pid::amp_a), 1.0f);  // sustain
        rig.set(first + (pid::amp_r - pid::amp_a), 0.2f);  // release
        rig.set(first + (pid::amp_curve - pid::amp_a), 0); // straight segments
    }
    rig.start(60);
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
        EXPECT_NEAR(after[e], from + VoiceRig::kStep / (kAttack * kRate) * (1.0 - from), 1e-5)
            << "envelope " << e;
    }
}

INSTANTIATE_TEST_SUITE_P(Voice, EnvelopeRestart, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Hard" : "Legato"); });

// A long-ringing Spring struck by a burst of noise and left ringing with
// nothing else sounding.
VoiceRig ringingSpring()
{
    VoiceRig rig(kRate);
    loadPlainSine(rig);
    rig.set(pid::a_on, 0.0f);
    rig.set(pid::st_on, 1.0f);
    rig.set(pid::sp_on, 1.0f);
    rig.set(pid::sp_model, 7.0f); // HARMONIC
    rig.set(pid::sp_decay, 0.9f);
    rig.set(pid::sp_mix, 1.0f);
    rig.start(57);
    rig.render(rig.samples(0.1));
    rig.set(pid::st_on, 0.0f);
    rig.render(rig.samples(0.1));
    return rig;
}

// A hard start begins from silence: the Spring's ringing stops; a legato
// retrigger lets it ring on.
TEST(VoiceStart, OnlyAHardStartSilencesTheSpring)
{
    for (const bool hard : {false, true})
    {
        VoiceRig rig = ringingSpring();
        const double before = sig::rms(rig.render(rig.samples(0.05)).left);
        rig.start(57, 1.0f, hard);
        const auto after = rig.render(rig.samples(0.05));
        ASSERT_GT(before, 1e-3);
        if (hard)
            EXPECT_EQ(sig::peak(after.left), 0.0);
        else
            EXPECT_GT(sig::rms(after.left), 0.5 * before);
    }
}

// The end of a note: a release runs its time and a kill (stealing, panic)
// fades in 3 ms; the voice is free at the end of the step where its amp
// envelope falls idle.
TEST(VoiceEnd, ReleaseAndKillFreeTheVoiceInTheirTime)
{
    constexpr int kReleaseSamples = 2400; // 50 ms, a whole number of steps
    constexpr int kKillSamples = 144;     // 3 ms
    VoiceRig rig(kRate);
    loadPlainSine(rig);
    rig.set(pid::amp_r, kReleaseSamples / kRate);
    for (const bool kill : {false, true})
    {
        rig.start(60);
        rig.render(rig.samples(0.1));
        if (kill)
            rig.voice.kill();
        else
            rig.release();
        EXPECT_EQ(rig.voice.isKilled(), kill);
        EXPECT_EQ(rig.voice.isReleasing(), !kill);
        const int length = kill ? kKillSamples : kReleaseSamples;
        const int lastStep = (length + VoiceRig::kStep - 1) / VoiceRig::kStep * VoiceRig::kStep;
        rig.render(lastStep - VoiceRig::kStep);
        EXPECT_TRUE(rig.voice.isActive()) << (kill ? "kill" : "release");
        rig.render(VoiceRig::kStep);
        EXPECT_FALSE(rig.voice.isActive()) << (kill ? "kill" : "release");
    }
}

TEST(VoiceGlide, GlidesInStraightSemitonesToTheNote)
{
    constexpr float kTime = 0.1f;
    VoiceRig rig(kRate);
    rig.start(72, 1.0f, true, 60.0f, kTime);
    EXPECT_EQ(rig.voice.getPitch(), 60.0f);
    int steps = 0;
    rig.render(rig.samples(0.15),
               [&]
               {
                   const double left = std::max(kTime - ++steps * VoiceRig::kStep / (double)kRate, 0.0);
                   EXPECT_NEAR(rig.voice.getPitch(), 72.0 - 12.0 * left / kTime, 1e-4) << "step " << steps;
               });

    rig.start(48, 1.0f, false, 72.0f, 0.0f); // no glide time: straight to the note
    EXPECT_EQ(rig.voice.getPitch(), 48.0f);
}

// --- allocation and repeatability -------------------------------------------

TEST(VoiceRender, AllocatesNothing)
{
    pl::dsp::WavetableBank::get();
    VoiceRig rig(kRate);
    pl::test::loadHeavyPatch(rig.params);
    std::vector<float> left((size_t)rig.samples(0.3)), right(left.size());
    rig.start(60);
    rig.renderInto(left.data(), right.data(), (int)left.size());

    pl::test::AllocationCounter counter;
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
    EXPECT_TRUE(sig::allFinite(once));
    EXPECT_GT(sig::rms(once), 0.01);
    EXPECT_EQ(once, again);
    EXPECT_NE(once, other);
}

} // namespace
