// The delay: synced times, where each mode's first echoes land, and the fade
// and clearing when it is switched off.

#include "dsp/effects/DelayFx.h"
#include "dsp/effects/Effects.h"
#include "params/Choices.h"

#include "dsp/effects/EffectRun.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

using pl::dsp::DelayFx;
using pl::test::Stereo;
namespace pid = pl::pid;

constexpr double kRate = 48000.0;

DelayFx prepared()
{
    return pl::test::preparedEffect<DelayFx>(kRate);
}

// Wet only, no wow, a single pass through the loop.
DelayFx::Params echoOnly(float time, int mode)
{
    return {.on = true, .time = time, .feedback = 0.0f, .tone = 0.5f, .mode = mode, .wow = 0.0f, .mix = 1.0f};
}

// Gives the index of the sample largest in magnitude within [from, to), where a negative `to`
// means the end of the signal. On a tie the earliest wins, so a silent range gives `from` itself.
int loudest(const std::vector<float>& x, int from = 0, int to = -1)
{
    const auto end = to < 0 ? x.end() : x.begin() + to;
    const auto it =
        std::max_element(x.begin() + from, end, [](float a, float b) { return std::abs(a) < std::abs(b); });
    return (int)(it - x.begin());
}

// The name must match an entry exactly: one that isn't in the list gives the list's size, which is
// no valid division.
int divisionIndex(const char* name)
{
    const auto& list = pl::choice::kDivisions;
    return (int)(std::find_if(list.begin(), list.end(),
                              [&](const char* d) { return std::strcmp(d, name) == 0; }) -
                 list.begin());
}

TEST(DelayFx, SyncedEighthAt120BpmEchoesAfterAQuarterSecond)
{
    auto s = pl::defaultSnapshot();
    s[pid::dl_on] = 1.0f;
    s[pid::dl_sync] = 1.0f;
    s[pid::dl_div] = (float)divisionIndex("1/8");
    // At 120 BPM a quarter note lasts 0.5 s, so an eighth is 0.25 s, or 12000 samples at 48 kHz.
    // The empty modulation leaves the snapshot's settings as they are.
    auto p = pl::dsp::Effects::delayParams(s, {}, 120.0);
    // Overridden after the conversion so that only the synced time comes from the snapshot. With
    // no dry part, the loudest sample is the echo and not the impulse at sample 0.
    p.mix = 1.0f;
    p.feedback = 0.0f;
    p.wow = 0.0f;
    p.mode = DelayFx::kStereo;

    auto delay = prepared();
    const auto out = pl::test::processed(delay, p, pl::test::impulse(24000, 0, 1.0f, 1.0f));
    EXPECT_NEAR(loudest(out.left) / kRate, 0.25, 2.0 / kRate);
    EXPECT_NEAR(loudest(out.right) / kRate, 0.25, 2.0 / kRate);
}

TEST(DelayFx, WowAndFlutterOnlyNudgeTheTime)
{
    auto delay = prepared();
    auto p = echoOnly(0.25f, DelayFx::kStereo);
    p.wow = 1.0f;
    const auto out = pl::test::processed(delay, p, pl::test::impulse(24000, 0, 1.0f, 1.0f));
    // With wow full on, the echo may stray by 2 ms, or 96 samples, where the steady delay is held
    // to two samples.
    EXPECT_NEAR(loudest(out.left) / kRate, 0.25, 0.002);
}

struct ModeCase
{
    int mode;
    float left, right;            // impulse heights
    double firstLeft, firstRight; // first echo in each channel, in delay times
};

class DelayModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(DelayModes, FirstEchoesLandWhereTheModeSendsThem)
{
    const auto c = GetParam();
    constexpr float kTime = 0.1f;
    auto delay = prepared();
    auto p = echoOnly(kTime, c.mode);
    p.feedback = 0.5f;
    const auto out = pl::test::processed(delay, p, pl::test::impulse(24000, 0, c.left, c.right));

    // The first echo of each channel: its first sample of any weight.
    auto onset = [](const std::vector<float>& x)
    {
        // The threshold follows the channel's own peak, so quiet and loud channels are judged
        // alike. A silent channel has a threshold of 0 that no sample exceeds, and the -1 it
        // returns then fails the comparison.
        const float threshold = 0.05f * pl::test::peak(x);
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs(x[i]) > threshold) return (double)i / kRate;
        return -1.0;
    };
    EXPECT_NEAR(onset(out.left), c.firstLeft * kTime, 2.0 / kRate);
    EXPECT_NEAR(onset(out.right), c.firstRight * kTime, 2.0 / kRate);
}

INSTANTIATE_TEST_SUITE_P(
    DelayFx, DelayModes,
    ::testing::Values(ModeCase{DelayFx::kStereo, 1.0f, 1.0f, 1.0, 1.0},
                      // A right-only input enters the ping-pong on the left and crosses over.
                      ModeCase{DelayFx::kPingPong, 0.0f, 1.0f, 1.0, 2.0},
                      ModeCase{DelayFx::kPingPong, 1.0f, 0.0f, 1.0, 2.0},
                      ModeCase{DelayFx::kWide, 1.0f, 1.0f, 1.0, DelayFx::kWideRatio}),
    [](const auto& info)
    {
        // GoogleTest accepts only letters, digits and underscores in these names, so hyphens are
        // removed. The Left and Right endings keep the two ping-pong cases apart, since names must
        // also be unique.
        std::string name = pl::choice::kDelayModes[(size_t)info.param.mode];
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name + (info.param.left > 0.0f ? "Left" : "") + (info.param.right > 0.0f ? "Right" : "");
    });

TEST(DelayFx, PingPongRightOnlyInputIsSilentOnTheRightUntilTheSecondEcho)
{
    auto delay = prepared();
    auto p = echoOnly(0.1f, DelayFx::kPingPong);
    p.feedback = 0.5f;
    const auto out = pl::test::processed(delay, p, pl::test::impulse(12000, 0, 0.0f, 1.0f));
    // The second echo is due at sample 9600. Both early windows stop 100 samples before it, and
    // the last one covers samples 9500 to 11500, so a small timing error can't move the echo into
    // the wrong window.
    const int second = (int)(0.2 * kRate);
    EXPECT_GT(pl::test::peak(out.left.data(), second - 100), 0.1f);
    EXPECT_LT(pl::test::peak(out.right.data(), second - 100), 1e-6f);
    EXPECT_GT(pl::test::peak(out.right.data() + second - 100, 2000), 0.05f);
}

TEST(DelayFx, SwitchingOffFadesTheEchoesThenClearsTheLines)
{
    // Half mix keeps both the dry and the wet at full level, so the switched-off
    // run must equal the still-on run times the wet gain's ramp down.
    auto p = echoOnly(0.05f, DelayFx::kStereo);
    p.mix = 0.5f;
    p.feedback = 0.9f;
    p.wow = 0.15f;
    // A whole number of blocks, 94 × 256 = 24064 samples, because settings change only at block
    // starts: the switch then falls exactly where the tone ends. The remaining 23936 samples have
    // silent input and hold nothing but echoes.
    const int onFor = 94 * pl::test::kEffectBlock, total = 48000;
    Stereo input(total);
    const auto tone = pl::test::sine(330.0, kRate, onFor, 0.5);
    std::copy(tone.begin(), tone.end(), input.left.begin());
    std::copy(tone.begin(), tone.end(), input.right.begin());

    auto stayingOn = prepared();
    const auto reference = pl::test::processed(stayingOn, p, input);
    auto switched = prepared();
    // runEffectWith() works in place, so the input is copied to stay intact.
    auto out = input;
    pl::test::runEffectWith(
        switched,
        [&](int start)
        {
            auto q = p;
            q.on = start < onFor;
            return q;
        },
        out);

    // Up to the switch both delays have had the same input and settings, so they must agree
    // exactly. A difference here would make the comparison of the fades meaningless.
    for (int i = 0; i < onFor; ++i)
        ASSERT_EQ(out.left[(size_t)i], reference.left[(size_t)i]) << i;
    double worst = 0.0;
    bool fadedOut = false;
    for (int k = 0; k < total - onFor; ++k)
    {
        const float ref = reference.left[(size_t)(onFor + k)];
        const float got = out.left[(size_t)(onFor + k)];
        // The gain loses the fraction kGlide of itself on each sample, and the first sample after
        // the switch has already taken one step, hence k + 1.
        const double ramp = std::pow(1.0 - pl::dsp::FadeMix::kGlide, k + 1);
        // The ramp is compared only down to twice the level that counts as silent. Below that the
        // fade may end at any moment, so the test just looks for an output of exactly zero.
        if (ramp >= pl::dsp::FadeMix::kSilent * 2.0)
            worst = std::max(worst, (double)std::abs(got - ref * ramp));
        else
            fadedOut = fadedOut || got == 0.0f;
    }
    EXPECT_LT(worst, 1e-5);
    EXPECT_TRUE(fadedOut);
    EXPECT_FALSE(switched.isRunning());
    EXPECT_EQ(pl::test::peak(out.left.data() + total - 4800, 4800), 0.0f);

    // On again, with no input: the old echoes are gone.
    Stereo silence(24000);
    // `p` still has the effect on. The silence lasts ten delay times of 0.05 s, long enough for
    // anything left in the lines to come out.
    auto again = p;
    pl::test::runEffect(switched, again, silence);
    EXPECT_TRUE(switched.isRunning());
    EXPECT_EQ(pl::test::peak(silence.left), 0.0f);
    EXPECT_EQ(pl::test::peak(silence.right), 0.0f);
}

TEST(DelayFx, FeedbackRepeatsDieAwayEvenAtFull)
{
    auto delay = prepared();
    auto p = echoOnly(0.02f, DelayFx::kStereo);
    p.feedback = 1.0f;
    p.tone = 1.0f;
    auto input = pl::test::impulse(96000, 0, 1.0f, 1.0f);
    const auto out = pl::test::processed(delay, p, input);
    EXPECT_TRUE(pl::test::allFinite(out.left.data(), out.size()));
    // At 0.02 s per pass the two seconds hold about 100 repeats. The peak of the last 0.2 s must
    // be under a tenth of that of the first 0.2 s, which a loop with no loss would fail.
    EXPECT_LT(pl::test::peak(out.left.data() + 86400, 9600), 0.1f * pl::test::peak(out.left.data(), 9600));
}

} // namespace
