#pragma once

// The engine's random source: a 32-bit xorshift generator. Cheap enough to
// draw from per sample, and a fixed seed gives repeatable renders.

#include <cstdint>

namespace pl::dsp
{

class Rng
{
public:
    // Xorshift never leaves zero, so a zero seed is replaced.
    static constexpr std::uint32_t kZeroSeedReplacement = 0x9E3779B9u;

    explicit Rng(std::uint32_t seed = kZeroSeedReplacement) noexcept { setSeed(seed); }

    void setSeed(std::uint32_t seed) noexcept { state = seed != 0 ? seed : kZeroSeedReplacement; }
    std::uint32_t getState() const noexcept { return state; }

    std::uint32_t next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Uniform in [0, 1): the top 24 bits fill a float's mantissa exactly.
    float uniform() noexcept { return (float)(next() >> 8) * (1.0f / 16777216.0f); }

    // Uniform in [-1, 1).
    float bipolar() noexcept { return 2.0f * uniform() - 1.0f; }

private:
    std::uint32_t state = kZeroSeedReplacement;
};

} // namespace pl::dsp
