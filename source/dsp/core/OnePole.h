#pragma once

// The one-pole smoothing low-pass the effects use for tone and damping:
// y += c·(x − y) with c = 1 − exp(−2π·f/sr).

#include <cmath>
#include <numbers>

namespace pl::dsp
{

inline float onePoleCoefficient(double hz, double sampleRate) noexcept
{
    return (float)(1.0 - std::exp(-2.0 * std::numbers::pi * hz / sampleRate));
}

} // namespace pl::dsp
