#pragma once

// pumicelight-surface's work: a real processor put in the state the command
// line asks for, its surface stepped on a clock of ours (no thread, no
// controller: the link it talks to has no device behind it), and the sixteen
// displays written as one-bit PBM files and one PNG sheet laid out like the
// controller.

#include "surface/Surface.h"
#include "surfacetool/SurfaceScript.h"

#include <juce_graphics/juce_graphics.h>

namespace pl::surfacetool
{

struct Request
{
    juce::String patch;         // as render::choosePatch reads it; empty: the first
    juce::File patchFile;       // or a patch file
    juce::StringArray settings; // "id=value", applied after the patch
    int page = -1;              // -1: the surface's own
    int bank = -1;
    bool notes = false;            // hold a chord while drawing
    std::vector<Control> controls; // --script / --do, worked in order before drawing
    juce::File outputFolder;
    bool showHelp = false;
    bool listPatches = false;
};

// False with a one-line error for anything it cannot take.
bool parseCommandLine(const juce::StringArray& args, const juce::File& workingDirectory, Request& out,
                      juce::String& error);
juce::String usageText();

// Renders and writes display-00.pbm ... display-15.pbm and surface.png into
// the output folder. False with a one-line error.
bool run(const Request& request, juce::String& error);

// A display's frame (pages of eight rows, bit 0 on top) as binary PBM (P4):
// 128 columns, `height` rows, a lit pixel is a 1 bit.
juce::MemoryBlock toPbm(const std::uint8_t* frame, int height);

// The sixteen frames side by side as on the controller: the main display
// large, the page, category and patch displays beside it, the twelve pot
// displays in rows beneath.
juce::Image makeSheet(const Surface::Frames& frames);

} // namespace pl::surfacetool
