#pragma once

// The tuning a render plays in: a Scala scale, a keyboard map, both or
// neither (standard tuning), read from their files and checked before any
// work starts.

#include "dsp/tuning/TuningTable.h"

#include <juce_core/juce_core.h>

namespace pl::render
{

// The table the files make (an empty File: that one is left out). False,
// with a one-line error naming the file and the line at fault, for a file
// that cannot be read or is no scale or map.
bool chooseTuning(const juce::File& scale, const juce::File& keyboardMap, dsp::TuningTable& out,
                  juce::String& error);

} // namespace pl::render
