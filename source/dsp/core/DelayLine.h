#pragma once

// A delay line of power-of-two length with mask wrapping, read whole or with
// 4-point cubic (Catmull-Rom) interpolation. Every delay in the effects is one.

#include <algorithm>
#include <vector>

namespace pl::dsp
{

class DelayLine
{
public:
    // Allocates the smallest power of two holding `minimumLength` samples, cleared.
    void prepare(int minimumLength)
    {
        int size = 1;
        while (size < minimumLength)
            size <<= 1;
        buffer.assign((size_t)size, 0.0f);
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
    }

    // The sample pushed `delay` pushes ago (0 is the newest).
    float tap(int delay) const noexcept { return buffer[(size_t)((write - delay) & mask)]; }

    // The signal `delay` samples ago, 1 ≤ delay ≤ longestRead(): the cubic
    // needs one newer sample than the pair it interpolates between.
    float read(float delay) const noexcept
    {
        const int whole = (int)delay;
        const float f = delay - (float)whole;
        const float* data = buffer.data();
        const int at = write - whole;
        const float newer = data[(at + 1) & mask];
        const float x0 = data[at & mask];
        const float x1 = data[(at - 1) & mask];
        const float older = data[(at - 2) & mask];
        const float c1 = 0.5f * (x1 - newer);
        const float c2 = newer - 2.5f * x0 + 2.0f * x1 - 0.5f * older;
        const float c3 = 0.5f * (older - newer) + 1.5f * (x0 - x1);
        return ((c3 * f + c2) * f + c1) * f + x0;
    }

private:
    std::vector<float> buffer = std::vector<float>(1, 0.0f);
    int mask = 0;
    int write = 0;
};

} // namespace pl::dsp
