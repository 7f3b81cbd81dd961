/*
 * Resamples one wave of the shared wavetable bank into a grid of slices and points. update()
 * blends between neighbouring samples, then between neighbouring frames, and keeps the result
 * until another wave is asked for.
 */
#include "editor/WavetableSlices.h"

#include "dsp/oscillators/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace pl
{
namespace
{
// 256 samples and 64 harmonics a frame: more than 96 points can show.
constexpr int kLevel = 4;
} // namespace

int WavetableSlices::nearestSlice(float morph) noexcept
{
    // std::clamp lets NaN through, and lround has no defined result for it.
    if (!std::isfinite(morph)) return 0;
    return std::clamp((int)std::lround(std::clamp(morph, 0.0f, 1.0f) * (float)(kSlices - 1)), 0, kSlices - 1);
}

void WavetableSlices::update(int newWave)
{
    newWave = std::clamp(newWave, 0, dsp::WavetableBank::kNumTables - 1);
    // The comparison follows the clamp, so repeating an out-of-range wave does not rebuild. The
    // initial -1 makes the first call always build.
    if (newWave == wave) return;
    wave = newWave;
    ++builds;

    const auto& bank = dsp::WavetableBank::get();
    const int size = dsp::WavetableBank::kLevelSize[kLevel];
    for (int k = 0; k < kSlices; ++k)
    {
        const float position = framePosition(k);
        const int f0 = std::min((int)position, dsp::WavetableBank::kNumFrames - 1);
        const int f1 = std::min(f0 + 1, dsp::WavetableBank::kNumFrames - 1);
        const float between = position - (float)f0;
        const float* a = bank.frame(wave, kLevel, f0);
        const float* b = bank.frame(wave, kLevel, f1);
        for (int j = 0; j < kPoints; ++j)
        {
            // Each frame carries a guard copy of its first sample, so index + 1 is always there.
            const float s = (float)j * (float)size / (float)kPoints;
            // With 256 samples a point advances 2.667 samples: point 1 reads between samples 2 and
            // 3, at t = 0.667.
            const int i = (int)s;
            const float t = s - (float)i;
            const float va = a[i] + (a[i + 1] - a[i]) * t;
            const float vb = b[i] + (b[i + 1] - b[i]) * t;
            slices[(size_t)k][(size_t)j] = va + (vb - va) * between;
        }
    }
}

} // namespace pl
