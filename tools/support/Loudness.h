#pragma once

// Integrated loudness of a stereo render by ITU-R BS.1770 (K-weighting, 400 ms
// blocks, absolute and relative gates), measured by libebur128.

#include <juce_audio_basics/juce_audio_basics.h>

namespace pl::tools
{

// LUFS; minus infinity for a render that never rises above the absolute gate.
double integratedLoudness(const juce::AudioBuffer<float>& stereo, double sampleRate);

} // namespace pl::tools
