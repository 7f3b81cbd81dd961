#pragma once

// The last 8192 output samples (mid of left and right) for the editor's views.
// The audio thread writes, then publishes the write position with a release
// store; a reader that loads the position with acquire sees every sample
// behind it. The position counts every sample ever written (modulo 2^32, a
// multiple of the ring's size): a reader can tell new samples from none even
// when a whole ring's worth arrived since it last looked.

#include <array>
#include <atomic>
#include <cstdint>

namespace pl::dsp
{

class OutputScope
{
public:
    static constexpr int kSize = 8192;
    static constexpr int kMask = kSize - 1;

    void write(const float* left, const float* right, int n) noexcept
    {
        std::uint32_t w = writeIndex;
        for (int i = 0; i < n; ++i)
        {
            ring[w & kMask].store(0.5f * (left[i] + right[i]), std::memory_order_relaxed);
            ++w;
        }
        writeIndex = w;
        published.store(w, std::memory_order_release);
    }

    // The position the next sample will be written at; the newest is one behind.
    std::uint32_t position() const noexcept { return published.load(std::memory_order_acquire); }
    float sample(std::uint32_t index) const noexcept
    {
        return ring[index & kMask].load(std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<float>, kSize> ring{};
    std::uint32_t writeIndex = 0;
    std::atomic<std::uint32_t> published{0};
};

} // namespace pl::dsp
