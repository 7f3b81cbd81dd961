#pragma once

// The gentle limiter the engine puts inside feedback loops: linear near zero,
// never reaching ±1, so a loop with gain below 1 cannot run away.

#include <cmath>

namespace pl::dsp
{

inline float softLimit(float u) noexcept
{
    return u / std::sqrt(1.0f + u * u);
}

} // namespace pl::dsp
