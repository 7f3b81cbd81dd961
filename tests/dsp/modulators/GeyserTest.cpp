// The geyser: building to full pressure, when it erupts in each trigger mode,
// requested eruptions, the eruption's shape and the bounds of its output.

#include "dsp/modulators/Geyser.h"
#include "params/ParamIds.h"
#include "params/Params.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

using pl::dsp::Geyser;
using pl::dsp::Rng;

namespace
{
// Samples covered by one tick. At 48 kHz a tick is 2/3 ms, so 1500 ticks make a second.
constexpr int kStepSamples = 32;

// Settings without irregularity or turbulence, so that eruption times and heights can be worked
// out exactly. The burst lasts one second; tests override the fields they study.
Geyser::Settings regular(int mode, float interval = 6.0f)
{
    Geyser::Settings s;
    s.mode = mode;
    s.interval = interval;
    s.irregularity = 0.0f;
    s.burst = 1.0f;
    s.shape = 0.3f;
    s.turbulence = 0.0f;
    return s;
}

// Ticks until the geyser erupts; returns the number of ticks, or -1.
int ticksUntilEruption(Geyser& geyser, const Geyser::Settings& s, float dt, Rng& rng, int limit)
{
    // The erupting tick itself is counted, starting from 1. Call it while the geyser is quiet:
    // during an eruption it would return 1 at once.
    for (int i = 1; i <= limit; ++i)
    {
        geyser.tick(dt, s, 1.0f, rng);
        if (geyser.isErupting()) return i;
    }
    return -1;
}
} // namespace

struct IntervalCase
{
    float interval;
    float sampleRate;

    friend std::ostream& operator<<(std::ostream& os, const IntervalCase& c)
    {
        return os << c.interval << " s at " << c.sampleRate << " Hz";
    }
};

class GeyserInterval : public testing::TestWithParam<IntervalCase>
{
};

TEST_P(GeyserInterval, AutoEruptsOnTheStepThePressureReachesFull)
{
    const auto c = GetParam();
    const float dt = kStepSamples / c.sampleRate;
    // The number of ticks, rounded up: 6 s at 48 kHz is exactly 9000, while 0.5 s at 44.1 kHz is
    // 689.06 and becomes 690. The small subtraction stops a rounding error from pushing a whole
    // number up by one.
    const int expected = (int)std::ceil(c.interval * c.sampleRate / kStepSamples - 1.0e-6);
    const auto s = regular(Geyser::kAuto, c.interval);
    Rng rng(1);
    Geyser geyser;
    geyser.reset();

    // Up to the tick before the expected one the geyser must stay quiet, with pressure growing in
    // a straight line: tick 4500 of 9000 reads 0.5.
    for (int i = 1; i < expected; ++i)
    {
        geyser.tick(dt, s, 1.0f, rng);
        ASSERT_FALSE(geyser.isErupting()) << "tick " << i << " of " << expected;
        ASSERT_NEAR(geyser.getPressure(), i * (double)dt / c.interval, 1.0e-5);
    }
    geyser.tick(dt, s, 1.0f, rng);
    EXPECT_TRUE(geyser.isErupting());
    // Pressure reads exactly full on the tick that starts the eruption; draining begins with the
    // next one.
    EXPECT_EQ(geyser.getPressure(), 1.0f);

    // With no irregularity the next eruption comes one burst plus one interval later.
    int burstTicks = 0;
    while (geyser.isErupting())
    {
        geyser.tick(dt, s, 1.0f, rng);
        ++burstTicks;
    }
    // A one-second burst is 1500 ticks at 48 kHz. The last, partial step may add or drop one.
    EXPECT_NEAR(burstTicks, s.burst / dt, 1.0);
    // The burst empties the pressure, so the next wait is again a full interval. The limit of ten
    // intervals lets a geyser that never erupts fail instead of hanging.
    EXPECT_EQ(ticksUntilEruption(geyser, s, dt, rng, 10 * expected), expected);
}

INSTANTIATE_TEST_SUITE_P(Intervals, GeyserInterval,
                         testing::Values(IntervalCase{6.0f, 48000.0f}, IntervalCase{6.0f, 96000.0f},
                                         IntervalCase{40.0f, 192000.0f}, IntervalCase{0.5f, 44100.0f},
                                         IntervalCase{0.25f, 48000.0f}));

class GeyserWaitingMode : public testing::TestWithParam<int>
{
};

// A short interval and full irregularity give the geyser many chances to go off by itself. At the
// nominal 0.25 s it is full after 375 ticks, and the test runs for 90000.
TEST_P(GeyserWaitingMode, NeverEruptsUnrequested)
{
    auto s = regular(GetParam(), 0.25f);
    s.irregularity = 1.0f;
    Rng rng(4);
    Geyser geyser;
    geyser.reset();
    constexpr float kDt = kStepSamples / 48000.0f;
    for (int i = 0; i < 60 * 1500; ++i) // a minute
    {
        geyser.tick(kDt, s, 1.0f, rng);
        ASSERT_FALSE(geyser.isErupting()) << "tick " << i;
        ASSERT_EQ(geyser.getOutput(), 0.0f);
    }
    EXPECT_EQ(geyser.getPressure(), 1.0f) << "a full geyser holds its pressure";
}

INSTANTIATE_TEST_SUITE_P(ManualAndNote, GeyserWaitingMode, testing::Values(Geyser::kManual, Geyser::kNote));

// An eruption may be requested at any pressure. It drains from what was built, but a nearly empty
// geyser starts from 0.2 so that the burst has something to drain.
TEST(Geyser, RequestedEruptionDrainsFromTheBuiltPressureButAtLeastTwoTenths)
{
    constexpr float kDt = kStepSamples / 48000.0f;
    for (const float built : {0.0f, 0.1f, 0.2f, 0.7f, 1.0f})
    {
        // With an interval of one second, the wanted pressure equals the build time in seconds.
        const auto s = regular(Geyser::kManual, 1.0f);
        Rng rng(8);
        Geyser geyser;
        geyser.reset();
        // 0.7 needs 1050 ticks. Rounding to the nearest tick is needed because kDt is not exact in
        // float.
        const int buildTicks = (int)std::lround(built / kDt);
        for (int i = 0; i < buildTicks; ++i)
            geyser.tick(kDt, s, 1.0f, rng);
        const float pressure = geyser.getPressure();
        ASSERT_NEAR(pressure, built, 1.0e-3);

        geyser.erupt(s, rng);
        EXPECT_TRUE(geyser.isErupting());
        geyser.tick(kDt, s, 1.0f, rng);
        // After one tick of a one-second burst, 1499/1500 of the starting pressure is left: built
        // 0.1 counts as 0.2 and reads about 0.1999, while built 0.7 reads about 0.6995.
        const float drain = std::max(pressure, 0.2f);
        EXPECT_NEAR(geyser.getPressure(), (1.0f - kDt / s.burst) * drain, 1.0e-5) << "built " << built;
        EXPECT_GT(geyser.getOutput(), 0.0f);
    }
}

TEST(Geyser, EruptionRisesToItsPeakThenEmptiesThePressure)
{
    constexpr float kDt = kStepSamples / 48000.0f;
    for (const float shape : {0.0f, 0.3f, 1.0f})
    {
        auto s = regular(Geyser::kManual, 1.0f);
        s.shape = shape;
        s.burst = 2.0f;
        Rng rng(9);
        Geyser geyser;
        geyser.reset();
        // Requested with no pressure built, yet the output must still reach full height: the
        // pressure sets the drain, not the height of the peak.
        geyser.erupt(s, rng);
        float best = 0.0f;
        int bestTick = 0, ticks = 0;
        while (geyser.isErupting())
        {
            geyser.tick(kDt, s, 1.0f, rng);
            ++ticks;
            // The strict comparison keeps the first tick at the highest value, so a later equal
            // value does not move the peak.
            if (geyser.getOutput() > best)
            {
                best = geyser.getOutput();
                bestTick = ticks;
            }
        }
        // The peak sits at 2 % + 45 % × shape of the burst, at full height without turbulence.
        EXPECT_NEAR(best, 1.0f, 1.0e-3) << "shape " << shape;
        // Shape 0.3 puts the peak at 15.5 % of the burst, which is 0.31 s or about tick 465 of
        // 3000. The tolerance is two ticks.
        EXPECT_NEAR(bestTick * kDt / s.burst, 0.02 + 0.45 * shape, 2.0 * kDt / s.burst) << "shape " << shape;
        EXPECT_NEAR(ticks * kDt, s.burst, kDt);
        EXPECT_EQ(geyser.getOutput(), 0.0f);
        EXPECT_EQ(geyser.getPressure(), 0.0f);
    }
}

TEST(Geyser, OutputStaysWithinItsRangeWhateverTheSettings)
{
    Rng rng(12345);
    // Settings are drawn from a generator of their own, so the geyser's use of rng does not change
    // which settings come up.
    Rng dice(777);
    Geyser geyser;
    geyser.reset();
    Geyser::Settings s;
    constexpr float kDt = kStepSamples / 44100.0f;
    float highest = 0.0f;
    for (int i = 0; i < 600000; ++i)
    {
        // Settings change every 500 ticks, about 0.36 s, whatever the geyser is doing, so
        // eruptions also see them change half-way.
        if (i % 500 == 0)
        {
            // With uniform() below 1 the cast gives modes 0 to 3.
            s.mode = (int)(dice.uniform() * 4.0f);
            s.interval = 0.25f + 10.0f * dice.uniform();
            // Draws the extreme value 1 outright in about 30 % of cases, since a uniform draw
            // would hardly ever hit the limit itself.
            s.irregularity = dice.uniform() < 0.3f ? 1.0f : dice.uniform();
            s.burst = 0.05f + 3.0f * dice.uniform();
            s.shape = dice.uniform() < 0.2f ? 0.0f : dice.uniform();
            s.turbulence = dice.uniform() < 0.3f ? 1.0f : dice.uniform();
        }
        // Comes about once per 500 ticks, and may also arrive while an eruption is running.
        if (dice.uniform() < 0.002f) geyser.erupt(s, rng);
        geyser.tick(kDt, s, std::exp2(2.0f * dice.bipolar()), rng);
        ASSERT_TRUE(std::isfinite(geyser.getOutput()));
        ASSERT_GE(geyser.getOutput(), 0.0f);
        ASSERT_LE(geyser.getOutput(), Geyser::kMaxOutput);
        ASSERT_GE(geyser.getPressure(), 0.0f);
        ASSERT_LE(geyser.getPressure(), 1.0f);
        // Tracks the maximum so that the last check can show the run really went above 1. Without
        // it, a geyser that stayed low would pass the range checks too.
        highest = std::max(highest, geyser.getOutput());
    }
    EXPECT_GT(highest, 1.0f) << "irregular eruptions should sometimes rise above 1";
}

TEST(Geyser, VoiceRestartMidEruptionBuildsFromSilence)
{
    constexpr float kDt = kStepSamples / 48000.0f;
    auto s = regular(Geyser::kManual, 1.0f);
    Rng rng(3);
    Geyser geyser;
    geyser.reset();
    geyser.erupt(s, rng);
    // 100 ticks are about 0.07 s into a burst that peaks near 0.155 s, so the output is still
    // rising.
    for (int i = 0; i < 100; ++i)
        geyser.tick(kDt, s, 1.0f, rng);
    ASSERT_GT(geyser.getOutput(), 0.5f);

    // Starting a voice must clear the running eruption: a reused voice would otherwise begin with
    // the tail of the last one.
    geyser.startVoice(regular(Geyser::kAutoVoice), true, rng);
    EXPECT_FALSE(geyser.isErupting());
    EXPECT_EQ(geyser.getOutput(), 0.0f);
}

TEST(Geyser, VoiceStartDependsOnTheTriggerMode)
{
    Rng rng(31);
    // The starting pressure in this mode comes from rng, so many fresh geysers are tried. No reset
    // is needed first, as startVoice sets the state up.
    for (int i = 0; i < 200; ++i)
    {
        Geyser autoVoice;
        autoVoice.startVoice(regular(Geyser::kAutoVoice), true, rng);
        EXPECT_FALSE(autoVoice.isErupting());
        EXPECT_GE(autoVoice.getPressure(), 0.0f);
        EXPECT_LT(autoVoice.getPressure(), 0.9f);
    }

    Geyser noteOn;
    noteOn.startVoice(regular(Geyser::kNote), true, rng);
    EXPECT_TRUE(noteOn.isErupting()) << "a note erupts at once while the geyser is on";
    noteOn.tick(kStepSamples / 48000.0f, regular(Geyser::kNote), 1.0f, rng);
    // Nothing had been built, so the eruption starts at 0.2, and one tick leaves about 0.1999.
    EXPECT_NEAR(noteOn.getPressure(), 0.2f, 0.01f) << "drains from at least 0.2";

    Geyser noteOff;
    noteOff.startVoice(regular(Geyser::kNote), false, rng);
    EXPECT_FALSE(noteOff.isErupting());
    EXPECT_EQ(noteOff.getPressure(), 0.0f);
}

TEST(Geyser, PerVoiceGeysersOfOneIntervalDriftApart)
{
    // Even without irregularity each voice's geyser runs at its own pace, so a
    // chord's geysers do not erupt in lockstep.
    constexpr float kDt = kStepSamples / 48000.0f;
    const auto s = regular(Geyser::kAutoVoice, 6.0f);
    // Both voices draw from the same generator in turn, which gives them different starting
    // pressures and paces.
    Rng rng(17);
    Geyser a, b;
    a.startVoice(s, true, rng);
    b.startVoice(s, true, rng);
    a.tick(kDt, s, 1.0f, rng);
    b.tick(kDt, s, 1.0f, rng);
    // Read after the first tick, because the voices start partly filled and the time to erupt
    // depends on how much is left to build.
    const float pa = a.getPressure(), pb = b.getPressure();
    // The limit is 20 s, well above the longest interval of 7.92 s.
    const int ta = ticksUntilEruption(a, s, kDt, rng, 20 * 1500);
    const int tb = ticksUntilEruption(b, s, kDt, rng, 20 * 1500);
    ASSERT_GT(ta, 0);
    ASSERT_GT(tb, 0);
    // Each one's interval is 6 s times a factor within ±32 %.
    for (const auto& [pressure, ticks] : {std::pair{pa, ta}, std::pair{pb, tb}})
    {
        // Scales the wait up to a full build: 5400 ticks, or 3.6 s, from pressure 0.4 means an
        // interval of 6 s. The wait is counted in whole ticks, and dividing by the part left
        // enlarges that error, hence the 0.01 s of slack.
        const double interval = ticks * kDt / (1.0 - pressure);
        EXPECT_GT(interval, 6.0 * 0.68 - 0.01);
        EXPECT_LT(interval, 6.0 * 1.32 + 0.01);
    }
    EXPECT_NE(ta, tb);
}

TEST(Geyser, RateModulationSpeedsUpThePressure)
{
    constexpr float kDt = kStepSamples / 48000.0f;
    const auto s = regular(Geyser::kAuto, 6.0f);
    Rng rng(2);
    Geyser geyser;
    geyser.reset();
    // One second at four times the pace builds 4/6 of a six-second interval, so no eruption gets
    // in the way.
    for (int i = 0; i < 1500; ++i)
        geyser.tick(kDt, s, 4.0f, rng);
    EXPECT_NEAR(geyser.getPressure(), 4.0 / 6.0, 1.0e-4);
}

TEST(Geyser, SettingsComeFromTheSnapshotWithTempoSync)
{
    pl::Snapshot snap;
    // Every parameter gets its default first, so the snapshot is complete and the first conversion
    // runs with tempo sync off.
    for (size_t i = 0; i < pl::params().size(); ++i)
        snap.values[i] = pl::params()[i].defaultValue;
    snap[pl::pid::gy_trig] = 3.0f;
    snap[pl::pid::gy_interval] = 7.5f;
    snap[pl::pid::gy_irreg] = 0.1f;
    snap[pl::pid::gy_burst] = 0.6f;
    snap[pl::pid::gy_shape] = 0.8f;
    snap[pl::pid::gy_turb] = 0.9f;

    auto s = Geyser::Settings::fromSnapshot(snap, 120.0);
    EXPECT_EQ(s.mode, Geyser::kManual);
    // Without sync the interval is taken in seconds as it stands, and the tempo of 120 has no
    // effect.
    EXPECT_EQ(s.interval, 7.5f);
    EXPECT_EQ(s.irregularity, 0.1f);
    EXPECT_EQ(s.burst, 0.6f);
    EXPECT_EQ(s.shape, 0.8f);
    EXPECT_EQ(s.turbulence, 0.9f);

    // With sync on, the division and tempo replace the 7.5 s still stored in the snapshot.
    snap[pl::pid::gy_sync] = 1.0f;
    snap[pl::pid::gy_div] = 3.0f; // "1 BAR": four beats, 2 s at 120 bpm
    EXPECT_FLOAT_EQ(Geyser::Settings::fromSnapshot(snap, 120.0).interval, 2.0f);
    snap[pl::pid::gy_div] = 7.0f; // "1/4" at 90 bpm
    // One beat at 90 bpm is 60/90, about 0.667 s.
    EXPECT_FLOAT_EQ(Geyser::Settings::fromSnapshot(snap, 90.0).interval, 60.0f / 90.0f);
}
