#include "dsp/oscillators/WavetableBank.h"

#include "params/Choices.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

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

// Turns recipes into stored frames. It owns the transforms and work buffers,
// which live only while the bank is being built.
class BankBuilder
{
public:
    BankBuilder()
        : cycle_(2 * static_cast<size_t>(kCycleSamples)),
          work_(2 * static_cast<size_t>(WavetableBank::kLevelSize[0]))
    {
        calibrate();
    }

    void buildFrame(const Recipe& recipe, float morph, float* store,
                    const std::array<std::int64_t, WavetableBank::kNumLevels>& levels, int frame)
    {
        analyse(recipe, morph);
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

private:
    // The transforms' scaling and sign conventions differ between FFT back
    // ends. Measuring a known sine once makes the tables independent of them.
    void calibrate()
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
    void analyse(const Recipe& recipe, float morph)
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

    // One cycle of level m into work_, keeping only the harmonics that level
    // can hold without aliasing.
    void synthesise(int m)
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

    juce::dsp::FFT& fft(int size)
    {
        int order = 0;
        while ((1 << order) < size)
            ++order;
        auto& slot = ffts_[static_cast<size_t>(order)];
        if (slot == nullptr) slot = std::make_unique<juce::dsp::FFT>(order);
        return *slot;
    }

    std::array<std::unique_ptr<juce::dsp::FFT>, kCycleOrder + 1> ffts_;
    std::vector<float> cycle_; // one cycle for the forward transform, 2 × its size
    std::vector<float> work_;  // one level's frame for the inverse transform, 2 × its size
    Spectrum spectrum_;
    float forwardScale_ = 1.0f;
    std::complex<float> correction_{1.0f, 0.0f};
    std::array<float, WavetableBank::kNumLevels> inverseGain_{};
};

// Waits for a background build still running at exit, so that the process
// never tears down underneath it.
struct Prewarmer
{
    std::thread thread{[] { WavetableBank::get(); }};

    ~Prewarmer()
    {
        if (thread.joinable()) thread.join();
    }
};
} // namespace

WavetableBank::WavetableBank() : store_(new float[static_cast<size_t>(storeFloats() + kReadSlack)]())
{
    for (int k = 0; k < kNumTables; ++k)
    {
        std::int64_t at = std::int64_t{k} * tableFloats();
        for (int m = 0; m < kNumLevels; ++m)
        {
            offsets_[k][m] = at;
            at += levelFloats(m);
        }
    }

    BankBuilder builder;
    const auto& list = recipes();
    for (int k = 0; k < kNumTables; ++k)
        for (int f = 0; f < kNumFrames; ++f)
            builder.buildFrame(list[k], static_cast<float>(f) / static_cast<float>(kNumFrames - 1),
                               store_.get(), offsets_[k], f);
}

WavetableBank::~WavetableBank() = default;

const WavetableBank& WavetableBank::get()
{
    static const WavetableBank bank;
    return bank;
}

void WavetableBank::prewarm()
{
    static Prewarmer prewarmer;
}

const char* WavetableBank::name(int table)
{
    return pl::choice::kWaves[static_cast<size_t>(std::clamp(table, 0, kNumTables - 1))];
}

} // namespace pl::dsp
