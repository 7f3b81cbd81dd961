#pragma once

// Measuring helpers for rendered signals: level, spectrum, spectral peaks and
// decay time. Plain vectors in, plain numbers out.

#include <cstddef>
#include <vector>

namespace pl::test::sig
{

// Root mean square and largest magnitude of x[begin, end) (end clipped to the size).
double rms(const std::vector<float>& x, std::size_t begin = 0, std::size_t end = (std::size_t)-1);
double peak(const std::vector<float>& x, std::size_t begin = 0, std::size_t end = (std::size_t)-1);
bool allFinite(const std::vector<float>& x);
// Largest magnitude of a[i] − b[i] over the shorter of the two.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b);

// Magnitudes of bins 0..N/2 of the N = 2^order point FFT of x[start, start + N)
// (zero-padded past the end). A Hann window unless `rectangular` (for
// responses that decay to nothing inside the frame).
std::vector<float> spectrum(const std::vector<float>& x, int order, std::size_t start = 0,
                            bool rectangular = false);

// The same spectrum's magnitudes averaged in power over Hann frames of 2^order
// samples overlapping by half, from `start` to the end of x: far steadier than
// one frame for noise, whose single-frame bins scatter by several dB.
std::vector<float> averagedSpectrum(const std::vector<float>& x, int order, std::size_t start = 0);

// Frequency of one bin of a spectrum made by spectrum().
double binHz(std::size_t bin, std::size_t spectrumSize, double sampleRate);

// Frequency of the strongest bin within [loHz, hiHz], refined by a parabola
// through the log magnitudes of it and its neighbours.
double peakHz(const std::vector<float>& mags, double sampleRate, double loHz, double hiHz);

// Largest magnitude within [loHz, hiHz].
double peakMagnitude(const std::vector<float>& mags, double sampleRate, double loHz, double hiHz);

// Sum of squared magnitudes within [loHz, hiHz].
double bandEnergy(const std::vector<float>& mags, double sampleRate, double loHz, double hiHz);

// Energy-weighted mean frequency.
double centroidHz(const std::vector<float>& mags, double sampleRate);

// Seconds for the level to fall by 60 dB, from a straight-line fit of the
// short-term RMS level (in dB, windows of `windowSeconds`) from `fromSeconds`
// on, over the windows that are still within `rangeDb` of the first one.
double decayTime60(const std::vector<float>& x, double sampleRate, double fromSeconds,
                   double windowSeconds = 0.005, double rangeDb = 40.0);

// Frequency of a MIDI note (69 = 440 Hz), fractional notes included.
double noteHz(double note);

// Pitch difference in cents.
double cents(double hz, double referenceHz);

} // namespace pl::test::sig
