#pragma once

// The gentle limiter the engine puts inside feedback loops: linear near zero,
// never reaching ±1, so a loop with gain below 1 cannot run away.

#include <cmath>

namespace pl::dsp
{

// For a float, or lane by lane for a vector of them (whose square root the
// call finds in the vector's own namespace).
template <typename V> inline V softLimit(V u) noexcept
{
    using std::sqrt;
    return u / sqrt(V(1.0f) + u * u);
}

} // namespace pl::dsp
