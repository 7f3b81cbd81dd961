#pragma once

// Fixed per-harmonic random values for the tables that drift or scatter
// their partials. Seeded, so the tables come out the same in every run.

#include <array>
#include <cstdint>

#include "dsp/oscillators/Spectrum.h"

namespace pl::dsp
{

struct HarmonicRandom
{
    std::array<float, Spectrum::kBins> rate{};   // 0.5 .. 2.5
    std::array<float, Spectrum::kBins> offset{}; // 0 .. 1
    std::array<float, Spectrum::kBins> phase{};  // 0 .. 2π

    explicit HarmonicRandom(std::uint32_t seed);

    // The two shared instances, built on first use: seed 1234 moves AURORA's
    // partials, seed 777 gives STEAMBOAT its base phases.
    static const HarmonicRandom& aurora();
    static const HarmonicRandom& steamboat();
};

} // namespace pl::dsp
