// The delay line: whole and interpolated reads against the signal's own
// history, across the wrap of a short line where the read's four samples
// straddle the end of the buffer.

#include "dsp/core/DelayLine.h"

#include <gtest/gtest.h>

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
