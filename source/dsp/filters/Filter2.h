#pragma once

// Filter 2 of a voice, one instance per channel: a clean state-variable
// filter with five responses, used after filter 1 or beside it.

#include "params/Choices.h"
#include "dsp/filters/CutoffRamp.h"
#include "dsp/filters/Svf.h"

namespace pl::dsp
{

class Filter2
{
public:
    using Type = choice::filter2::Type;
    using enum choice::filter2::Type;

    void prepare(float sampleRate) noexcept;
    void reset() noexcept;

    // Filters n samples from in to out; in and out may be the same buffer.
    // resonance is 0..1.
    void process(int type, float cutoffHz, float resonance, int n, const float* in, float* out) noexcept;

    // A stereo pair with the same settings, in place: what each would do
    // alone, run side by side.
    static void processStereo(Filter2& left, Filter2& right, int type, float cutoffHz, float resonance, int n,
                              float* samplesL, float* samplesR) noexcept;

private:
    CutoffRamp ramp;
    Svf svf;
};

} // namespace pl::dsp
