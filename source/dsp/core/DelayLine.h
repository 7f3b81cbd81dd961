#pragma once

// A delay line of power-of-two length with mask wrapping, read whole or with
// 4-point cubic (Catmull-Rom) interpolation. Every delay in the effects is one.

#include "dsp/core/CatmullRom.h"

#include <algorithm>
#include <vector>

namespace pl::dsp
{

class DelayLine
{
public:
    // Allocates the smallest power of two holding `minimumLength` samples
    // (and a window), cleared.
    void prepare(int minimumLength)
    {
        int size = kGuard + 1;
        while (size < minimumLength)
            size <<= 1;
        buffer.assign((size_t)(size + kGuard), 0.0f);
        mask = size - 1;
        write = 0;
    }

    void clear() noexcept
    {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        write = 0;
    }

    int size() const noexcept { return mask + 1; }

    // The longest delay read() may be asked for: it needs two older samples.
    float longestRead() const noexcept { return (float)(mask - 2); }

    void push(float x) noexcept
    {
        write = (write + 1) & mask;
        buffer[(size_t)write] = x;
        if (write < kGuard) buffer[(size_t)(mask + 1 + write)] = x;
    }

    void push(const float* x, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            push(x[i]);
    }

    // The sample pushed `delay` pushes ago (0 is the newest).
    float tap(int delay) const noexcept { return buffer[(size_t)((write - delay) & mask)]; }

    // What tap(delay) will give before each of the next n pushes, taken
    // before them: none of those pushes may reach it (n ≤ delay + 1).
    void tapAhead(int delay, float* out, int n) const noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = buffer[(size_t)((write + i - delay) & mask)];
    }

    // The four samples a read `whole` samples back (1 ≤ whole) interpolates
    // over, side by side in time order: two older than the read, the one at
    // it, one newer. A vector load takes them at once.
    const float* window(int whole) const noexcept { return buffer.data() + ((write - whole - 2) & mask); }

    // The signal `delay` samples ago, 1 ≤ delay ≤ longestRead(): the cubic
    // needs one newer sample than the pair it interpolates between.
    float read(float delay) const noexcept
    {
        const int whole = (int)delay;
        const float* w = window(whole);
        return catmullRom(w[3], w[2], w[1], w[0], delay - (float)whole);
    }

private:
    // The first samples again past the end, so that a window never wraps.
    static constexpr int kGuard = 3;

    std::vector<float> buffer = std::vector<float>(2 * (kGuard + 1), 0.0f);
    int mask = kGuard;
    int write = 0;
};

} // namespace pl::dsp
