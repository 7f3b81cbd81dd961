#pragma once

// The sound a render plays: a patch, then single parameters set over it.

#include "patches/Patch.h"

namespace pl::render
{

// One parameter override: a table position and a plain value in its range.
struct ParamSetting
{
    int index = -1;
    float value = 0.0f;
};

// Finds the patch that `choice` names:
// - a path (it contains a '/' or ends in ".plpatch"): that patch file;
// - a whole number: that position in the factory bank (0 is the first patch,
//   as the host's program numbers count);
// - anything else: the first factory patch, then the first user patch, of
//   that name, ignoring case.
bool choosePatch(const juce::String& choice, Patch& out, juce::String& error);

// Reads "id=value": a parameter id of the table and a plain value within its
// range (seconds, hertz, indices, 0 or 1); a choice parameter also takes one
// of its choices by name, ignoring case.
bool parseSetting(const juce::String& text, ParamSetting& out, juce::String& error);

} // namespace pl::render
