#pragma once

// The one value-to-text function for the host, the controller and the editor.

#include "params/Params.h"

namespace pl
{

// Terse display text of a plain value ("12.5 kHz", "350 ms", "L40"). `compact`
// drops the semitone suffix for the controller's crowded parameter screen.
juce::String formatValue(const ParamInfo& info, float value, bool compact);

// "1 voice", "16 voices".
juce::String voiceCountText(int voices);

// Removes trailing zeros after a decimal point, then a dangling point.
juce::String trimZeros(juce::String text);

} // namespace pl
