#pragma once

// pumicelight-snapshot's work: the editor of a real processor, put in the
// state the command line asks for, painted offscreen into a PNG. Its link
// to the controller has no device behind it and an owner folder of its own,
// so taking a snapshot never takes the controller from a running instance.

#include <juce_graphics/juce_graphics.h>

namespace pl::snapshot
{

struct Request
{
    juce::String patch;         // as render::choosePatch reads it; empty: the first
    juce::File patchFile;       // or a patch file
    juce::StringArray settings; // "id=value", applied after the patch
    int page = -1;              // the controller page (0-27) the replica and section panel show; -1 as loaded
    int step = 0;               // patches to step by after the settings (+1: the header's right arrow)
    float scale = 1.0f;         // 0.7-1.6, the window's size relative to the 1440 x 920 design
    bool browser = false;       // the patch browser open
    bool keys = false;          // the on-screen keyboard shown
    bool notes = false;         // a chord held while the frame is taken
    juce::String part;          // one part of the window alone (partNames()), empty for all of it
    juce::File output;          // the PNG
    bool showHelp = false;
    bool listPatches = false;
};

// The parts --part can cut out: "header", "spring", "panel", "replica", "keys".
const juce::StringArray& partNames();
// A part's place in the 1440 x 920 design; empty for a name that is none.
juce::Rectangle<int> partBounds(const juce::String& part);

// False with a one-line error for anything it cannot take.
bool parseCommandLine(const juce::StringArray& args, const juce::File& workingDirectory, Request& out,
                      juce::String& error);
juce::String usageText();

// Renders and writes the PNG. False with a one-line error.
bool run(const Request& request, juce::String& error);

} // namespace pl::snapshot
