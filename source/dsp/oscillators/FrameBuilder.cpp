#include "dsp/oscillators/FrameBuilder.h"

#include "dsp/core/CatmullRom.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{

namespace
{
// Time-domain recipes are sampled at this many points per cycle and
// analysed with one transform of the same size.
constexpr int kCycleOrder = 13;
constexpr int kCycleSamples = 1 << kCycleOrder;
constexpr int kTopHarmonic = Spectrum::kBins - 1;
// Level 0 of every frame peaks here; the other levels keep its gain.
constexpr float kFramePeak = 0.95f;
// A frame quieter than this is stored as silence rather than amplified.
constexpr float kSilentPeak = 0.000001f;

static_assert(kCycleSamples / 2 >= kTopHarmonic);
static_assert(WavetableBank::kLevelSize[0] <= kCycleSamples);
static_assert(FrameBuilder::kCycleSize / 2 - 1 == WavetableBank::kLevelHarmonics[0]);

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

FrameBuilder::FrameBuilder()
    : cycle_(2 * static_cast<size_t>(kCycleSamples)),
      work_(2 * static_cast<size_t>(WavetableBank::kLevelSize[0]))
{
    calibrate();
}

FrameBuilder::~FrameBuilder() = default;

void FrameBuilder::buildFrame(const WavetableRecipe& recipe, float morph, float* store,
                              const LevelOffsets& levels, int frame)
{
    analyse(recipe, morph);
    this->store(store, levels, frame);
}

void FrameBuilder::buildFrame(const float* cycle, float* store, const LevelOffsets& levels, int frame)
{
    analyseCycle(cycle);
    this->store(store, levels, frame);
}

void FrameBuilder::store(float* store, const LevelOffsets& levels, int frame)
{
    float gain = 0.0f;
    for (int m = 0; m < WavetableBank::kNumLevels; ++m)
    {
        const int size = WavetableBank::kLevelSize[m];
        synthesise(m);
        if (m == 0)
        {
            float peak = 0.0f;
            for (int i = 0; i < size; ++i)
                peak = std::max(peak, std::abs(work_[i]));
            gain = peak > kSilentPeak ? kFramePeak / peak : 0.0f;
        }
        float* dst = store + levels[m] + std::int64_t{frame} * WavetableBank::frameStride(m);
        for (int i = 0; i < size; ++i)
            dst[i] = work_[i] * gain;
        dst[size] = dst[0];
    }
}

// The transforms' scaling and sign conventions differ between FFT back
// ends. Measuring a known sine once makes the tables independent of them.
void FrameBuilder::calibrate()
{
    std::fill(cycle_.begin(), cycle_.end(), 0.0f);
    for (int n = 0; n < kCycleSamples; ++n)
        cycle_[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * n / kCycleSamples));
    fft(kCycleSamples).performRealOnlyForwardTransform(cycle_.data(), true);
    const std::complex<float> x1(cycle_[2], cycle_[3]);
    const float magnitude = std::abs(x1);
    const std::complex<float> unit = x1 / magnitude;
    forwardScale_ = 1.0f / magnitude;
    correction_ = unit / std::complex<float>(0.0f, -1.0f);

    std::fill(cycle_.begin(), cycle_.end(), 0.0f);
    for (int n = 0; n < kCycleSize; ++n)
        cycle_[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * n / kCycleSize));
    fft(kCycleSize).performRealOnlyForwardTransform(cycle_.data(), true);
    cycleForwardScale_ = 1.0f / std::abs(std::complex<float>(cycle_[2], cycle_[3]));

    for (int m = 0; m < WavetableBank::kNumLevels; ++m)
    {
        const int size = WavetableBank::kLevelSize[m];
        std::fill_n(work_.begin(), 2 * size, 0.0f);
        work_[2] = unit.real();
        work_[3] = unit.imag();
        fft(size).performRealOnlyInverseTransform(work_.data());
        inverseGain_[m] = 1.0f / work_[size / 4];
    }
}

// Fills spectrum_ with the frame's harmonics in the transform's own
// convention and scale.
void FrameBuilder::analyse(const WavetableRecipe& recipe, float morph)
{
    spectrum_.clear();
    if (recipe.time != nullptr)
    {
        std::fill(cycle_.begin(), cycle_.end(), 0.0f);
        recipe.time(morph, cycle_.data(), kCycleSamples);
        fft(kCycleSamples).performRealOnlyForwardTransform(cycle_.data(), true);
        for (int h = 1; h <= kTopHarmonic; ++h)
            spectrum_.bins[h] = {cycle_[2 * h] * forwardScale_, cycle_[2 * h + 1] * forwardScale_};
    }
    else
    {
        recipe.harmonic(morph, spectrum_);
        for (int h = 1; h <= kTopHarmonic; ++h)
        {
            auto& bin = spectrum_.bins[h];
            const auto c = std::complex<float>(bin.re, bin.im) * correction_;
            bin = {c.real(), c.imag()};
        }
    }
}

// A musician's cycle keeps harmonics 1 to 1023, all that kCycleSize samples
// hold below their Nyquist bin: the top level's band exactly.
void FrameBuilder::analyseCycle(const float* cycle)
{
    spectrum_.clear();
    std::fill_n(cycle_.begin(), 2 * kCycleSize, 0.0f);
    std::copy_n(cycle, kCycleSize, cycle_.begin());
    fft(kCycleSize).performRealOnlyForwardTransform(cycle_.data(), true);
    for (int h = 1; h < kCycleSize / 2; ++h)
        spectrum_.bins[h] = {cycle_[2 * h] * cycleForwardScale_, cycle_[2 * h + 1] * cycleForwardScale_};
}

void FrameBuilder::resampleCycle(const float* in, int size, float* out)
{
    if (size == kCycleSize)
    {
        std::copy_n(in, kCycleSize, out);
        return;
    }
    if (isPowerOfTwo(size) && size <= (1 << kMaxOrder))
    {
        resampleSpectrally(in, size, out);
        return;
    }
    // Any other size is first interpolated up to a power of two at least
    // twice its length, where the cubic's error stays far above the band we
    // keep, and then cut to that band by its spectrum: read straight at
    // kCycleSize points, a longer cycle's upper harmonics would fold into it.
    int upSize = 2 * kCycleSize;
    while (upSize < 2 * size && upSize < (1 << kMaxOrder))
        upSize *= 2;
    std::vector<float> up(static_cast<size_t>(upSize));
    for (int i = 0; i < upSize; ++i)
    {
        const double x = static_cast<double>(i) * size / upSize;
        const int at = static_cast<int>(x);
        const float t = static_cast<float>(x - at);
        const auto sample = [&](int k) { return in[((k % size) + size) % size]; };
        up[(size_t)i] = catmullRom(sample(at - 1), sample(at), sample(at + 1), sample(at + 2), t);
    }
    resampleSpectrally(up.data(), upSize, out);
}

// A power-of-two cycle as kCycleSize samples, keeping the harmonics both
// sizes hold; the two transforms' scales differ by the ratio of the sizes.
void FrameBuilder::resampleSpectrally(const float* in, int size, float* out)
{
    std::vector<float> spectrum(2 * static_cast<size_t>(std::max(size, kCycleSize)), 0.0f);
    std::copy_n(in, size, spectrum.begin());
    fft(size).performRealOnlyForwardTransform(spectrum.data(), true);
    const int top = std::min(size, kCycleSize) / 2 - 1;
    std::fill(spectrum.begin() + 2 * (top + 1), spectrum.end(), 0.0f);
    spectrum[0] = spectrum[1] = 0.0f;
    const float scale = static_cast<float>(kCycleSize) / static_cast<float>(size);
    for (int i = 0; i < 2 * (top + 1); ++i)
        spectrum[(size_t)i] *= scale;
    fft(kCycleSize).performRealOnlyInverseTransform(spectrum.data());
    std::copy_n(spectrum.begin(), kCycleSize, out);
}

// One cycle of level m into work_, keeping only the harmonics that level
// can hold without aliasing.
void FrameBuilder::synthesise(int m)
{
    const int size = WavetableBank::kLevelSize[m];
    const int top = WavetableBank::kLevelHarmonics[m];
    const float g = inverseGain_[m];
    std::fill_n(work_.begin(), 2 * size, 0.0f);
    for (int h = 1; h <= top; ++h)
    {
        work_[2 * h] = spectrum_.bins[h].re * g;
        work_[2 * h + 1] = spectrum_.bins[h].im * g;
    }
    fft(size).performRealOnlyInverseTransform(work_.data());
}

juce::dsp::FFT& FrameBuilder::fft(int size)
{
    int order = 0;
    while ((1 << order) < size)
        ++order;
    auto& slot = ffts_[static_cast<size_t>(order)];
    if (slot == nullptr) slot = std::make_unique<juce::dsp::FFT>(order);
    return *slot;
}

} // namespace pl::dsp
