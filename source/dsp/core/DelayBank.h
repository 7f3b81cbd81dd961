#pragma once

// Delay lines of one length written together, a sample each per push. They
// share one write position; each keeps copies of its first samples past its
// end, so the four samples a cubic read interpolates over always lie side by
// side, for one vector load.

#include <algorithm>
#include <vector>

namespace pl::dsp
{

template <int Lines> class DelayBank
{
public:
    // Allocates the smallest power of two holding `minimumLength` samples
    // (and a window) a line, cleared.
    void prepare(int minimumLength)
    {
        int size = kGuard + 1;
        while (size < minimumLength)
            size <<= 1;
        mask = size - 1;
        stride = size + kGuard;
        storage.assign((size_t)(Lines * stride), 0.0f);
        write = 0;
    }

    void clear() noexcept
    {
        std::fill(storage.begin(), storage.end(), 0.0f);
        write = 0;
    }

    int size() const noexcept { return mask + 1; }

    // The longest delay a read may ask for: it needs two older samples.
    float longestRead() const noexcept { return (float)(mask - 2); }

    // One new sample for every line.
    void push(const float* values) noexcept
    {
        write = (write + 1) & mask;
        float* at = storage.data() + write;
        for (int line = 0; line < Lines; ++line)
            at[line * stride] = values[line];
        if (write < kGuard)
            for (int line = 0; line < Lines; ++line)
                at[line * stride + mask + 1] = values[line];
    }

    // n pushes at once, for a bank of one line: at most two runs of copying
    // (the second where the ring wraps), then the guard.
    void push(const float* values, int n) noexcept requires(Lines == 1)
    {
        const int size = mask + 1;
        for (int done = 0; done < n;)
        {
            const int at = (write + 1) & mask;
            const int count = std::min(n - done, size - at);
            std::copy_n(values + done, count, storage.begin() + at);
            write = (at + count - 1) & mask;
            done += count;
        }
        std::copy_n(storage.begin(), kGuard, storage.begin() + size);
    }

    // What tap(0, delay) will give before each of the next n pushes, taken
    // before them (none of those pushes may reach it: n ≤ delay + 1), for a
    // bank of one line.
    void tapAhead(int delay, float* out, int n) const noexcept requires(Lines == 1)
    {
        const int size = mask + 1;
        for (int done = 0; done < n;)
        {
            const int from = (write - delay + done) & mask;
            const int count = std::min(n - done, size - from);
            std::copy_n(storage.begin() + from, count, out + done);
            done += count;
        }
    }

    // The sample line `line` was pushed `delay` pushes ago (0 is the newest).
    float tap(int line, int delay) const noexcept
    {
        return storage[(size_t)(line * stride + ((write - delay) & mask))];
    }

    // Line `line`'s four samples around a read `whole` samples back
    // (1 ≤ whole), oldest first: two older than the read, the one at it, one newer.
    const float* window(int line, int whole) const noexcept
    {
        return storage.data() + line * stride + ((write - whole - 2) & mask);
    }

private:
    static constexpr int kGuard = 3;

    std::vector<float> storage = std::vector<float>((size_t)(Lines * 2 * (kGuard + 1)), 0.0f);
    int mask = kGuard;
    int stride = 2 * (kGuard + 1);
    int write = 0;
};

} // namespace pl::dsp
