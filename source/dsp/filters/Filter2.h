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

    // One channel's filter for a step of n samples, in place.
    struct Job
    {
        Filter2* filter;
        int type;
        float cutoffHz, resonance;
        float* samples;
    };
    // Any number of channels at once (several voices' channels, each filter
    // at most once), eight at a time in vector lanes: the same sound, bit for
    // bit, as processing each channel alone.
    static void processMany(const Job* jobs, int count, int n) noexcept;

private:
    CutoffRamp ramp;
    Svf svf;
};

} // namespace pl::dsp
