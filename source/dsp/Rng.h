#pragma once

// The engine's pseudo-random generator: a 32-bit xorshift. It is cheap enough
// for the audio thread and fully reproducible from its seed, which keeps
// renders and the generated wavetables identical from run to run.

#include <cstdint>

namespace pl::dsp
{

struct Rng
{
    // A xorshift state of zero never leaves zero, so a zero seed is replaced.
    static constexpr std::uint32_t kZeroSeedReplacement = 0x9E3779B9u;

    std::uint32_t state = kZeroSeedReplacement;

    Rng() = default;
    explicit Rng(std::uint32_t seed) : state(seed != 0 ? seed : kZeroSeedReplacement) {}

    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Uniform in [0, 1) from the top 24 bits, exact in single precision.
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

    float bipolar() { return 2.0f * uniform() - 1.0f; }
};

} // namespace pl::dsp
