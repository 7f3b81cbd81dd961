/*
 * Interleaves a render, hands it to libebur128 in one call and returns the gated loudness; a
 * failed setup or reading comes back as minus infinity, the same value as silence.
 */
#include "support/Loudness.h"

#include <ebur128.h>

#include <limits>
#include <memory>
#include <vector>

namespace pl::tools
{

double integratedLoudness(const juce::AudioBuffer<float>& stereo, double sampleRate)
{
    // ebur128_destroy takes the address of the pointer and nulls it, so the lambda passes its own
    // copy.
    const auto deleter = [](ebur128_state* s) { ebur128_destroy(&s); };
    std::unique_ptr<ebur128_state, decltype(deleter)> state(
        ebur128_init(2, (unsigned long)sampleRate, EBUR128_MODE_I), deleter);
    if (state == nullptr) return -std::numeric_limits<double>::infinity();

    // libebur128 wants interleaved frames.
    const int n = stereo.getNumSamples();
    std::vector<float> frames((size_t)n * 2);
    const float* left = stereo.getReadPointer(0);
    // A mono buffer serves as both left and right; channel powers add, so it reads about 3 dB
    // above one channel alone.
    const float* right = stereo.getReadPointer(stereo.getNumChannels() > 1 ? 1 : 0);
    for (int i = 0; i < n; ++i)
    {
        frames[(size_t)(2 * i)] = left[i];
        frames[(size_t)(2 * i + 1)] = right[i];
    }
    ebur128_add_frames_float(state.get(), frames.data(), (size_t)n);

    double loudness = 0.0;
    if (ebur128_loudness_global(state.get(), &loudness) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return loudness;
}

} // namespace pl::tools
