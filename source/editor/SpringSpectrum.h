#pragma once

// The nine band levels the spring's rings pulse with: the newest 2048 samples
// of the engine's output scope, windowed and transformed, the loudest bin of
// each band turned into a level of 0..1 that rises fast and falls slowly.
// Message thread; it only reads the scope's atomics.

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pl
{
namespace dsp
{
class OutputScope;
}

class SpringSpectrum
{
public:
    static constexpr int kOrder = 11;
    static constexpr int kSize = 1 << kOrder; // 2048 samples
    static constexpr int kBands = 9;
    static constexpr int kLastBin = kSize / 2 - 1;
    // The bins are read as if the scope ran at 48 kHz: the bands are a
    // picture of the sound, not a measurement.
    static constexpr double kBinHz = 48000.0 / kSize; // 23.4375

    SpringSpectrum();

    // Band i spans bandLowHz(i) .. bandLowHz(i + 1): 40 Hz to 12 kHz in nine
    // equal steps on a log scale.
    static double bandLowHz(int band);

    // Transforms the scope's newest samples and moves the bands dt seconds
    // towards what they show.
    void update(const dsp::OutputScope& scope, float dt);
    // The same from samples already taken (oldest first, kSize of them).
    void updateFromSamples(const float* samples, float dt);

    const std::array<float, kBands>& levels() const noexcept { return bands; }
    float level(int band) const noexcept { return bands[(size_t)band]; }

private:
    // The magnitudes of kSize samples into the first half of work.
    void transform(const float* samples);
    void follow(float dt);

    juce::dsp::FFT fft{kOrder};
    std::vector<float> window;
    std::vector<float> taken;        // the scope's newest samples
    std::vector<float> work;         // 2 × kSize: the transform works in place
    std::uint32_t transformedAt = 0; // the scope position work's magnitudes were taken at
    bool transformed = false;
    std::array<int, kBands> firstBin{}, lastBin{};
    std::array<float, kBands> bands{};
};

} // namespace pl
