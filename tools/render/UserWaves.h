#pragma once

// The oscillators' own tables for the tools that play a sound without a
// display: a table from the user's Wavetables folder by name, the tables a
// sound ends up with after its patch and settings, and handing them to a
// processor's engine.

#include "SoundChoice.h"

#include <array>

namespace pl
{
class PumicelightProcessor;
}

namespace pl::render
{

using OscillatorWaves = std::array<UserWave, 2>;

// The table called `name` (ignoring case) in the library's Wavetables
// folder, read and spread over the morph frames. False with a one-line
// `error` for a name that is no table there or a file that is no table.
bool userWaveByName(const juce::String& name, UserWave& out, juce::String& error);

// The patch's own tables, then each setting over them in order: a user
// table replaces that oscillator's, a built-in wave clears it.
OscillatorWaves wavesAfter(const Patch& patch, const std::vector<ParamSetting>& settings);

// Why a table the patch stored cannot play (one line each).
juce::StringArray waveProblems(const Patch& patch);

// Writes the table of the wave called `name` (a built-in table's name, or a
// table of the Wavetables folder) to `file` as a 32-bit float WAV of
// 2048-sample frames with a `clm ` chunk, through a temporary sibling.
bool exportWave(const juce::String& name, const juce::File& file, juce::String& error);

// Builds each set table and offers it to the processor's engine (a table
// not set puts that oscillator on its built-in table). False with `error`
// when one cannot be built.
bool offerWaves(PumicelightProcessor& processor, const OscillatorWaves& waves, juce::String& error);

} // namespace pl::render
