#pragma once

// How each wavetable is made: one formula per table, either in the time
// domain (samples of one cycle) or in the harmonic domain (partials into a
// Spectrum). The bank evaluates a recipe once per morph frame.

#include <array>

#include "dsp/oscillators/Spectrum.h"

namespace pl::dsp
{

struct WavetableRecipe
{
    // Writes n samples of one cycle, sample i at phase i / n.
    using TimeFn = void (*)(float morph, float* out, int n);
    // Adds partials into a cleared spectrum.
    using HarmonicFn = void (*)(float morph, Spectrum& spectrum);

    // Exactly one of the two is set.
    TimeFn time = nullptr;
    HarmonicFn harmonic = nullptr;
};

inline constexpr int kNumWavetables = 24;

// The recipes in table order (the order of the oscillators' wave choices).
const std::array<WavetableRecipe, kNumWavetables>& wavetableRecipes();

} // namespace pl::dsp
