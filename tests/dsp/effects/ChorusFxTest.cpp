// The chorus family: the delays each type reads, and the lines cleared on a
// change of type.

#include "dsp/effects/ChorusFx.h"
#include "params/Choices.h"

#include "dsp/effects/EffectRun.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using pl::dsp::ChorusFx;
using pl::test::Stereo;

constexpr double kRate = 48000.0;

ChorusFx prepared()
{
    return pl::test::preparedEffect<ChorusFx>(kRate);
}

struct StillCase
{
    int type;
    double delayMs;  // where an unswept tap sits
    double wetShare; // of the impulse that comes out delayed, fully wet
};

class ChorusAtRest : public ::testing::TestWithParam<StillCase>
{
};

// At depth 0 nothing sweeps: each type is a plain delay (plus the dry part
// the flanger keeps in its wet signal). The cubic read keeps a fractional
// delay's centre of gravity where it belongs.
TEST_P(ChorusAtRest, UnsweptTapsSitAtTheirCentre)
{
    const auto c = GetParam();
    auto chorus = prepared();
    const ChorusFx::Params p{.on = true,
                             .type = c.type,
                             .rate = 1.0f,
                             .depth = 0.0f,
                             .feedback = 0.0f,
                             .width = 1.0f,
                             .mix = 1.0f};
    const auto out = pl::test::processed(chorus, p, pl::test::impulse(4800, 0, 1.0f, 1.0f));
    for (const auto* channel : {&out.left, &out.right})
    {
        double sum = 0.0, moment = 0.0;
        for (size_t i = 1; i < channel->size(); ++i)
        {
            sum += (*channel)[i];
            moment += (double)i * (*channel)[i];
        }
        EXPECT_NEAR(sum, c.wetShare, 1e-5);
        EXPECT_NEAR(moment / sum, c.delayMs * kRate / 1000.0, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(ChorusFx, ChorusAtRest,
                         ::testing::Values(StillCase{ChorusFx::kChorus, 7.0, 1.0},
                                           // Three taps at 0.45 each.
                                           StillCase{ChorusFx::kEnsemble, 9.0, 1.35},
                                           // Half the tap, at the sweeping types' wet gain of 1.2.
                                           StillCase{ChorusFx::kFlanger, 0.35, 0.6}),
                         [](const auto& info)
                         { return std::string(pl::choice::kChorusTypes[(size_t)info.param.type]); });

TEST(ChorusFx, PhaserNotchesMoveWithTheSweep)
{
    // The six all-passes cancel the dry signal where their phase is an odd
    // multiple of π: a tone there disappears when the sweep rests there.
    auto gainAt = [](float depth, double hz)
    {
        auto chorus = prepared();
        const ChorusFx::Params p{.on = true,
                                 .type = ChorusFx::kPhaser,
                                 .rate = 0.0f,
                                 .depth = depth,
                                 .feedback = 0.0f,
                                 .width = 0.0f,
                                 .mix = 1.0f};
        std::vector<float> right;
        auto process = [&](float* x, int n)
        {
            right.assign(x, x + n);
            chorus.process(p, x, right.data(), n);
        };
        return pl::test::sineGain(process, hz, kRate, {.settleSeconds = 0.05, .measureSeconds = 0.1});
    };
    double deepest = 1e9, deepestHz = 0.0;
    for (double hz = 60.0; hz < 600.0; hz *= 1.03)
        if (const double g = gainAt(0.0f, hz); g < deepest) deepest = g, deepestHz = hz;
    EXPECT_LT(deepest, 0.1);
    // At depth 1 and phase 0 the sweep sits 2.1 octaves higher, and the notch with it.
    EXPECT_LT(gainAt(1.0f, deepestHz * std::exp2(2.1)), 0.1);
    EXPECT_GT(gainAt(1.0f, deepestHz), 3.0 * deepest);
}

TEST(ChorusFx, ChangingTheTypeClearsTheLines)
{
    ChorusFx::Params p{.on = true,
                       .type = ChorusFx::kChorus,
                       .rate = 0.5f,
                       .depth = 0.5f,
                       .feedback = 0.8f,
                       .width = 1.0f,
                       .mix = 1.0f};
    const auto tone = pl::test::sine(440.0, kRate, 4096, 0.5);
    auto run = [&](int secondType)
    {
        auto chorus = prepared();
        Stereo loud(tone, tone);
        pl::test::runEffect(chorus, p, loud);
        auto q = p;
        q.type = secondType;
        Stereo silence(2048);
        pl::test::runEffect(chorus, q, silence);
        return pl::test::peak(silence.left);
    };
    EXPECT_GT(run(ChorusFx::kChorus), 0.05f); // the same type rings on
    EXPECT_EQ(run(ChorusFx::kEnsemble), 0.0f);
    EXPECT_EQ(run(ChorusFx::kFlanger), 0.0f);
}

} // namespace
