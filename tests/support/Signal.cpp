/*
 * Turns rendered buffers into numbers a test can compare. The level measures read the samples
 * directly, while the frequency measures take the magnitudes from spectrum() or averagedSpectrum()
 * and work out the bin width from the vector's length and the sample rate. That holds only for the
 * full N/2 + 1 bins and the rate of the signal itself, so a trimmed vector would shift the
 * frequencies.
 */
#include "support/Signal.h"

#include "support/Measure.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pl::test::sig
{
namespace
{

std::size_t clipEnd(const std::vector<float>& x, std::size_t end)
{
    return std::min(end, x.size());
}

// Bins covering [loHz, hiHz], clipped to the spectrum.
std::pair<std::size_t, std::size_t> binRange(const std::vector<float>& mags, double sampleRate, double loHz,
                                             double hiHz)
{
    // A spectrum of 513 bins at 48000 Hz has 46.875 Hz per bin, so 100 to 200 Hz becomes bins 3 to
    // 4. Both ends round inwards; a band that falls between two bins gives lo > hi, and the
    // callers' loops then run zero times.
    const double hzPerBin = sampleRate / (2.0 * (double)(mags.size() - 1));
    const auto lo = (std::size_t)std::max(0.0, std::ceil(loHz / hzPerBin));
    const auto hi = (std::size_t)std::min((double)(mags.size() - 1), std::floor(hiHz / hzPerBin));
    return {lo, hi};
}

} // namespace

// The range forms of the level measures; the measuring itself lives in Measure.
double rms(const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    end = clipEnd(x, end);
    // Qualified, because the overloads in sig hide the pl::test ones. An empty range, or a begin
    // past the end, reads 0 before any pointer is formed.
    return begin >= end ? 0.0 : pl::test::rms(x.data() + begin, (int)(end - begin));
}

double peak(const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    end = clipEnd(x, end);
    return begin >= end ? 0.0 : (double)pl::test::peak(x.data() + begin, (int)(end - begin));
}

bool allFinite(const std::vector<float>& x)
{
    return pl::test::allFinite(x.data(), (int)x.size());
}

double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        d = std::max(d, (double)std::abs(a[i] - b[i]));
    return d;
}

std::vector<float> spectrum(const std::vector<float>& x, int order, std::size_t start, bool rectangular)
{
    const std::size_t size = (std::size_t)1 << order;
    // JUCE's transform works in place and needs room for 2N floats, though only the first N hold
    // input.
    std::vector<float> data(2 * size, 0.0f);
    for (std::size_t i = 0; i < size && start + i < x.size(); ++i)
    {
        const double window =
            rectangular ? 1.0 : 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (double)i / (double)size);
        data[i] = (float)(window * x[start + i]);
    }
    juce::dsp::FFT fft(order);
    // The magnitudes are not scaled: for N = 1024 a sine of amplitude 1 centred on a bin reads
    // about 256 under the Hann window and 512 without it.
    fft.performFrequencyOnlyForwardTransform(data.data(), true);
    data.resize(size / 2 + 1);
    return data;
}

std::vector<float> averagedSpectrum(const std::vector<float>& x, int order, std::size_t start)
{
    const std::size_t size = (std::size_t)1 << order;
    std::vector<double> power(size / 2 + 1, 0.0);
    int frames = 0;
    // Only whole frames count: 2048 samples at order 10 from start 0 give frames at 0, 512 and
    // 1024. With less than one frame the result stays all zeros.
    for (std::size_t at = start; at + size <= x.size(); at += size / 2, ++frames)
    {
        const auto mags = spectrum(x, order, at);
        for (std::size_t i = 0; i < power.size(); ++i)
            power[i] += (double)mags[i] * (double)mags[i];
    }
    std::vector<float> out(power.size(), 0.0f);
    for (std::size_t i = 0; i < out.size() && frames > 0; ++i)
        out[i] = (float)std::sqrt(power[i] / frames);
    return out;
}

double binHz(std::size_t bin, std::size_t spectrumSize, double sampleRate)
{
    return (double)bin * sampleRate / (2.0 * (double)(spectrumSize - 1));
}

double peakHz(const std::vector<float>& mags, double sampleRate, double loHz, double hiHz)
{
    const auto [lo, hi] = binRange(mags, sampleRate, loHz, hiHz);
    std::size_t best = lo;
    for (std::size_t i = lo; i <= hi; ++i)
        if (mags[i] > mags[best]) best = i;
    double offset = 0.0;
    if (best > 0 && best + 1 < mags.size())
    {
        // The floor keeps the logarithm finite when a bin is exactly zero.
        const double a = std::log(std::max((double)mags[best - 1], 1e-30));
        const double b = std::log(std::max((double)mags[best], 1e-30));
        const double c = std::log(std::max((double)mags[best + 1], 1e-30));
        const double curvature = a - 2.0 * b + c;
        // Vertex of the parabola: log magnitudes −1, 0 and −2 give curvature −3 and an offset of
        // −1/6 bin, towards the stronger neighbour. Without negative curvature there is no maximum
        // to find, and the bin's own frequency stands.
        if (curvature < 0.0) offset = 0.5 * (a - c) / curvature;
    }
    return ((double)best + offset) * sampleRate / (2.0 * (double)(mags.size() - 1));
}

double peakMagnitude(const std::vector<float>& mags, double sampleRate, double loHz, double hiHz)
{
    const auto [lo, hi] = binRange(mags, sampleRate, loHz, hiHz);
    double p = 0.0;
    for (std::size_t i = lo; i <= hi; ++i)
        p = std::max(p, (double)mags[i]);
    return p;
}

double bandEnergy(const std::vector<float>& mags, double sampleRate, double loHz, double hiHz)
{
    const auto [lo, hi] = binRange(mags, sampleRate, loHz, hiHz);
    double sum = 0.0;
    for (std::size_t i = lo; i <= hi; ++i)
        sum += (double)mags[i] * (double)mags[i];
    return sum;
}

double centroidHz(const std::vector<float>& mags, double sampleRate)
{
    double weighted = 0.0, total = 0.0;
    for (std::size_t i = 0; i < mags.size(); ++i)
    {
        const double e = (double)mags[i] * (double)mags[i];
        weighted += e * binHz(i, mags.size(), sampleRate);
        total += e;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// Takes the level in back-to-back windows, each placed at its centre time, and fits a
// least-squares line through them. A slope of −120 dB per second gives 0.5 s. Fewer than two
// windows return 0, a level that does not fall returns infinity.
double decayTime60(const std::vector<float>& x, double sampleRate, double fromSeconds, double windowSeconds,
                   double rangeDb)
{
    const auto window = std::max<std::size_t>(1, (std::size_t)(windowSeconds * sampleRate));
    std::vector<double> t, db;
    for (auto begin = (std::size_t)(fromSeconds * sampleRate); begin + window <= x.size(); begin += window)
    {
        const double level = 20.0 * std::log10(std::max(rms(x, begin, begin + window), 1e-30));
        // Ends the fit at the first window below the range, so a noise floor behind the decay
        // cannot flatten the slope.
        if (!db.empty() && level < db.front() - rangeDb) break;
        t.push_back(((double)begin + 0.5 * (double)window) / sampleRate);
        db.push_back(level);
    }
    if (t.size() < 2) return 0.0;
    const double n = (double)t.size();
    double st = 0, sd = 0, stt = 0, stdb = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
    {
        st += t[i];
        sd += db[i];
        stt += t[i] * t[i];
        stdb += t[i] * db[i];
    }
    const double slope = (n * stdb - st * sd) / (n * stt - st * st); // dB per second
    return slope < 0.0 ? -60.0 / slope : std::numeric_limits<double>::infinity();
}

double noteHz(double note)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

double cents(double hz, double referenceHz)
{
    return 1200.0 * std::log2(hz / referenceHz);
}

} // namespace pl::test::sig
