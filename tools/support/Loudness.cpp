/*
 * Feeds float samples to libebur128 as interleaved stereo frames and tracks their largest
 * magnitude alongside. Blocks must be added in playing order, because the library's state carries
 * the gated measurement from one call to the next. The loudness can be read at any point and
 * covers what was added up to then.
 */
#include "support/Loudness.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

namespace pl::tools
{

struct LoudnessMeter::State
{
    explicit State(double sampleRate) : meter(ebur128_init(2, (unsigned long)sampleRate, EBUR128_MODE_I)) {}
    ~State()
    {
        if (meter != nullptr) ebur128_destroy(&meter);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    ebur128_state* meter;
};

LoudnessMeter::LoudnessMeter(double sampleRate) : state(std::make_unique<State>(sampleRate))
{
}

// Defaulted here, where State is a complete type, because unique_ptr needs its destructor.
LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const juce::AudioBuffer<float>& stereo, int start, int n)
{
    const float* left = stereo.getReadPointer(0, start);
    const float* right = stereo.getReadPointer(stereo.getNumChannels() > 1 ? 1 : 0, start);
    frames.resize((size_t)n * 2);
    for (int i = 0; i < n; ++i)
    {
        frames[(size_t)(2 * i)] = left[i];
        frames[(size_t)(2 * i + 1)] = right[i];
        // fmax returns the other operand when one is NaN, so a NaN sample leaves the peak
        // unchanged.
        largest = std::fmax(largest, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
    }
    if (state->meter != nullptr) ebur128_add_frames_float(state->meter, frames.data(), (size_t)n);
}

double LoudnessMeter::integrated() const
{
    double loudness = 0.0;
    // A meter that could not be set up reads the same as silence.
    if (state->meter == nullptr || ebur128_loudness_global(state->meter, &loudness) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return loudness;
}

double integratedLoudness(const juce::AudioBuffer<float>& stereo, double sampleRate)
{
    LoudnessMeter meter(sampleRate);
    meter.add(stereo, 0, stereo.getNumSamples());
    return meter.integrated();
}

} // namespace pl::tools
