#pragma once

// A delay line of power-of-two length with mask wrapping, read whole or with
// 4-point cubic (Catmull-Rom) interpolation: a bank of one line. Every delay
// in the effects is one, but the reverb's lines, which are a bank of eight.

#include "dsp/core/CatmullRom.h"
#include "dsp/core/DelayBank.h"

namespace pl::dsp
{

class DelayLine
{
public:
    // Allocates the smallest power of two holding `minimumLength` samples
    // (and a window), cleared.
    void prepare(int minimumLength) { line.prepare(minimumLength); }
    void clear() noexcept { line.clear(); }
    int size() const noexcept { return line.size(); }

    // The longest delay read() may be asked for: it needs two older samples.
    float longestRead() const noexcept { return line.longestRead(); }

    void push(float x) noexcept { line.push(&x); }
    void push(const float* x, int n) noexcept { line.push(x, n); }

    // The sample pushed `delay` pushes ago (0 is the newest).
    float tap(int delay) const noexcept { return line.tap(0, delay); }

    // What tap(delay) will give before each of the next n pushes, taken
    // before them: none of those pushes may reach it (n ≤ delay + 1).
    void tapAhead(int delay, float* out, int n) const noexcept { line.tapAhead(delay, out, n); }

    // The four samples a read `whole` samples back (1 ≤ whole) interpolates
    // over, side by side in time order: two older than the read, the one at
    // it, one newer. A vector load takes them at once.
    const float* window(int whole) const noexcept { return line.window(0, whole); }

    // The signal `delay` samples ago, 1 ≤ delay ≤ longestRead(): the cubic
    // needs one newer sample than the pair it interpolates between.
    float read(float delay) const noexcept
    {
        const int whole = (int)delay;
        const float* w = window(whole);
        return catmullRom(w[3], w[2], w[1], w[0], delay - (float)whole);
    }

private:
    DelayBank<1> line;
};

} // namespace pl::dsp
