#pragma once

// Level, tone and pitch measurements on rendered buffers, and the response
// of a block processor to a steady sine.

#include <algorithm>
#include <cmath>
#include <vector>

namespace pl::test
{

double rms(const float* x, int n);
inline double rms(const std::vector<float>& x)
{
    return rms(x.data(), (int)x.size());
}
float peak(const float* x, int n);
inline float peak(const std::vector<float>& x)
{
    return peak(x.data(), (int)x.size());
}
bool allFinite(const float* x, int n);

inline double toDb(double gain)
{
    return 20.0 * std::log10(std::max(gain, 1.0e-12));
}

std::vector<float> sine(double freq, double sampleRate, int n, double amplitude = 1.0);
// Uniform white noise in [-amplitude, amplitude), the same for the same seed.
std::vector<float> whiteNoise(int n, float amplitude, unsigned seed);

// Amplitude of the component at freq (Hann-windowed single-bin transform):
// harmonics and noise elsewhere in the spectrum hardly disturb it.
double toneAmplitude(const float* x, int n, double freq, double sampleRate);

// Frequency of a periodic signal from its rising zero crossings, 0 if there
// are fewer than two.
double zeroCrossingFrequency(const float* x, int n, double sampleRate);

struct SineGainOptions
{
    double amplitude = 0.05;
    double settleSeconds = 0.25; // long enough for a resonant filter's start-up to die away
    double measureSeconds = 0.25;
    int blockSize = 32;
};

// Feeds a sine through process(float* block, int n) (in place, block by
// block) and returns the gain at that frequency once the processor settled.
template <typename Process>
double sineGain(Process&& process, double freq, double sampleRate, const SineGainOptions& options = {})
{
    const int settle = (int)(options.settleSeconds * sampleRate);
    const int total = settle + (int)(options.measureSeconds * sampleRate);
    auto buffer = sine(freq, sampleRate, total, options.amplitude);
    for (int start = 0; start < total; start += options.blockSize)
        process(buffer.data() + start, std::min(options.blockSize, total - start));
    return toneAmplitude(buffer.data() + settle, total - settle, freq, sampleRate) / options.amplitude;
}

} // namespace pl::test
