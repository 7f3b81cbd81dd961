#include "editor/SpringSpectrum.h"

#include "dsp/engine/OutputScope.h"

#include <algorithm>
#include <cmath>

namespace pl
{

double SpringSpectrum::bandLowHz(int band)
{
    return 40.0 * std::pow(300.0, (double)band / kBands);
}

SpringSpectrum::SpringSpectrum()
    : window((size_t)kSize), taken((size_t)kSize), work((size_t)(2 * kSize), 0.0f)
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables(
        window.data(), (size_t)kSize, juce::dsp::WindowingFunction<float>::hann, false);
    for (int b = 0; b < kBands; ++b)
    {
        const int lo = std::clamp((int)std::ceil(bandLowHz(b) / kBinHz), 1, kLastBin);
        const int hi = std::clamp((int)std::ceil(bandLowHz(b + 1) / kBinHz) - 1, 1, kLastBin);
        firstBin[(size_t)b] = lo;
        lastBin[(size_t)b] = std::max(lo, hi);
    }
}

void SpringSpectrum::update(const dsp::OutputScope& scope, float dt)
{
    const std::uint32_t end = scope.position();
    // The scope stands still while nothing plays (no audio device, a stopped
    // host): its position counts every sample written, so an unchanged one
    // means the magnitudes of the last transform are still those of its
    // newest samples, and only the bands' fall moves on.
    if (!transformed || end != transformedAt)
    {
        const std::uint32_t start = end - (std::uint32_t)kSize;
        for (int i = 0; i < kSize; ++i)
            taken[(size_t)i] = scope.sample(start + (std::uint32_t)i);
        transform(taken.data());
        transformedAt = end;
        transformed = true;
    }
    follow(dt);
}

void SpringSpectrum::updateFromSamples(const float* samples, float dt)
{
    transform(samples);
    transformed = false;
    follow(dt);
}

void SpringSpectrum::transform(const float* samples)
{
    // Silence transforms to silence: a running engine with nothing sounding
    // costs a scan instead of a transform on every frame.
    if (std::all_of(samples, samples + kSize, [](float x) { return x == 0.0f; }))
    {
        std::fill(work.begin(), work.end(), 0.0f);
        return;
    }
    for (int i = 0; i < kSize; ++i)
        work[(size_t)i] = samples[i] * window[(size_t)i];
    std::fill(work.begin() + kSize, work.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform(work.data(), true);
}

void SpringSpectrum::follow(float dt)
{
    for (int b = 0; b < kBands; ++b)
    {
        float peak = 0.0f;
        for (int k = firstBin[(size_t)b]; k <= lastBin[(size_t)b]; ++k)
            peak = std::max(peak, work[(size_t)k]);
        // A non-finite sample poisons the whole transform; show silence then.
        if (!std::isfinite(peak)) peak = 0.0f;
        const float db = 20.0f * std::log10(std::max(peak / 256.0f, 1.0e-6f));
        const float target = std::clamp((db + 70.0f) / 60.0f, 0.0f, 1.0f);
        auto& band = bands[(size_t)b];
        const float a = target > band ? 0.45f : 0.92f;
        band += (target - band) * (1.0f - std::pow(a, 30.0f * dt));
        // Let a band that has fallen below what anyone can see reach 0.
        if (band < 1.0e-4f) band = 0.0f;
    }
}

} // namespace pl
