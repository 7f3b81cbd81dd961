#pragma once

// The sound a render plays: a patch, then single parameters set over it.

#include "PatchChoice.h"
#include "patches/Patch.h"

#include <vector>

namespace pl
{
class PumicelightProcessor;
}

namespace pl::render
{

// One parameter override: a table position and a plain value in its range.
// For a_wave and b_wave naming a table of the user's Wavetables folder it
// is that oscillator's own table instead, and the parameter keeps its value.
struct ParamSetting
{
    int index = -1;
    float value = 0.0f;
    UserWave wave;
};

// Reads "id=value": a parameter id of the table and a plain value within its
// range (seconds, hertz, indices, 0 or 1); a choice parameter also takes one
// of its choices by name, ignoring case, and a_wave and b_wave a table of
// the user's Wavetables folder by name.
bool parseSetting(const juce::String& text, ParamSetting& out, juce::String& error);

// What a tool's --patch and --set options ask for, read and checked before
// any work starts.
// --patch and --patch-file are each other's alternative; with neither, the
// init sound. See PatchChoice.h for how a patch is chosen.
struct Sound
{
    ChosenPatch chosen; // the init sound when neither was given
    bool fromFile = false;
    std::vector<ParamSetting> settings;
};
bool chooseSound(const juce::String& choice, const juce::File& patchFile, const juce::StringArray& settings,
                 Sound& out, juce::String& error);

// Puts a processor in that sound the way a musician would reach it: a factory
// program or a user patch by its place in the library, so the screens name
// it, a patch file's patch as it is; then the settings over it, and one pass of
// the processor's timer, which notes that the sound now differs from the patch.
void loadSound(PumicelightProcessor& processor, const Sound& sound);

} // namespace pl::render
