// LFO shapes, smoothing, delayed fade-in, per-mode note starts and rates.

#include "dsp/modulators/Lfo.h"
#include "params/Choices.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <numbers>
#include <string>

using pl::dsp::Lfo;
using pl::dsp::Rng;

namespace
{
constexpr float kStep = 32.0f / 48000.0f; // one control step at 48 kHz

// An LFO restarted at the given phase, with one still tick: the raw shape at that phase.
float shapeAt(int shape, float phase)
{
    Rng rng(7);
    Lfo lfo;
    lfo.restart(phase, rng);
    // The arguments are phase increment, shape, smoothing, step length in seconds, delay in
    // seconds and generator. A zero increment keeps the phase where restart put it; zero smoothing
    // and delay leave the shape unfiltered and at full level.
    return lfo.tick(0.0f, shape, 0.0f, kStep, 0.0f, rng);
}
} // namespace

struct ShapeCase
{
    int shape;
    float phase;
    float expected;

    // GoogleTest prints a failing parameter through this operator; without it the report would
    // show the struct as raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const ShapeCase& c)
    {
        return os << "shape " << c.shape << " at phase " << c.phase;
    }
};

class LfoShape : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(LfoShape, HasItsValueAtAKnownPhase)
{
    const auto c = GetParam();
    EXPECT_NEAR(shapeAt(c.shape, c.phase), c.expected, 1.0e-6);
}

// The triangle climbs from -1 to 1 over the first half cycle and falls over the second, so at
// 0.875 it is 1 − 4·0.375 = -0.5. The square's cases at 0.49 and 0.5 pin its switch to exactly
// half a cycle.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LfoShape,
    testing::Values(ShapeCase{Lfo::kSine, 0.0f, 0.0f}, ShapeCase{Lfo::kSine, 0.25f, 1.0f},
                    ShapeCase{Lfo::kSine, 0.75f, -1.0f}, ShapeCase{Lfo::kTriangle, 0.0f, -1.0f},
                    ShapeCase{Lfo::kTriangle, 0.25f, 0.0f}, ShapeCase{Lfo::kTriangle, 0.5f, 1.0f},
                    ShapeCase{Lfo::kTriangle, 0.875f, -0.5f}, ShapeCase{Lfo::kSawUp, 0.0f, -1.0f},
                    ShapeCase{Lfo::kSawUp, 0.75f, 0.5f}, ShapeCase{Lfo::kSawDown, 0.0f, 1.0f},
                    ShapeCase{Lfo::kSawDown, 0.75f, -0.5f}, ShapeCase{Lfo::kSquare, 0.0f, 1.0f},
                    ShapeCase{Lfo::kSquare, 0.49f, 1.0f}, ShapeCase{Lfo::kSquare, 0.5f, -1.0f},
                    ShapeCase{Lfo::kSquare, 0.99f, -1.0f}));

TEST(Lfo, SampleAndHoldChangesOnlyWhenThePhaseWraps)
{
    Rng rng(99);
    Lfo lfo;
    lfo.restart(0.0f, rng);
    constexpr float kInc = 0.01f; // a wrap every 100 ticks
    float held = lfo.tick(kInc, Lfo::kSampleHold, 0.0f, kStep, 0.0f, rng);
    int changes = 0;
    float previousPhase = lfo.getPhase();
    for (int i = 0; i < 1000; ++i)
    {
        const float v = lfo.tick(kInc, Lfo::kSampleHold, 0.0f, kStep, 0.0f, rng);
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
        // With an increment between 0 and 1 the phase can fall only by wrapping, so a comparison
        // with the phase after the previous tick finds each wrap.
        const bool wrapped = lfo.getPhase() < previousPhase;
        previousPhase = lfo.getPhase();
        if (!wrapped)
        {
            ASSERT_EQ(v, held) << "tick " << i;
        }
        changes += v != held;
        held = v;
    }
    EXPECT_GE(changes, 9); // ten wraps; two equal draws in a row are near impossible
}

TEST(Lfo, WanderMovesSmoothlyBetweenRandomTargets)
{
    Rng rng(5);
    Lfo lfo;
    lfo.restart(0.0f, rng);
    constexpr float kInc = 0.001f;
    float previous = lfo.tick(kInc, Lfo::kWander, 0.0f, kStep, 0.0f, rng);
    float lowest = previous, highest = previous;
    // 20000 ticks of 0.001 cover about 20 cycles, enough for the spread check below to fail a
    // value that is smooth only because it hardly moves.
    for (int i = 0; i < 20000; ++i)
    {
        const float v = lfo.tick(kInc, Lfo::kWander, 0.0f, kStep, 0.0f, rng);
        // A half-cosine between two values at most 2 apart moves at most π/1000 per tick.
        ASSERT_LE(std::abs(v - previous), 2.0f * std::numbers::pi_v<float> * kInc) << "tick " << i;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        previous = v;
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_GT(highest - lowest, 1.0f);
}

TEST(Lfo, DelayFadesInQuadratically)
{
    // Square at phase 0.25 holds at +1, so the output is the fade itself.
    constexpr float kDt = 0.001f;
    for (const float delay : {2.0f, 0.5f})
    {
        Rng rng(1);
        Lfo lfo;
        lfo.restart(0.25f, rng);
        // Rounding keeps the count whole if the float quotient lands just under it: 2.0 gives 2000
        // ticks. The fade is the square of elapsed time over delay, so half way it is 0.5² = 0.25.
        const int ticks = (int)std::lround(delay / kDt);
        float atHalf = 0.0f, atEnd = 0.0f;
        // Counting from 1 makes i the number of ticks already run. Going on to twice the delay
        // shows that the gain stops at exactly 1.
        for (int i = 1; i <= 2 * ticks; ++i)
        {
            const float v = lfo.tick(0.0f, Lfo::kSquare, 0.0f, kDt, delay, rng);
            if (i == ticks / 2) atHalf = v;
            if (i == ticks) atEnd = v;
        }
        EXPECT_NEAR(atHalf, 0.25f, 1.0e-4) << "delay " << delay;
        EXPECT_NEAR(atEnd, 1.0f, 1.0e-4) << "delay " << delay;
        EXPECT_EQ(lfo.getValue(), 1.0f);
    }
}

TEST(Lfo, SmoothingFollowsAStepWithItsTimeConstant)
{
    for (const float smooth : {0.1f, 0.4f, 1.0f})
    {
        Rng rng(3);
        Lfo lfo;
        lfo.restart(0.25f, rng); // the smoother starts at sin(π/2) = 1
        // One tick to phase 0.75: the square steps to -1.
        lfo.tick(0.5f, Lfo::kSquare, smooth, kStep, 0.0f, rng);
        // This repeats the LFO's mapping from smoothing to seconds, so both must change together.
        // For 0.4 it gives 0.25·0.16 + 0.0005 = 0.0405 s, or 60.75 steps, hence 61 ticks.
        const double tau = 0.25 * smooth * smooth + 0.0005;
        const int ticks = (int)(tau / kStep) + 1;
        // Starts at 1 because the tick that made the step has already moved the smoother once.
        for (int i = 1; i < ticks; ++i)
            lfo.tick(0.0f, Lfo::kSquare, smooth, kStep, 0.0f, rng);
        // The gap of 2 between start and target shrinks exponentially; for 0.4 that leaves -1 +
        // 2·0.366, about -0.27.
        EXPECT_NEAR(lfo.getValue(), -1.0 + 2.0 * std::exp(-ticks * (double)kStep / tau), 1.0e-4)
            << "smooth " << smooth;
    }

    Rng rng(3);
    Lfo lfo;
    lfo.restart(0.25f, rng);
    EXPECT_EQ(lfo.tick(0.5f, Lfo::kSquare, 0.0f, kStep, 0.0f, rng), -1.0f) << "no smoothing follows at once";
}

TEST(Lfo, PhaseAdvancesByTheIncrementAndWraps)
{
    Rng rng(11);
    Lfo lfo;
    lfo.restart(0.0f, rng);
    // 1.5 Hz for 10 s in 32-sample steps at 48 kHz: 15 whole cycles.
    const float inc = 1.5f * kStep;
    for (int i = 0; i < 15000; ++i)
        lfo.tick(inc, Lfo::kSawUp, 0.0f, kStep, 0.0f, rng);
    const float phase = lfo.getPhase();
    // Rounding over 15000 additions may leave the phase just above 0 or just below 1, so the
    // distance to the nearer end is what counts.
    EXPECT_NEAR(std::min(phase, 1.0f - phase), 0.0, 1.0e-4) << "back where it started";

    lfo.restart(0.0f, rng);
    // Subtracting a single cycle would leave 1.75; the wrap has to drop both whole cycles at once.
    lfo.tick(2.75f, Lfo::kSawUp, 0.0f, kStep, 0.0f, rng);
    EXPECT_NEAR(lfo.getPhase(), 0.75, 1.0e-6) << "increments over a whole cycle wrap";
}

TEST(Lfo, NoteModeRestartsFreeModeRunsOnGlobalModeIsLeftAlone)
{
    Rng rng(21);
    constexpr float kInc = 0.013f;
    // 77 ticks of 0.013 advance 1.001 cycles, so the note LFO stands near 0.301 before its second
    // start, still far enough from 0.3 for EXPECT_FLOAT_EQ to tell them apart.
    auto runAWhile = [&](Lfo& lfo)
    {
        for (int i = 0; i < 77; ++i)
            lfo.tick(kInc, Lfo::kSawUp, 0.0f, kStep, 0.0f, rng);
    };

    Lfo note;
    note.startNote(Lfo::kNote, 0.3f, true, rng);
    EXPECT_FLOAT_EQ(note.getPhase(), 0.3f);
    runAWhile(note);
    note.startNote(Lfo::kNote, 0.3f, false, rng);
    EXPECT_FLOAT_EQ(note.getPhase(), 0.3f);

    Lfo freeA, freeB;
    freeA.startNote(Lfo::kFree, 0.3f, true, rng);
    freeB.startNote(Lfo::kFree, 0.3f, true, rng);
    EXPECT_NE(freeA.getPhase(), freeB.getPhase()) << "first notes start at random phases";
    runAWhile(freeA);
    const float running = freeA.getPhase();
    const float value = freeA.getValue();
    freeA.startNote(Lfo::kFree, 0.3f, false, rng);
    // The comparison is exact because a later note in free mode must leave both the running phase
    // and the last output untouched.
    EXPECT_EQ(freeA.getPhase(), running);
    EXPECT_EQ(freeA.getValue(), value);

    Lfo global;
    runAWhile(global);
    const float globalPhase = global.getPhase();
    global.startNote(Lfo::kGlobal, 0.3f, true, rng);
    EXPECT_EQ(global.getPhase(), globalPhase);
}

TEST(Lfo, NoteStartFadesInAgainAndStartsTheSmootherAtTheSine)
{
    Rng rng(2);
    Lfo lfo;
    lfo.startNote(Lfo::kNote, 0.25f, true, rng);
    for (int i = 0; i < 3000; ++i)
        lfo.tick(0.0f, Lfo::kSine, 0.5f, kStep, 1.0f, rng);
    EXPECT_NEAR(lfo.getValue(), 1.0f, 1.0e-5);
    lfo.startNote(Lfo::kNote, 0.25f, false, rng);
    // One step into the new fade the gain is kStep² for a 1 s delay, about 4.4e-7, times a
    // smoother already at 1. A fade left complete would give about 1, and a smoother starting from
    // 0 would miss by more than the tolerance.
    EXPECT_NEAR(lfo.tick(0.0f, Lfo::kSine, 0.5f, kStep, 1.0f, rng), kStep * kStep, 1.0e-7);
}

struct RateCase
{
    bool sync;
    float division;
    double bpm;
    double expectedHz;

    friend std::ostream& operator<<(std::ostream& os, const RateCase& c)
    {
        return os << (c.sync ? "division " : "free, division ") << c.division << " at " << c.bpm << " bpm";
    }
};

class LfoRate : public testing::TestWithParam<RateCase>
{
};

TEST_P(LfoRate, FollowsTempoAndDivisionWhenSynced)
{
    const auto c = GetParam();
    // The division is a choice index carried as a float, and 3.3 is the free rate, used only
    // without sync. Among the cases below, 99 gives the rate of index 15, while -4 and NaN give
    // that of index 0.
    EXPECT_NEAR(Lfo::rateHz(c.sync, c.division, 3.3f, c.bpm), c.expectedHz, 1.0e-5);
}

// At 120 bpm a beat is 0.5 s: "1/4" is 2 Hz, "1 BAR" 0.5 Hz, "1/8T" 6 Hz.
INSTANTIATE_TEST_SUITE_P(
    Divisions, LfoRate,
    testing::Values(RateCase{false, 7.0f, 120.0, 3.3}, RateCase{true, 7.0f, 120.0, 2.0},
                    RateCase{true, 3.0f, 120.0, 0.5}, RateCase{true, 11.0f, 120.0, 6.0},
                    RateCase{true, 7.0f, 90.0, 1.5}, RateCase{true, 0.0f, 120.0, 1.0 / 16.0},
                    RateCase{true, 15.0f, 120.0, 16.0}, RateCase{true, 99.0f, 120.0, 16.0},
                    RateCase{true, -4.0f, 120.0, 1.0 / 16.0}, RateCase{true, NAN, 120.0, 1.0 / 16.0}));

TEST(Divisions, EveryDivisionHasItsLengthAndArpRatesShareThem)
{
    namespace choice = pl::choice;
    ASSERT_EQ(choice::kDivisionBeats.size(), choice::kDivisions.size());
    // The length follows from the name: "N BAR" is 4·N beats, "1/N" is 4/N,
    // a trailing T makes it a triplet (×2/3), a trailing D dotted (×1.5).
    for (size_t i = 0; i < choice::kDivisions.size(); ++i)
    {
        const std::string name = choice::kDivisions[i];
        // std::stod stops at the first character that is not part of the number, so suffixes do no
        // harm: "1/8T" becomes 4/8 = 0.5 beats, and the triplet factor makes it 1/3.
        double beats = name.ends_with(" BAR") ? 4.0 * std::stod(name) : 4.0 / std::stod(name.substr(2));
        if (name.ends_with("T")) beats *= 2.0 / 3.0;
        if (name.ends_with("D")) beats *= 1.5;
        EXPECT_NEAR(choice::kDivisionBeats[i], beats, 1.0e-12) << name;
        EXPECT_EQ(choice::divisionBeats((float)i), choice::kDivisionBeats[i]);
    }
    for (size_t i = 0; i < choice::kArpRates.size(); ++i)
    {
        // Arp rates hold no lengths of their own here: each points to a division by index, and
        // both its label and its beats must agree with that entry.
        const int division = choice::kArpRateDivisions[i];
        EXPECT_STREQ(choice::kArpRates[i], choice::kDivisions[(size_t)division]);
        EXPECT_EQ(choice::arpRateBeats((float)i), choice::divisionBeats((float)division));
    }
    EXPECT_EQ(choice::arpRateBeats(100.0f), 0.125);
    EXPECT_EQ(choice::arpRateBeats(-1.0f), 1.0);
}
