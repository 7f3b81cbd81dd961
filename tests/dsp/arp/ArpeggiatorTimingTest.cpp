// The arpeggiator's timing: every step and gate-off on the sample the beat
// grid gives, whatever the host's block size, with swing, through transport
// jumps, starts and stops and tempo changes. Each test renders the arpeggio
// beside the notes it should be (as MIDI) and expects the very same output.

#include "ArpeggiatorFixtures.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pl::test::arp;

namespace
{

const std::vector<int> kChord = {60, 64, 67}; // UP plays them in turn

constexpr double kRate = 48000.0;
constexpr double kSamplesPerBeat = 24000.0; // 120 bpm at 48 kHz
constexpr double kSixteenth = 0.25;         // beats

// The samples of the grid points k * step after the beat `after` and before
// endSample, on a timeline standing at startBeat on startSample. Positions
// in the tests are chosen so that these are exact.
std::vector<std::int64_t> gridSamples(double step, double after, std::int64_t endSample,
                                      double samplesPerBeat, double startBeat, std::int64_t startSample)
{
    std::vector<std::int64_t> result;
    for (auto k = (std::int64_t)std::floor(after / step) + 1;; ++k)
    {
        const auto s = sampleAt((double)k * step, samplesPerBeat, startBeat, startSample);
        if (s >= endSample) break;
        result.push_back(s);
    }
    return result;
}

template <typename T> void extend(std::vector<T>& a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
}

} // namespace

struct HostBlock
{
    double rate;
    int block;
};

class ArpeggiatorSampleAccuracy : public ::testing::TestWithParam<HostBlock>
{
};

TEST_P(ArpeggiatorSampleAccuracy, EveryStepAndGateOffLandsOnTheGridsSample)
{
    // At 44.1 kHz a sixteenth is 5512.5 samples, so steps fall on whole
    // samples and between them in turn; at 48 kHz with 1000-sample blocks
    // every step falls on a block's first sample.
    const auto [rate, block] = GetParam();
    const double samplesPerBeat = rate / 2.0;
    Duet duet(rate, block);
    duet.set(pid::arp_gate, 0.5f);

    const std::int64_t keyDown = 1000; // between grid points: the first step plays at once
    const int total = (int)rate;
    std::vector<std::int64_t> starts = {keyDown};
    extend(starts, gridSamples(kSixteenth, 0.0, total, samplesPerBeat, 0.0, 0));
    std::vector<std::int64_t> ends = {sampleAt((double)keyDown / samplesPerBeat + 0.125, samplesPerBeat)};
    for (size_t k = 1; k < starts.size(); ++k)
        ends.push_back(sampleAt((double)k * kSixteenth + 0.125, samplesPerBeat));

    duet.keys(keyDown, kChord);
    duet.expect(plan(kChord, starts, ends));
    duet.render(total);
    EXPECT_EQ(duet.firstDifference(), -1);
}

INSTANTIATE_TEST_SUITE_P(HostBlocks, ArpeggiatorSampleAccuracy,
                         ::testing::Values(HostBlock{44100.0, 1}, HostBlock{44100.0, 17},
                                           HostBlock{44100.0, 256}, HostBlock{44100.0, 1024},
                                           HostBlock{48000.0, 1000}),
                         [](const auto& info) {
                             return std::to_string((int)info.param.rate) + "Hz_block" +
                                    std::to_string(info.param.block);
                         });

TEST(ArpeggiatorTiming, TheComparisonNoticesAOneSampleSlip)
{
    Duet duet(kRate, 256);
    duet.keys(0, kChord);
    auto starts = gridSamples(kSixteenth, -0.01, 30000, kSamplesPerBeat, 0.0, 0);
    starts[2] += 1;
    duet.expect(plan(kChord, starts));
    duet.render(30000);
    EXPECT_EQ(duet.firstDifference(), starts[2] - 1);
}

class ArpeggiatorGate : public ::testing::TestWithParam<float>
{
};

TEST_P(ArpeggiatorGate, ReleasesAfterTheGateOrHoldsToTheNextStep)
{
    // Gates a float holds exactly, so the release samples are exact.
    const float gate = GetParam();
    const bool tied = gate >= 0.99f;
    Duet duet(kRate, 256);
    duet.set(pid::arp_gate, gate);
    const int total = 48000;
    const auto starts = gridSamples(kSixteenth, -0.01, total, kSamplesPerBeat, 0.0, 0);
    std::vector<std::int64_t> ends;
    if (!tied)
        for (size_t k = 0; k < starts.size(); ++k)
            ends.push_back(sampleAt(((double)k + gate) * kSixteenth, kSamplesPerBeat));

    duet.keys(0, kChord);
    duet.expect(plan(kChord, starts, ends));
    duet.render(total);
    EXPECT_EQ(duet.firstDifference(), -1) << "gate " << gate;
}

INSTANTIATE_TEST_SUITE_P(Gates, ArpeggiatorGate,
                         ::testing::Values(0.0625f, 0.5f, 0.984375f, 0.9921875f, 1.0f));

TEST(ArpeggiatorTiming, SwingDelaysEveryOddStep)
{
    struct Case
    {
        float swing;
        double delayBeats;
    };
    for (const auto [swing, delay] : {Case{0.0f, 0.0}, Case{0.5f, 0.125}, Case{0.75f, 0.1875}})
    {
        Duet duet(kRate, 256);
        duet.set(pid::arp_rate, kRateEighth);
        duet.set(pid::arp_swing, swing);
        duet.set(pid::arp_gate, 0.5f);
        const int total = 96000;
        std::vector<std::int64_t> starts, ends;
        for (int k = 0; k < 8; ++k)
        {
            const double beat = 0.5 * k + (k % 2 == 1 ? delay : 0.0);
            starts.push_back(sampleAt(beat, kSamplesPerBeat));
            ends.push_back(sampleAt(beat + 0.25, kSamplesPerBeat));
        }
        duet.keys(0, kChord);
        duet.expect(plan(kChord, starts, ends));
        duet.render(total);
        EXPECT_EQ(duet.firstDifference(), -1) << "swing " << swing;
    }
}

struct Jump
{
    const char* name;
    double from;           // host position at the start
    double to;             // where the host jumps to, at sample kJumpAt
    bool overdueStepPlays; // the step that was due plays at once
    double nextStep;       // the grid point after which steps carry on
};

constexpr std::int64_t kJumpAt = 33000; // 1.375 beats in, half way between steps

class ArpeggiatorJump : public ::testing::TestWithParam<Jump>
{
};

TEST_P(ArpeggiatorJump, RealignsTheGrid)
{
    const auto& jump = GetParam();
    Duet duet(kRate, 256);
    duet.changeHost([&](auto& host) { host.ppqPosition = jump.from; });
    const int after = 24000;

    std::vector<std::int64_t> starts =
        gridSamples(kSixteenth, jump.from - 0.01, kJumpAt, kSamplesPerBeat, jump.from, 0);
    if (jump.overdueStepPlays) starts.push_back(kJumpAt);
    extend(starts,
           gridSamples(kSixteenth, jump.nextStep - 0.01, kJumpAt + after, kSamplesPerBeat, jump.to, kJumpAt));
    duet.keys(0, kChord);
    duet.expect(plan(kChord, starts));

    duet.render((int)kJumpAt);
    duet.changeHost([&](auto& host) { host.ppqPosition = jump.to; });
    duet.render(after);
    EXPECT_EQ(duet.firstDifference(), -1);
}

INSTANTIATE_TEST_SUITE_P(Jumps, ArpeggiatorJump,
                         ::testing::Values(Jump{"AheadByMoreThan33Beats", 0.0, 41.375, false, 41.5},
                                           Jump{"AheadByTwoBeats", 0.0, 3.375, true, 3.5},
                                           Jump{"BackByOneBeatAsALoopDoes", 0.0, 0.375, false, 0.5},
                                           Jump{"BackByMoreThan33Beats", 40.0, 1.125, false, 1.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArpeggiatorTiming, StoppedTransportKeepsTimeAtTheHostTempoOr120)
{
    struct Case
    {
        double hostBpm;
        double samplesPerBeat;
    };
    for (const auto [bpm, samplesPerBeat] : {Case{0.0, 24000.0}, Case{90.0, 32000.0}})
    {
        Duet duet(kRate, 256);
        duet.changeHost(
            [&](auto& host)
            {
                host.isPlaying = false;
                host.bpm = bpm;
            });
        const int total = 48000;
        std::vector<std::int64_t> starts = {1000};
        extend(starts, gridSamples(kSixteenth, 0.0, total, samplesPerBeat, 0.0, 0));
        duet.keys(1000, kChord);
        duet.expect(plan(kChord, starts));
        duet.render(total);
        EXPECT_EQ(duet.firstDifference(), -1) << "host tempo " << bpm;
    }
}

TEST(ArpeggiatorTiming, StoppingAndStartingTheTransport)
{
    Duet duet(kRate, 256);
    const std::int64_t stopAt = 33000, startAt = 63000, end = 87000;
    const double restartFrom = 0.125;

    // Playing, then stopped: our own clock carries the host's beat on, so
    // the grid does not move. Started again further back: the grid follows.
    std::vector<std::int64_t> starts = gridSamples(kSixteenth, -0.01, startAt, kSamplesPerBeat, 0.0, 0);
    extend(starts, gridSamples(kSixteenth, restartFrom, end, kSamplesPerBeat, restartFrom, startAt));
    duet.keys(0, kChord);
    duet.expect(plan(kChord, starts));

    duet.render((int)stopAt);
    duet.changeHost([](auto& host) { host.isPlaying = false; });
    duet.render((int)(startAt - stopAt));
    duet.changeHost(
        [&](auto& host)
        {
            host.isPlaying = true;
            host.ppqPosition = restartFrom;
        });
    duet.render((int)(end - startAt));
    EXPECT_EQ(duet.firstDifference(), -1);
}

TEST(ArpeggiatorTiming, TempoChangeMidPattern)
{
    for (const bool playing : {true, false})
    {
        Duet duet(kRate, 256);
        duet.changeHost([&](auto& host) { host.isPlaying = playing; });
        const std::int64_t changeAt = 33000, end = 65000;
        const double changeBeat = 1.375, slower = 32000.0; // 90 bpm

        std::vector<std::int64_t> starts = gridSamples(kSixteenth, -0.01, changeAt, kSamplesPerBeat, 0.0, 0);
        extend(starts, gridSamples(kSixteenth, changeBeat, end, slower, changeBeat, changeAt));
        duet.keys(0, kChord);
        duet.expect(plan(kChord, starts));

        duet.render((int)changeAt);
        duet.changeHost([](auto& host) { host.bpm = 90.0; });
        duet.render((int)(end - changeAt));
        EXPECT_EQ(duet.firstDifference(), -1) << (playing ? "playing" : "stopped");
    }
}

TEST(ArpeggiatorTiming, HostileHostTimeBreaksNothing)
{
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double bpm, position;
    };
    for (const auto [bpm, position] :
         {Case{1.0e12, 0.0}, Case{inf, 3.0}, Case{nan, 1.0}, Case{-5.0, -1.0e9}, Case{120.0, nan},
          Case{120.0, inf}, Case{120.0, -2.75}, Case{120.0, 1.0e300}})
    {
        Rig rig(kRate, 512);
        rig.set(pid::arp_rate, 8.0f); // 1/32, the most steps
        rig.player.host.isPlaying = true;
        rig.player.host.bpm = bpm;
        rig.player.host.ppqPosition = position;
        rig.press(60);
        rig.press(67);
        const auto out = rig.player.render(4096);
        EXPECT_TRUE(pl::test::allFinite(out.left.data(), out.size())) << bpm << " bpm at " << position;
        EXPECT_TRUE(rig.engine().arpeggiator().isRunning()) << bpm << " bpm at " << position;
    }
}
