#pragma once

// A filter's cutoff across one block: clamped to the usable range, turned
// into the prewarped gain g = tan(π·f/sr) once, and ramped linearly in g from
// the previous block's value so cutoff sweeps never step.

#include <cmath>
#include <numbers>

namespace pl::dsp
{

class CutoffRamp
{
public:
    static constexpr float kMinHz = 16.0f;
    static constexpr float kMaxRatio = 0.46f; // of the sample rate: tan() stays well away from its pole

    struct Block
    {
        float startG; // g before the first sample
        float stepG;  // added once per sample, so the last sample uses the new g
        float fromHz; // clamped cutoffs of the previous and this block
        float toHz;
    };

    void prepare(float newSampleRate) noexcept
    {
        sampleRate = newSampleRate > 0.0f ? newSampleRate : 48000.0f;
        reset();
    }

    // The next block starts at its own cutoff, without a ramp.
    void reset() noexcept { fresh = true; }

    float getSampleRate() const noexcept { return sampleRate; }

    // Anything, even NaN or infinity, becomes a cutoff in [16 Hz, 0.46·sr].
    float clampHz(float hz) const noexcept
    {
        const float top = kMaxRatio * sampleRate;
        return hz > kMinHz ? (hz < top ? hz : top) : kMinHz;
    }

    float gainFor(float clampedHz) const noexcept
    {
        return std::tan(std::numbers::pi_v<float> * clampedHz / sampleRate);
    }

    Block next(float cutoffHz, int numSamples) noexcept
    {
        const float hz = clampHz(cutoffHz);
        if (fresh)
        {
            lastHz = hz;
            lastG = gainFor(hz);
            fresh = false;
        }
        const float g = hz == lastHz ? lastG : gainFor(hz);
        const Block block{lastG, (g - lastG) / (float)(numSamples > 0 ? numSamples : 1), lastHz, hz};
        lastHz = hz;
        lastG = g;
        return block;
    }

private:
    float sampleRate = 48000.0f;
    float lastHz = 1000.0f;
    float lastG = 0.0f;
    bool fresh = true;
};

} // namespace pl::dsp
