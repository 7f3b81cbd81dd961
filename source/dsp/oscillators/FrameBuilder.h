#pragma once

// Turns one cycle's description into a stored frame at every band-limited
// level: the one spectral path that both the built-in recipes and the
// musician's own cycles go through, so that every table aliases alike. It
// owns transforms and work buffers: make one per build, on the thread that
// builds, and drop it afterwards.

#include "dsp/oscillators/WavetableRecipe.h"
#include "dsp/oscillators/Spectrum.h"
#include "dsp/oscillators/WavetableBank.h"

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace pl::dsp
{

class FrameBuilder
{
public:
    using LevelOffsets = std::array<std::int64_t, WavetableBank::kNumLevels>;

    FrameBuilder();
    ~FrameBuilder();
    FrameBuilder(const FrameBuilder&) = delete;
    FrameBuilder& operator=(const FrameBuilder&) = delete;

    // Frame `frame` of a table whose levels start at store + levels[m]: the
    // recipe at that morph.
    void buildFrame(const WavetableRecipe& recipe, float morph, float* store, const LevelOffsets& levels,
                    int frame);

    // The same from one cycle of kCycleSize samples (sample i at phase
    // i / kCycleSize); its DC and anything above the top level's harmonics
    // are dropped on the way.
    static constexpr int kCycleSize = WavetableBank::kLevelSize[0];
    void buildFrame(const float* cycle, float* store, const LevelOffsets& levels, int frame);

    // Any whole cycle of `size` samples (2 ≤ size ≤ 65536) as a cycle of
    // kCycleSize, band-limited to the harmonics it holds: by its spectrum,
    // after periodic cubic interpolation up to a power of two when size is
    // not one.
    void resampleCycle(const float* in, int size, float* out);

private:
    void calibrate();
    void analyse(const WavetableRecipe& recipe, float morph);
    void analyseCycle(const float* cycle);
    void synthesise(int m);
    void resampleSpectrally(const float* in, int size, float* out);
    void store(float* store, const LevelOffsets& levels, int frame);
    juce::dsp::FFT& fft(int size);

    static constexpr int kMaxOrder = 16;
    std::array<std::unique_ptr<juce::dsp::FFT>, kMaxOrder + 1> ffts_;
    std::vector<float> cycle_; // one cycle for the forward transform, 2 × its size
    std::vector<float> work_;  // one level's frame for the inverse transform, 2 × its size
    Spectrum spectrum_;
    float forwardScale_ = 1.0f;      // for a recipe's cycle of 8192 samples
    float cycleForwardScale_ = 1.0f; // for a cycle of kCycleSize samples
    std::complex<float> correction_{1.0f, 0.0f};
    std::array<float, WavetableBank::kNumLevels> inverseGain_{};
};

} // namespace pl::dsp
