#pragma once

// How the engine reads its control values: switches, choices, values held to
// 0..1, and the tempo it falls back on when the host gives none it can use.

#include <algorithm>
#include <cmath>

namespace pl::dsp
{

// A switch parameter is on above half way.
inline bool on(float toggle) noexcept
{
    return toggle > 0.5f;
}

// A choice or integer parameter's index, from its float value: the nearest
// whole number, halves away from zero (as std::lround, whose library call
// cost more than the rest of a voice's reads of its choices). Not a number,
// or one beyond any index, gives 0.
inline int choiceOf(float value) noexcept
{
    if (!(std::fabs(value) < 1.0e9f)) return 0;
    const int toward = (int)value;            // towards zero
    const float rest = value - (float)toward; // exact below 2^23; above it every float is whole
    return rest >= 0.5f ? toward + 1 : (rest <= -0.5f ? toward - 1 : toward);
}

// The same, read from anything indexed by parameter number (a snapshot).
template <typename Values> int choiceOf(const Values& values, int index) noexcept
{
    return choiceOf(values[index]);
}

// Held to 0..1. NaN passes through: for values that are finite by construction.
inline float clamp01(float x) noexcept
{
    return std::clamp(x, 0.0f, 1.0f);
}

// Held to 0..1, NaN (and −0) becoming 0: for values that come from outside.
inline float clampUnit(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// A parameter plus its modulation, held to 0..1.
inline float modulated(float value, float modulation) noexcept
{
    return clamp01(value + modulation);
}

inline float finiteOr(float value, float fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

// The tempo when the host reports none, or one at or below 1 BPM.
inline constexpr double kFallbackBpm = 120.0;

inline double usableTempo(double bpm) noexcept
{
    return bpm > 1.0 ? bpm : kFallbackBpm;
}

} // namespace pl::dsp
