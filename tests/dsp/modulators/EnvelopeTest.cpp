// Envelope timing and shape: segment lengths in whole samples, curve shapes,
// release and kill from wherever the envelope is, sustain glide and looping.

#include "dsp/modulators/Envelope.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

using pl::dsp::Envelope;

namespace
{
constexpr float kRate = 48000.0f;

// Times are in seconds, so the rate passed to prepare decides how many samples they last. The
// envelope comes back idle; callers start it themselves.
Envelope makeEnvelope(float attack, float decay, float sustain, float release, float curve, bool loop = false,
                      float rate = kRate)
{
    Envelope env;
    env.prepare(rate);
    env.setParameters(attack, decay, sustain, release, curve, loop);
    return env;
}

// Runs until the stage changes; returns how many samples the stage lasted.
int samplesInStage(Envelope& env, int limit = 10000000)
{
    // Counts from wherever the envelope stands, so back-to-back calls measure consecutive stages
    // without losing a sample.
    const int stage = env.getStage();
    int n = 0;
    while (env.getStage() == stage && n < limit)
    {
        env.process();
        ++n;
    }
    return n;
}

// The value a curved segment reaches after a fraction p of its length.
double curvedValue(double from, double to, double curve, double p)
{
    // Scales an exponential so that p = 0 gives from and p = 1 gives to. With curve 8 from 0 to 1,
    // half-way is already about 0.982. Curve 0 would divide zero by zero, so callers must treat
    // the straight line separately.
    const double end = std::exp(-curve);
    return to + (std::exp(-curve * p) - end) * (from - to) / (1.0 - end);
}
} // namespace

struct SegmentCase
{
    float seconds;
    float rate;
    float curve;
    int samples; // seconds × rate, rounded up

    friend std::ostream& operator<<(std::ostream& os, const SegmentCase& c)
    {
        return os << c.seconds << " s at " << c.rate << " Hz, curve " << c.curve;
    }
};

class EnvelopeSegmentLength : public testing::TestWithParam<SegmentCase>
{
};

// Attack, decay and release share one length here, and the end values are compared exactly because
// a segment must land on its target, not near it.
TEST_P(EnvelopeSegmentLength, AttackDecayAndReleaseLastExactlyTheirLength)
{
    const auto c = GetParam();
    auto env = makeEnvelope(c.seconds, c.seconds, 0.25f, c.seconds, c.curve, false, c.rate);
    env.start(false);

    // Attack: the last sample lands on 1, every earlier one is below it.
    float before = 0.0f;
    for (int i = 1; i <= c.samples; ++i)
    {
        // The value before the step, so that the check below compares neighbouring samples,
        // beginning with the starting value.
        before = env.getValue();
        const float v = env.process();
        if (i < c.samples)
        {
            ASSERT_LT(v, 1.0f) << "sample " << i;
        }
        ASSERT_GE(v, before) << "attack must rise, sample " << i;
    }
    EXPECT_EQ(env.getValue(), 1.0f);
    EXPECT_EQ(env.getStage(), Envelope::kDecay);

    // The last attack sample has already switched the stage to decay, so this count covers the
    // decay from its first sample.
    EXPECT_EQ(samplesInStage(env), c.samples);
    EXPECT_EQ(env.getValue(), 0.25f);
    EXPECT_EQ(env.getStage(), Envelope::kSustain);

    // Holding for a while must not move the level, so the release still begins at 0.25.
    env.process(1000);
    env.release();
    // Falling from 0.25 takes as long as falling from 1 would: the release time sets the length,
    // not the slope.
    EXPECT_EQ(samplesInStage(env), c.samples);
    EXPECT_EQ(env.getValue(), 0.0f);
    EXPECT_TRUE(env.isIdle());
}

// 0.00101 s at 48 kHz is 48.48 samples and becomes 49. A time of zero, or one shorter than a
// sample, still takes one step.
INSTANTIATE_TEST_SUITE_P(
    LinearAndCurved, EnvelopeSegmentLength,
    testing::Values(SegmentCase{0.01f, 48000.0f, 0.0f, 480}, SegmentCase{0.01f, 48000.0f, 1.0f, 480},
                    SegmentCase{0.01f, 48000.0f, 0.5f, 480}, SegmentCase{0.0125f, 96000.0f, 0.0f, 1200},
                    SegmentCase{0.0125f, 96000.0f, 1.0f, 1200}, SegmentCase{0.00101f, 48000.0f, 0.0f, 49},
                    SegmentCase{0.00101f, 48000.0f, 1.0f, 49}, SegmentCase{0.0f, 48000.0f, 1.0f, 1},
                    SegmentCase{0.00001f, 44100.0f, 0.0f, 1}));

TEST(Envelope, LongSegmentsKeepTheirLengthToTheSample)
{
    // 20 s at 192 kHz is millions of steps: enough for float accumulation to drift.
    for (const float curve : {0.0f, 1.0f})
    {
        // A linear step here is about 2.6e-7, while floats just below 1 are about 6e-8 apart.
        // Adding such steps one by one could round each by up to a ninth of its size.
        auto env = makeEnvelope(20.0f, 1.0f, 0.5f, 1.0f, curve, false, 192000.0f);
        env.start(false);
        // 20 × 192000 steps, which stays under the helper's default limit of ten million.
        EXPECT_EQ(samplesInStage(env), 3840000) << "curve " << curve;
        EXPECT_EQ(env.getValue(), 1.0f);
    }
}

TEST(Envelope, CurveShapesFollowTheirDefinition)
{
    constexpr int kLength = 1000;
    for (const float curve : {0.0f, 0.04f, 0.25f, 1.0f})
    {
        auto env = makeEnvelope(kLength / kRate, 1.0f, 1.0f, 1.0f, curve);
        env.start(false);
        std::vector<float> out(kLength);
        env.process(out.data(), kLength);
        // The curve setting is scaled by 8 to give the exponent. 0.04 becomes 0.32 and counts as
        // curved; 0 falls under the 0.05 threshold and is compared with a straight line, which
        // also keeps curvedValue from dividing by zero.
        const double c = 8.0 * curve;
        for (const int i : {99, 249, 499, 749, 899})
        {
            // Output index i holds the value after i + 1 steps, so index 99 is one tenth of the
            // way.
            const double p = (i + 1) / (double)kLength;
            const double expected = c < 0.05 ? p : curvedValue(0.0, 1.0, c, p);
            EXPECT_NEAR(out[(size_t)i], expected, 1.0e-5) << "curve " << curve << " sample " << i;
        }
        // Also confirms that the attack took 1000 samples, and that the rounded quotient kLength /
        // kRate did not stretch it to 1001.
        EXPECT_EQ(out.back(), 1.0f);
    }
}

TEST(Envelope, ReleaseDuringAttackStartsFromTheCurrentValue)
{
    for (const float curve : {0.0f, 0.6f})
    {
        auto env = makeEnvelope(0.1f, 0.1f, 0.8f, 0.05f, curve);
        env.start(false);
        env.process(2000); // part-way up the 4800-sample attack
        const float reached = env.getValue();
        // Makes sure the envelope is well inside the attack; near 0 or 1 the checks below would
        // say little.
        ASSERT_GT(reached, 0.05f);
        ASSERT_LT(reached, 0.95f);

        env.release();
        EXPECT_EQ(env.getStage(), Envelope::kRelease);
        const float first = env.process();
        EXPECT_LT(first, reached);
        EXPECT_GT(first, 0.9f * reached) << "release must not jump to 1 or to 0";

        float previous = first;
        // Starts at 1 because the first release sample was already taken above. The total is 0.05
        // s × 48 kHz = 2400, whatever level the release began from.
        int samples = 1;
        while (!env.isIdle())
        {
            const float v = env.process();
            ASSERT_LE(v, previous);
            previous = v;
            ++samples;
        }
        EXPECT_EQ(samples, 2400);
    }
}

TEST(Envelope, SustainChangeGlidesByTwoTenthsOfAPercentPerSample)
{
    auto env = makeEnvelope(0.001f, 0.001f, 0.5f, 0.1f, 0.0f);
    env.start(false);
    // Attack and decay take 48 samples each, so 200 is well into sustain.
    env.process(200);
    ASSERT_EQ(env.getStage(), Envelope::kSustain);
    ASSERT_FLOAT_EQ(env.getValue(), 0.5f);

    env.setParameters(0.001f, 0.001f, 0.8f, 0.1f, 0.0f, false);
    // One sample covers 0.2 % of the distance left: 0.3 × 0.002 takes 0.5 to 0.5006.
    EXPECT_FLOAT_EQ(env.process(), 0.5f + 0.3f * 0.002f);
    env.process(999);
    // After 1000 samples in all, the distance left is 0.3 × 0.998^1000, about 0.041, so the level
    // is near 0.759. The glide closes in on the target without leaving the sustain stage.
    EXPECT_NEAR(env.getValue(), 0.8 - 0.3 * std::pow(0.998, 1000.0), 1.0e-5);
    EXPECT_EQ(env.getStage(), Envelope::kSustain);
}

TEST(Envelope, KillIsAThreeMillisecondLinearFadeWhateverTheCurve)
{
    for (const float rate : {48000.0f, 96000.0f})
    {
        // Full curve and a two-second release, so a kill that borrowed either setting would miss
        // the expected line.
        auto env = makeEnvelope(0.001f, 0.001f, 0.7f, 2.0f, 1.0f, false, rate);
        env.start(false);
        env.process(1000);
        const float from = env.getValue();
        env.kill();
        EXPECT_EQ(env.getStage(), Envelope::kKill);

        // 144 samples at 48 kHz and 288 at 96 kHz. Rounding is needed because 0.003 is not exact
        // in binary.
        const int length = (int)std::lround(0.003 * rate);
        // One sample more than the fade, so the envelope is also run past its end.
        std::vector<float> out((size_t)length + 1);
        env.process(out.data(), length + 1);
        const double step = from / (double)length;
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR(out[(size_t)i], from - step * (i + 1), 1.0e-5) << "rate " << rate << " sample " << i;
        EXPECT_EQ(out[(size_t)length - 1], 0.0f);
        EXPECT_TRUE(env.isIdle());
    }
}

TEST(Envelope, ReleaseAndKillLeaveAnIdleEnvelopeAlone)
{
    auto env = makeEnvelope(0.01f, 0.01f, 0.5f, 0.01f, 0.0f);
    env.release();
    env.kill();
    EXPECT_TRUE(env.isIdle());
    EXPECT_EQ(env.process(), 0.0f);

    // A release that is already running is not restarted by another note off.
    env.start(false);
    // 480 samples each of attack, decay and sustain.
    env.process(480 * 3);
    env.release();
    env.process(100);
    const float v = env.getValue();
    env.release();
    EXPECT_LT(env.process(), v);
    // 101 samples of the release are used up by now, so 379 remain. A restart at the second note
    // off would leave 479.
    EXPECT_EQ(samplesInStage(env), 480 - 101);
}

TEST(Envelope, RetriggerRisesFromTheCurrentValueUnlessHardStarted)
{
    auto legato = makeEnvelope(0.01f, 0.01f, 0.4f, 0.5f, 0.0f);
    legato.start(false);
    legato.process(2000);
    legato.release();
    // The release lasts 24000 samples, so 100 of them bring 0.4 down to about 0.398.
    legato.process(100);
    const float held = legato.getValue();
    legato.start(true);
    EXPECT_EQ(legato.getStage(), Envelope::kAttack);
    // A retrigger covers what is left up to 1 in the full 480 samples, so its first step is
    // smaller than that of an attack from zero.
    EXPECT_NEAR(legato.process(), held + (1.0f - held) / 480.0f, 1.0e-6);

    // The copy carries the level reached so far, which shows that start(false) drops it and begins
    // again at zero.
    auto hard = legato;
    hard.start(false);
    EXPECT_NEAR(hard.process(), 1.0f / 480.0f, 1.0e-6);
}

TEST(Envelope, LoopingModEnvelopeCyclesAttackAndDecay)
{
    auto env = makeEnvelope(0.001f, 0.002f, 0.25f, 0.1f, 0.0f, true); // 48 and 96 samples
    env.start(false);
    // When looping, the end of the decay leads straight to the next attack, with no sustain stage
    // between. Later attacks begin with the level at 0.25 yet still last 48 samples.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        EXPECT_EQ(env.getStage(), Envelope::kAttack);
        EXPECT_EQ(samplesInStage(env), 48) << "cycle " << cycle;
        EXPECT_EQ(env.getValue(), 1.0f);
        EXPECT_EQ(samplesInStage(env), 96) << "cycle " << cycle;
        EXPECT_EQ(env.getValue(), 0.25f);
    }
    // Release leaves the loop: the level falls for 0.1 s, or 4800 samples, and ends idle instead
    // of starting another attack.
    env.release();
    EXPECT_EQ(samplesInStage(env), 4800);
    EXPECT_TRUE(env.isIdle());
}

TEST(Envelope, BlockAndSampleByBlockRunsAgree)
{
    auto a = makeEnvelope(0.003f, 0.005f, 0.6f, 0.004f, 0.7f, true);
    // Copied before either is started, so both begin in the same state.
    auto b = a;
    a.start(false);
    b.start(false);
    std::vector<float> block(1500);
    // One cycle takes about 384 samples, so the release at 700 falls in the middle of the second
    // decay.
    a.process(block.data(), 700);
    a.release();
    // The release takes about 192 samples; the rest compares the two while idle.
    a.process(block.data() + 700, 800);
    for (int i = 0; i < 1500; ++i)
    {
        // Released before sample 700 is processed, the same point at which a was released between
        // its two calls.
        if (i == 700) b.release();
        ASSERT_EQ(block[(size_t)i], b.process()) << "sample " << i;
    }
}
