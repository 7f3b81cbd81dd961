#pragma once

// Writes the controller targets' seeds and dictionary into `out` (the seed
// generator's folder); `scratch` is a folder it may write into meanwhile.

#include <juce_core/juce_core.h>

namespace pl::fuzz
{

bool writeControllerSeeds(const juce::File& out, const juce::File& scratch);

} // namespace pl::fuzz
