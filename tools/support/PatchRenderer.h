#pragma once

// Plays a patch with a phrase through a fresh processor, offline, the way a
// host would: every parameter set from the patch, the notes as MIDI at their
// exact sample positions, blocks of a fixed size.

#include "patches/Patch.h"
#include "support/Phrase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace pl::tools
{

struct RenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
};

// Returns a stereo buffer of phrase.seconds at the given rate.
juce::AudioBuffer<float> renderPatch(const Patch& patch, const Phrase& phrase,
                                     const RenderOptions& options = {});

} // namespace pl::tools
