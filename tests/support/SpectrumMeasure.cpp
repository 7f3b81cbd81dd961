#include "support/SpectrumMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::test
{

namespace
{
int orderOf(int n)
{
    int order = 0;
    while ((1 << order) < n)
        ++order;
    jassert((1 << order) == n);
    return order;
}

// Bins either side of a harmonic that its window main lobe and skirt occupy.
constexpr int kHarmonicGuardBins = 8;
// Half width of the window's main lobe, in bins.
constexpr int kLobeBins = 4;
// Equivalent noise bandwidth of the 4-term Blackman-Harris window, in bins.
constexpr double kWindowEnbw = 2.0044;

// A line's amplitude from the power in its main lobe, which does not depend
// on where between two bins the line falls (a single bin reads up to 0.8 dB
// low). Bins flagged in `exclude` belong to other lines and are left out.
double lineAmplitude(const std::vector<double>& magnitudes, int bin, const std::vector<bool>& exclude)
{
    const int bins = static_cast<int>(magnitudes.size());
    double power = 0.0;
    for (int k = std::max(bin - kLobeBins, 0); k <= std::min(bin + kLobeBins, bins - 1); ++k)
        if (k == bin || !exclude[k]) power += magnitudes[k] * magnitudes[k];
    return std::max(std::sqrt(power / kWindowEnbw), magnitudes[bin]);
}
} // namespace

std::vector<double> cycleHarmonics(const float* cycle, int size)
{
    juce::dsp::FFT fft(orderOf(size));
    std::vector<float> data(2 * static_cast<size_t>(size), 0.0f);
    std::copy(cycle, cycle + size, data.begin());
    fft.performRealOnlyForwardTransform(data.data(), true);
    std::vector<double> amplitudes(static_cast<size_t>(size / 2 + 1));
    for (int h = 0; h <= size / 2; ++h)
    {
        const double magnitude = std::hypot(data[2 * h], data[2 * h + 1]);
        amplitudes[h] = magnitude * (h == 0 ? 1.0 : 2.0) / size;
    }
    return amplitudes;
}

std::vector<double> magnitudeSpectrum(const float* signal, int n)
{
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    std::vector<float> data(2 * static_cast<size_t>(n), 0.0f);
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = 2.0 * std::numbers::pi * i / n;
        const double w = a0 - a1 * std::cos(x) + a2 * std::cos(2.0 * x) - a3 * std::cos(3.0 * x);
        windowSum += w;
        data[i] = static_cast<float>(signal[i] * w);
    }
    juce::dsp::FFT fft(orderOf(n));
    fft.performRealOnlyForwardTransform(data.data(), true);
    std::vector<double> magnitudes(static_cast<size_t>(n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k)
        magnitudes[k] = std::hypot(data[2 * k], data[2 * k + 1]) * 2.0 / windowSum;
    return magnitudes;
}

AliasReport measureAliasing(const float* signal, int n, double sampleRate, double f0)
{
    const auto magnitudes = magnitudeSpectrum(signal, n);
    const int bins = static_cast<int>(magnitudes.size());
    const double binHz = sampleRate / n;

    std::vector<bool> harmonic(static_cast<size_t>(bins), false);
    for (int k = 0; k <= kHarmonicGuardBins && k < bins; ++k)
        harmonic[k] = true; // DC
    for (double f = f0; f < 0.5 * sampleRate + kHarmonicGuardBins * binHz; f += f0)
    {
        const int centre = static_cast<int>(std::lround(f / binHz));
        for (int k = std::max(centre - kHarmonicGuardBins, 0);
             k <= std::min(centre + kHarmonicGuardBins, bins - 1); ++k)
            harmonic[k] = true;
    }

    int worstBin = -1;
    for (int k = 0; k < bins; ++k)
        if (!harmonic[k] && (worstBin < 0 || magnitudes[k] > magnitudes[worstBin])) worstBin = k;

    AliasReport report;
    const int f0Bin = static_cast<int>(std::lround(f0 / binHz));
    int fundamentalBin = std::clamp(f0Bin, 0, bins - 1);
    for (int k = std::max(f0Bin - 2, 0); k <= std::min(f0Bin + 2, bins - 1); ++k)
        if (magnitudes[k] > magnitudes[fundamentalBin]) fundamentalBin = k;
    report.fundamental = lineAmplitude(magnitudes, fundamentalBin, std::vector<bool>(harmonic.size(), false));
    if (worstBin >= 0)
    {
        report.worstHz = worstBin * binHz;
        report.worstDb =
            toDb(lineAmplitude(magnitudes, worstBin, harmonic) / std::max(report.fundamental, 1e-30));
    }
    return report;
}

double toDb(double ratio)
{
    return 20.0 * std::log10(std::max(ratio, 1e-15));
}

} // namespace pl::test
