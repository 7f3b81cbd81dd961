/*
 * Makes test signals and measures rendered ones: level, finiteness, the strength of one frequency,
 * and pitch. The functions keep no state, and sums run in double so that long buffers lose little
 * precision.
 */
#include "support/Measure.h"

#include <complex>
#include <numbers>
#include <random>

namespace pl::test
{

double rms(const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double)x[i] * (double)x[i];
    return n > 0 ? std::sqrt(sum / n) : 0.0;
}

float peak(const float* x, int n)
{
    // A NaN compares false and leaves the maximum as it was, so allFinite() is the check for
    // those.
    float m = 0.0f;
    for (int i = 0; i < n; ++i)
        m = std::max(m, std::abs(x[i]));
    return m;
}

bool allFinite(const float* x, int n)
{
    return std::all_of(x, x + n, [](float v) { return std::isfinite(v); });
}

std::vector<float> sine(double freq, double sampleRate, int n, double amplitude)
{
    std::vector<float> out((size_t)std::max(n, 0));
    const double w = 2.0 * std::numbers::pi * freq / sampleRate;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (float)(amplitude * std::sin(w * (double)i));
    return out;
}

std::vector<float> whiteNoise(int n, float amplitude, unsigned seed)
{
    // A fixed seed repeats the same noise on each run.
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> draw(-amplitude, amplitude);
    std::vector<float> out((size_t)std::max(n, 0));
    for (auto& v : out)
        v = draw(engine);
    return out;
}

// Correlates the signal with a complex tone at freq under a Hann window, which limits leakage from
// other frequencies. A real sine puts half its amplitude at the positive frequency, hence the
// factor 2 after dividing by the window's sum.
double toneAmplitude(const float* x, int n, double freq, double sampleRate)
{
    // The window divides by n - 1.
    if (n < 2) return 0.0;
    const double w = 2.0 * std::numbers::pi * freq / sampleRate;
    std::complex<double> sum = 0.0;
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
        sum += window * (double)x[i] * std::polar(1.0, -w * i);
        windowSum += window;
    }
    return 2.0 * std::abs(sum) / windowSum;
}

double zeroCrossingFrequency(const float* x, int n, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = 1; i < n; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Interpolates the crossing between samples: -0.25 then 0.75 crosses 0.25 after the
            // first.
            const double t = (i - 1) + (double)x[i - 1] / ((double)x[i - 1] - (double)x[i]);
            if (crossings == 0) first = t;
            last = t;
            ++crossings;
        }
    }
    // Eleven crossings span ten periods: over 4800 samples at 48000 Hz that is 100 Hz.
    return crossings >= 2 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

} // namespace pl::test
