#pragma once

// sin(2π·phase) for a phase in [0, 1), as a polynomial: for loops that want a
// sine every sample, where the library's is a call. Folded to a quarter
// cycle, the sine's series to u¹¹ is within 3e-7 of it: the rounding of the
// phase itself.

#include <numbers>
#include <type_traits>

namespace pl::dsp
{

// V is a float, or a vector of phases (one a lane doing exactly a float's
// operations), for loops that run several voices at once.
template <typename V> inline V sineOfTurns(V phase) noexcept
{
    V t = phase - V(0.5f); // sin(2π·phase) = −sin(2π·t)
    if constexpr (std::is_same_v<V, float>)
    {
        if (t > 0.25f)
            t = 0.5f - t;
        else if (t < -0.25f)
            t = -0.5f - t;
    }
    else
        t = select(t > V(0.25f), V(0.5f) - t, select(t < V(-0.25f), V(-0.5f) - t, t));
    const V u = V(2.0f * std::numbers::pi_v<float>) * t, u2 = u * u;
    constexpr float c3 = -1.0f / 6.0f, c5 = 1.0f / 120.0f, c7 = -1.0f / 5040.0f, c9 = 1.0f / 362880.0f,
                    c11 = -1.0f / 39916800.0f;
    return -u * (V(1.0f) + u2 * (V(c3) + u2 * (V(c5) + u2 * (V(c7) + u2 * (V(c9) + u2 * V(c11))))));
}

} // namespace pl::dsp
