#pragma once

// The voice's sub oscillator: one or two octaves below the voice, four simple
// shapes, the two with jumps anti-aliased by polyBLEP. Its raw signal is also
// oscillator B's modulator, so it can run without being heard.

#include "dsp/core/SineOfTurns.h"
#include "params/Choices.h"
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{

class SubOscillator
{
public:
    using Wave = choice::sub::Wave;
    using enum choice::sub::Wave;

    struct Params
    {
        float frequency = 110.0f; // Hz, from frequencyFor()
        int wave = kSine;         // `sub_wave`
        float level = 0.0f;       // `sub_level` after modulation, 0..1.5
    };

    // Below this level the sub is not mixed into the voice (it may still run as B's modulator).
    static constexpr float kSilentLevel = 0.0005f;
    // Keeps the polyBLEP regions of an edge narrower than half a cycle.
    static constexpr float kMaxIncrement = 0.45f;
    static constexpr float kSquareGain = 0.7f;
    static constexpr float kSawGain = 0.8f;

    // Frequency for voice pitch `pitch` (semitones, MIDI scale) and the `sub_oct`
    // choice (0: one octave down, 1: two octaves down).
    static float frequencyFor(float pitch, int octave) noexcept
    {
        const float semitones = pitch - 12.0f * (float)(std::clamp(octave, 0, 1) + 1) - 69.0f;
        return 440.0f * std::exp2(semitones / 12.0f);
    }

    void prepare(double newSampleRate) noexcept { sampleRate = (float)newSampleRate; }

    // A hard-started note begins at phase 0, so the sine and saw start without a jump.
    void reset() noexcept { phase = 0.0f; }

    // Writes the sub signal to `out` and, unless the level is silent, adds it
    // times the level to `left` and `right`.
    void process(const Params& p, float* out, float* left, float* right, int n) noexcept
    {
        const float inc = std::clamp(p.frequency / sampleRate, 0.0f, kMaxIncrement);
        float ph = phase;
        switch (p.wave)
        {
            case kSine:
                for (int i = 0; i < n; ++i)
                {
                    out[i] = sineOfTurns(ph);
                    ph = wrap(ph + inc);
                }
                break;
            case kTriangle:
                for (int i = 0; i < n; ++i)
                {
                    out[i] = ph < 0.5f ? 4.0f * ph - 1.0f : 3.0f - 4.0f * ph;
                    ph = wrap(ph + inc);
                }
                break;
            case kSquare:
                for (int i = 0; i < n; ++i)
                {
                    const float naive = ph < 0.5f ? 1.0f : -1.0f;
                    const float blep = polyBlep(ph, inc) - polyBlep(wrap(ph + 0.5f), inc);
                    out[i] = kSquareGain * (naive + blep);
                    ph = wrap(ph + inc);
                }
                break;
            default: // kSaw
                for (int i = 0; i < n; ++i)
                {
                    out[i] = kSawGain * (2.0f * ph - 1.0f - polyBlep(ph, inc));
                    ph = wrap(ph + inc);
                }
                break;
        }
        phase = ph;

        const float level = std::min(p.level, 1.5f);
        if (level > kSilentLevel)
            for (int i = 0; i < n; ++i)
            {
                left[i] += level * out[i];
                right[i] += level * out[i];
            }
    }

    float currentPhase() const noexcept { return phase; }

    // Two-sample correction for a jump of -2 at phase 0 (the saw's wrap): it
    // runs from 0 up to +1 just before the edge and from -1 back to 0 after it.
    // Subtracted it smooths a falling edge, added a rising one.
    static float polyBlep(float ph, float inc) noexcept
    {
        if (ph < inc)
        {
            const float t = ph / inc;
            return 2.0f * t - t * t - 1.0f;
        }
        if (ph > 1.0f - inc)
        {
            const float t = (ph - 1.0f) / inc;
            return t * t + 2.0f * t + 1.0f;
        }
        return 0.0f;
    }

private:
    static float wrap(float ph) noexcept { return ph >= 1.0f ? ph - 1.0f : ph; }

    float sampleRate = 48000.0f;
    float phase = 0.0f;
};

} // namespace pl::dsp
