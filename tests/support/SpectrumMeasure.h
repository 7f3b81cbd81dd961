#pragma once

// Spectral measurements for tests and benchmarks: harmonic amplitudes of one
// stored cycle, a windowed magnitude spectrum of a rendered signal, and the
// aliasing figure (strongest non-harmonic component against the fundamental).

#include <vector>

namespace pl::test
{

// Peak amplitude of every harmonic 0..size/2 of exactly one cycle of `size`
// samples (a power of two). No window: the cycle is periodic by construction.
std::vector<double> cycleHarmonics(const float* cycle, int size);

// Magnitudes of bins 0..n/2 of n samples (a power of two) under a 4-term
// Blackman-Harris window (side lobes below −92 dB), scaled so that a sine of
// amplitude A centred on a bin reads A.
std::vector<double> magnitudeSpectrum(const float* signal, int n);

struct AliasReport
{
    double fundamental = 0.0; // amplitude at f0
    double worstDb = -300.0;  // strongest non-harmonic component re the fundamental
    double worstHz = 0.0;     // where it is
};

// Looks for energy away from the harmonics of f0 below Nyquist. Every
// non-harmonic line in a periodic oscillator's output is an alias of a
// harmonic above Nyquist folded back. The measurement floor is about −100 dB.
AliasReport measureAliasing(const float* signal, int n, double sampleRate, double f0);

double toDb(double ratio);

} // namespace pl::test
