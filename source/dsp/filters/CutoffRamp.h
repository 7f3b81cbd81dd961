#pragma once

// A filter's cutoff across one block: clamped to the usable range, turned
// into the prewarped gain g = tan(π·f/sr) once, and ramped linearly in g from
// the previous block's value so cutoff sweeps never step.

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
        return tangent(std::numbers::pi_v<float> * clampedHz / sampleRate);
    }

    // tan x for 0 ≤ x ≤ 0.46π, as the ratio of the sine's series to x¹¹ and
    // the cosine's to x¹²: within 1e-6 of it (a thousandth of a cent in the
    // cutoff), at under half the library's cost, which a cutoff that moves
    // every step (a held note's drift) pays every step.
    static float tangent(float x) noexcept
    {
        const float x2 = x * x;
        const float sine =
            x * (1.0f +
                 x2 * (-1.0f / 6.0f +
                       x2 * (1.0f / 120.0f +
                             x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
        const float cosine =
            1.0f + x2 * (-0.5f + x2 * (1.0f / 24.0f +
                                       x2 * (-1.0f / 720.0f +
                                             x2 * (1.0f / 40320.0f +
                                                   x2 * (-1.0f / 3628800.0f + x2 * (1.0f / 479001600.0f))))));
        return sine / cosine;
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
