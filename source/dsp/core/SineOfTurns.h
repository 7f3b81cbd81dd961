#pragma once

// sin(2π·phase) for a phase in [0, 1), as a polynomial: for loops that want a
// sine every sample, where the library's is a call. Folded to a quarter
// cycle, the sine's series to u¹¹ is within 3e-7 of it: the rounding of the
// phase itself.

#include <numbers>

namespace pl::dsp
{

inline float sineOfTurns(float phase) noexcept
{
    float t = phase - 0.5f; // sin(2π·phase) = −sin(2π·t)
    if (t > 0.25f)
        t = 0.5f - t;
    else if (t < -0.25f)
        t = -0.5f - t;
    const float u = 2.0f * std::numbers::pi_v<float> * t, u2 = u * u;
    constexpr float c3 = -1.0f / 6.0f, c5 = 1.0f / 120.0f, c7 = -1.0f / 5040.0f, c9 = 1.0f / 362880.0f,
                    c11 = -1.0f / 39916800.0f;
    return -u * (1.0f + u2 * (c3 + u2 * (c5 + u2 * (c7 + u2 * (c9 + u2 * c11)))));
}

} // namespace pl::dsp
