// The delay line: whole and interpolated reads against the signal's own
// history, across the wrap of a short line where the read's four samples
// straddle the end of the buffer.

#include "dsp/core/DelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using pl::dsp::DelayLine;

TEST(DelayLine, ReadsMatchTheHistoryAcrossEveryWrap)
{
    DelayLine line;
    line.prepare(6); // eight samples: the reads wrap every few pushes
    ASSERT_EQ(line.size(), 8);
    std::vector<float> history; // history.back() is the newest
    for (int n = 0; n < 40; ++n)
    {
        const float x = std::sin(0.7f * (float)n) + 0.01f * (float)n;
        line.push(x);
        history.push_back(x);
        const auto ago = [&](int k)
        { return k < (int)history.size() ? history[history.size() - 1 - (size_t)k] : 0.0f; };
        for (int whole = 1; whole <= (int)line.longestRead(); ++whole)
        {
            EXPECT_EQ(line.tap(whole), ago(whole)) << "push " << n << ", " << whole << " back";
            EXPECT_EQ(line.read((float)whole), ago(whole)) << "push " << n << ", " << whole << " back";
            if (whole == (int)line.longestRead()) break;
            for (const float f : {0.25f, 0.5f, 0.9f})
            {
                const float newer = ago(whole - 1), x0 = ago(whole), x1 = ago(whole + 1),
                            older = ago(whole + 2);
                const float delay = (float)whole + f;
                const float expected = pl::dsp::catmullRom(newer, x0, x1, older, delay - (float)whole);
                EXPECT_EQ(line.read(delay), expected) << "push " << n << ", " << delay << " back";
            }
        }
    }
}

TEST(DelayLine, RunsOfPushesAndTapsAheadAreSinglePushesAndTaps)
{
    // Runs of 1 to 11 samples through an eight-sample line, so that runs
    // wrap the ring (and a run of 11 laps it), against a sample at a time.
    DelayLine runs, single;
    runs.prepare(6);
    single.prepare(6);
    float x = 0.0f;
    for (int length = 1; length <= 11; ++length)
    {
        std::vector<float> run((size_t)length), ahead((size_t)length);
        for (auto& v : run)
            v = x += 1.0f;
        // A tap the run's pushes do not reach, while the ring holds it.
        const int delay = std::max(length - 1, 3);
        const bool tapAhead = delay < runs.size();
        if (tapAhead) runs.tapAhead(delay, ahead.data(), length);
        for (int i = 0; i < length; ++i)
        {
            if (tapAhead)
            {
                EXPECT_EQ(ahead[(size_t)i], single.tap(delay)) << "run " << length << ", sample " << i;
            }
            single.push(run[(size_t)i]);
        }
        runs.push(run.data(), length);
        for (int back = 0; back <= (int)runs.longestRead(); ++back)
            EXPECT_EQ(runs.tap(back), single.tap(back)) << "run " << length << ", " << back << " back";
        for (const float delayBack : {1.5f, 2.25f, 4.75f})
            EXPECT_EQ(runs.read(delayBack), single.read(delayBack)) << "run " << length;
    }
}
