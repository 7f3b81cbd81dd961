#pragma once

// One cycle described by its harmonics: the record a harmonic recipe writes
// and the bank turns into samples. Bin h is harmonic h of the cycle; a bin
// (re, im) contributes re·cos(2πhx) − im·sin(2πhx), x in [0, 1).

#include <array>
#include <cmath>

namespace pl::dsp
{

struct Spectrum
{
    static constexpr int kBins = 1025; // DC to harmonic 1024

    struct Bin
    {
        float re = 0.0f;
        float im = 0.0f;
    };

    std::array<Bin, kBins> bins{};

    void clear() { bins.fill({}); }

    // Adds amplitude·sin(2πhx + phase).
    void addPartial(int h, float amplitude, float phase)
    {
        bins[h].re += amplitude * std::sin(phase);
        bins[h].im -= amplitude * std::cos(phase);
    }

    // Adds amplitude·sin(2πhx): the phase-zero case, kept exact.
    void addSine(int h, float amplitude) { bins[h].im -= amplitude; }

    // Sawtooth-like sign pattern: phase 0 on odd harmonics, π on even ones.
    void addAlternating(int h, float amplitude) { bins[h].im += (h % 2 == 0) ? amplitude : -amplitude; }

    // Sum of re² + im² over all bins.
    float energy() const
    {
        float sum = 0.0f;
        for (const auto& b : bins)
            sum += b.re * b.re + b.im * b.im;
        return sum;
    }
};

} // namespace pl::dsp
