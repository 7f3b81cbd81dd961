// Drive: the dry path at mix 0 and in partial mixes, the DC blocker, CRUSH's
// grid and hold, and the tone tilt.

#include "dsp/effects/Drive.h"
#include "params/Choices.h"

#include "dsp/effects/EffectRun.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <tuple>

namespace
{

using pl::dsp::Drive;
using pl::test::Stereo;

constexpr double kRate = 48000.0;

Stereo noise(int n, float amplitude)
{
    return {pl::test::whiteNoise(n, amplitude, 7u), pl::test::whiteNoise(n, amplitude, 11u)};
}

Drive prepared()
{
    return pl::test::preparedEffect<Drive>(kRate, pl::test::kEffectBlock);
}

class DriveTypes : public ::testing::TestWithParam<int>
{
};

TEST_P(DriveTypes, MixZeroGivesTheDrySignalUnshaped)
{
    // Heavy settings that would bend the signal audibly if any of the wet
    // part leaked through.
    const Drive::Params p{
        .on = true, .type = GetParam(), .amount = 1.0f, .tone = 0.9f, .bias = 1.0f, .mix = 0.0f};
    const int n = 9600;
    Stereo input{pl::test::sine(200.0, kRate, n, 0.4), pl::test::sine(3000.0, kRate, n, 0.4)};
    auto drive = prepared();
    const auto out = pl::test::processed(drive, p, input);
    EXPECT_TRUE(drive.isRunning());
    if (GetParam() == Drive::kCrush)
    {
        // CRUSH works at the host rate: the dry part is the input itself.
        EXPECT_EQ(out.left, input.left);
        EXPECT_EQ(out.right, input.right);
        return;
    }
    // The oversampled types delay the dry part as their wet part is
    // delayed: the same level, and a linear path (half the input gives half
    // the output), however hard the shaper is set.
    Stereo half = input;
    for (auto* channel : {&half.left, &half.right})
        for (float& x : *channel)
            x *= 0.5f;
    auto again = prepared();
    const auto halfOut = pl::test::processed(again, p, half);
    const int settled = 2400;
    for (auto [in, o, h] :
         {std::tie(input.left, out.left, halfOut.left), std::tie(input.right, out.right, halfOut.right)})
    {
        const int m = n - settled;
        EXPECT_NEAR(
            pl::test::toDb(pl::test::rms(o.data() + settled, m) / pl::test::rms(in.data() + settled, m)), 0.0,
            0.05);
        for (int i = settled; i < n; ++i)
            ASSERT_NEAR(h[(size_t)i], 0.5f * o[(size_t)i], 1e-6f) << "sample " << i;
    }
}

TEST_P(DriveTypes, FullMixShapesTheSignal)
{
    auto drive = prepared();
    const Drive::Params p{
        .on = true, .type = GetParam(), .amount = 0.8f, .tone = 0.5f, .bias = 0.2f, .mix = 1.0f};
    const auto input = noise(4800, 0.8f);
    const auto out = pl::test::processed(drive, p, input);
    EXPECT_TRUE(pl::test::allFinite(out.left.data(), out.size()));
    double difference = 0.0;
    for (int i = 0; i < out.size(); ++i)
        difference += std::abs(out.left[(size_t)i] - input.left[(size_t)i]);
    EXPECT_GT(difference / out.size(), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Drive, DriveTypes,
                         ::testing::Values(Drive::kTube, Drive::kTape, Drive::kFold, Drive::kCrush),
                         [](const auto& info)
                         { return std::string(pl::choice::kDriveTypes[(size_t)info.param]); });

TEST_P(DriveTypes, HalfMixDoesNotComb)
{
    if (GetParam() == Drive::kCrush) GTEST_SKIP() << "CRUSH has no oversampler to delay the wet part";
    // At amount 0 and a small level the shapers are nearly linear, so a half
    // mix sounds as the average of the dry and the wet gain at every
    // frequency when both parts arrive aligned; a dry part ahead of the wet
    // one cancels it where their phases oppose.
    auto gainAt = [type = GetParam()](double hz, float mix)
    {
        auto drive = prepared();
        const Drive::Params p{
            .on = true, .type = type, .amount = 0.0f, .tone = 0.5f, .bias = 0.0f, .mix = mix};
        std::vector<float> right;
        auto process = [&](float* x, int n)
        {
            right.assign(x, x + n);
            drive.process(p, x, right.data(), n);
        };
        return pl::test::sineGain(process, hz, kRate, {.amplitude = 0.02});
    };
    for (double hz : {50.0, 200.0, 1000.0, 3000.0, 6000.0, 10000.0, 14000.0, 18000.0})
    {
        const double average = 0.5 * (gainAt(hz, 0.0f) + gainAt(hz, 1.0f));
        EXPECT_NEAR(pl::test::toDb(gainAt(hz, 0.5f)), pl::test::toDb(average), 0.5) << hz << " Hz";
    }
}

TEST(Drive, APartialMixStartsAsIfTheDryPartHadAlwaysBeenAligned)
{
    // At a full mix the dry part's filters rest; when the mix leaves 1 they
    // must pick up where a drive whose filters never rested would be, or
    // their start would click through the growing dry share.
    const int n = 24000, at = 12032;
    auto render = [&](float mixBefore)
    {
        auto drive = prepared();
        auto signal = noise(n, 0.5f);
        pl::test::runEffectWith(
            drive,
            [&](int start)
            {
                return Drive::Params{.on = true,
                                     .type = Drive::kTube,
                                     .amount = 0.5f,
                                     .tone = 0.5f,
                                     .bias = 0.3f,
                                     .mix = start < at ? mixBefore : 0.3f};
            },
            signal);
        return signal;
    };
    const auto rested = render(1.0f), running = render(0.9999f);
    double worst = 0.0;
    for (int i = at; i < n; ++i)
        worst = std::max(worst, (double)std::abs(rested.left[(size_t)i] - running.left[(size_t)i]));
    EXPECT_LT(worst, 1e-3) << "largest difference after the mix left 1";
}

struct DcCase
{
    int type;
    float amount;
    float bias;
};

class DriveDc : public ::testing::TestWithParam<DcCase>
{
};

TEST_P(DriveDc, TheOutputCarriesNoOffset)
{
    // Asymmetric shaping turns a sine into a wave with an offset; what
    // leaves the drive must be centred, at least 60 dB below its level.
    const auto [type, amount, bias] = GetParam();
    const Drive::Params p{
        .on = true, .type = type, .amount = amount, .tone = 0.5f, .bias = bias, .mix = 1.0f};
    const int second = (int)kRate;
    // 110 Hz fits a whole number of cycles into a second, so the mean over
    // the second is the output's offset.
    Stereo input{pl::test::sine(110.0, kRate, 2 * second, 0.5),
                 pl::test::sine(110.0, kRate, 2 * second, 0.5)};
    auto drive = prepared();
    const auto out = pl::test::processed(drive, p, input);
    double sum = 0.0;
    for (int i = second; i < 2 * second; ++i)
        sum += out.left[(size_t)i];
    const double mean = sum / second;
    const double level = pl::test::rms(out.left.data() + second, second);
    EXPECT_LT(std::abs(mean), 1e-3 * level) << "mean " << mean << " against rms " << level;
}

std::vector<DcCase> dcCases()
{
    std::vector<DcCase> cases;
    for (int type : {Drive::kTube, Drive::kTape, Drive::kFold})
        for (float amount : {0.0f, 0.3f, 1.0f})
            for (float bias : {0.2f, 0.5f, 1.0f})
                cases.push_back({type, amount, bias});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Drive, DriveDc, ::testing::ValuesIn(dcCases()),
                         [](const auto& info)
                         {
                             return std::string(pl::choice::kDriveTypes[(size_t)info.param.type]) +
                                    "_amount" + std::to_string((int)(info.param.amount * 100)) + "_bias" +
                                    std::to_string((int)(info.param.bias * 100));
                         });

struct CrushCase
{
    float amount;
    int levels; // grid steps per unit
    int hold;   // samples
};

class CrushGrid : public ::testing::TestWithParam<CrushCase>
{
};

TEST_P(CrushGrid, QuantisesToTheGridAndHolds)
{
    const auto [amount, levels, hold] = GetParam();
    EXPECT_FLOAT_EQ(Drive::crushLevels(amount), (float)levels);
    EXPECT_FLOAT_EQ(Drive::crushHold(amount), (float)hold);

    auto drive = prepared();
    const Drive::Params p{
        .on = true, .type = Drive::kCrush, .amount = amount, .tone = 0.5f, .bias = 0.0f, .mix = 1.0f};
    const auto input = noise(9600, 1.0f);
    const auto out = pl::test::processed(drive, p, input);

    // Every output lies on the grid, and neighbouring steps of it occur: the
    // grid is neither finer nor coarser than it should be.
    std::set<long> steps;
    for (float y : out.left)
    {
        const double scaled = (double)y * levels;
        ASSERT_NEAR(scaled, std::round(scaled), 0.01 + 2e-6 * levels) << y;
        steps.insert(std::lround(scaled));
    }
    long smallestGap = 2L * levels;
    for (auto it = std::next(steps.begin()); it != steps.end(); ++it)
        smallestGap = std::min(smallestGap, *it - *std::prev(it));
    EXPECT_EQ(smallestGap, 1);

    // New values are taken every `hold` samples, both channels at once.
    int changes = 0;
    for (int i = 1; i < out.size(); ++i)
    {
        const bool changedL = std::abs(out.left[(size_t)i] - out.left[(size_t)i - 1]) > 1e-4f;
        const bool changedR = std::abs(out.right[(size_t)i] - out.right[(size_t)i - 1]) > 1e-4f;
        if (changedL || changedR)
        {
            ASSERT_EQ(i % hold, 0) << "sample " << i;
            ++changes;
        }
    }
    EXPECT_GT(changes, out.size() / hold * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Drive, CrushGrid,
                         ::testing::Values(CrushCase{1.0f, 16, 25}, CrushCase{0.5f, 1024, 7},
                                           CrushCase{0.0f, 65536, 1}),
                         [](const auto& info)
                         { return "amount" + std::to_string((int)(info.param.amount * 100)); });

TEST(Drive, ToneTiltsAroundItsMiddle)
{
    // At amount 0 and a small level the tube is nearly linear, so the tone
    // stage's tilt shows in the gains at a low and a high frequency.
    auto tilt = [](float tone)
    {
        auto gainAt = [tone](double hz)
        {
            auto drive = prepared();
            const Drive::Params p{
                .on = true, .type = Drive::kTube, .amount = 0.0f, .tone = tone, .bias = 0.0f, .mix = 1.0f};
            std::vector<float> right;
            auto process = [&](float* x, int n)
            {
                right.assign(x, x + n);
                drive.process(p, x, right.data(), n);
            };
            return pl::test::sineGain(process, hz, kRate);
        };
        return gainAt(100.0) / gainAt(6000.0);
    };
    EXPECT_GT(tilt(0.0f), 3.0);
    EXPECT_NEAR(tilt(0.5f), 1.0, 0.05);
    EXPECT_LT(tilt(1.0f), 1.0 / 3.0);
}

} // namespace
