#pragma once

// How every tool's --patch and --patch-file choose a patch, by one set of
// rules (the user's guide has them too):
//
// - "--patch-file FILE" reads that patch file; "--patch" never reads a path.
// - A whole number within the factory bank is that bank position (0 is the
//   first patch, as the host's program numbers count); a larger one, as the
//   factory's "1872", is read as a name.
// - A name, ignoring case: a user patch of that name before a factory one,
//   so that an edited factory patch saved under its own name is the one
//   played. "factory:NAME" and "user:NAME" look on one side only
//   ("factory:12" is a bank position too). "PADS - NAME", as hosts show the
//   factory programs, looks in that category.
// - Two patches that both fit are an error that lists them; no patch that
//   fits says so, and names a user file of that name that could not be read.

#include "patches/Patch.h"

#include <juce_core/juce_core.h>

namespace pl::render
{

// A chosen patch, with its place in the library when it has one, so that a
// processor loads it as a musician would reach it and its screens name it.
struct ChosenPatch
{
    Patch patch = Patch::init();
    int bankNumber = -1; // a factory patch's bank position
    int userIndex = -1;  // a user patch's position in the user list
};

bool choosePatch(const juce::String& choice, ChosenPatch& out, juce::String& error);

// Reads a patch file given on the command line, saying what is wrong with it.
bool readPatchFileChoice(const juce::File& file, Patch& out, juce::String& error);

// Every patch as the editor numbers it, one a line, with what picks it on
// the command line: "  0  PADS 1/32  Grand Prismatic", user patches after
// the factory bank as "user:NAME".
juce::String patchListText();

} // namespace pl::render
