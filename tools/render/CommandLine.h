#pragma once

// The renderer's command line: options in, a render request out.

#include "Renderer.h"

namespace pl::render
{

struct CommandLine
{
    RenderRequest request;
    // Instead of a render: writes this wave's table (built-in or the user's)
    // to the output as a 32-bit float WAV of 2048-sample frames.
    juce::String exportWave;
    bool showHelp = false;
    bool quiet = false;
    bool listPatches = false;
};

// Reads the arguments that follow the program's name. Relative paths are
// taken from `workingDirectory`. False, with a one-line error, for anything
// it cannot take; the request's own inputs (files, patch, settings) are
// checked later, by the render.
bool parseCommandLine(const juce::StringArray& args, const juce::File& workingDirectory, CommandLine& out,
                      juce::String& error);

// The --help text.
juce::String usageText();

} // namespace pl::render
