#pragma once

// What the filters should measure, from their analog prototypes. Both
// filters are trapezoidal (bilinear) discretisations, so the digital
// response at f equals the analog one at the prewarped ratio
// Ω = tan(π·f/sr) / tan(π·fc/sr).

#include <cmath>
#include <complex>
#include <numbers>

namespace pl::test
{

inline double prewarpedRatio(double freq, double cutoff, double sampleRate)
{
    return std::tan(std::numbers::pi * freq / sampleRate) / std::tan(std::numbers::pi * cutoff / sampleRate);
}

// The cutoff at which a state-variable low-pass without resonance (k = 2)
// passes `freq` with `gain` (0 < gain < 1): there |H| = 1/(1 + Ω²).
inline double lowPassCutoffFor(double gain, double freq, double sampleRate)
{
    const double warped = std::tan(std::numbers::pi * freq / sampleRate) / std::sqrt(1.0 / gain - 1.0);
    return std::atan(warped) * sampleRate / std::numbers::pi;
}

enum class SvfOut
{
    Low,
    Band,
    High,
    Notch,
    Peak
};

// Second-order state-variable section with damping k, s = jΩ:
// low 1/D, band k·s/D, high s²/D with D = s² + k·s + 1; notch = 1 − band,
// peak = 1 + peakGain·s/D.
inline std::complex<double> svfResponse(SvfOut out, double k, double omega, double peakGain = 0.0)
{
    const std::complex<double> s(0.0, omega);
    const auto d = s * s + k * s + 1.0;
    switch (out)
    {
        case SvfOut::Low:
            return 1.0 / d;
        case SvfOut::Band:
            return k * s / d;
        case SvfOut::High:
            return s * s / d;
        case SvfOut::Notch:
            return 1.0 - k * s / d;
        case SvfOut::Peak:
        default:
            return 1.0 + peakGain * s / d;
    }
}

// The four-pole ladder with feedback k and input gain z, linearised (small
// signals pass its saturator unchanged): z / ((1 + s)^4 + k).
inline std::complex<double> ladderResponse(double k, double z, double omega)
{
    const std::complex<double> s(0.0, omega);
    const auto pole = 1.0 + s;
    return z / (pole * pole * pole * pole + k);
}

} // namespace pl::test
