/*
 * Draws per-harmonic values from a seeded generator and holds two shared instances, which the
 * recipes index by harmonic number.
 */
#include "dsp/oscillators/HarmonicRandom.h"

#include "dsp/core/Rng.h"

#include <numbers>

namespace pl::dsp
{

namespace
{
constexpr std::uint32_t kAuroraSeed = 1234;
constexpr std::uint32_t kSteamboatSeed = 777;
} // namespace

HarmonicRandom::HarmonicRandom(std::uint32_t seed)
{
    Rng rng(seed);
    for (int i = 0; i < Spectrum::kBins; ++i)
    {
        // Draw order matters: swapping these lines or starting at bin 1 would change the tables
        // built from them.
        rate[i] = 0.5f + 2.0f * rng.uniform();
        offset[i] = rng.uniform();
        phase[i] = 2.0f * std::numbers::pi_v<float> * rng.uniform();
    }
}

const HarmonicRandom& HarmonicRandom::aurora()
{
    static const HarmonicRandom instance(kAuroraSeed);
    return instance;
}

const HarmonicRandom& HarmonicRandom::steamboat()
{
    static const HarmonicRandom instance(kSteamboatSeed);
    return instance;
}

} // namespace pl::dsp
