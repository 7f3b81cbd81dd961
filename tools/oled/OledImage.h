#pragma once

// An OLED canvas as an image to look at, and a PNG written so that a viewer
// refreshing the file never sees half of it.

#include "surface/OledCanvas.h"

#include <juce_graphics/juce_graphics.h>

namespace pl::tools
{

// Each display pixel a square of scale x scale: lit in the panel's white,
// unlit dark, with a one-pixel gap between squares from scale 3 on so that
// single pixels can be counted.
juce::Image toImage(const OledCanvas& canvas, int scale);

// Writes the image as a PNG the one way every tool writes a file
// (files/ToolFiles.h, replaceOutputFile): never over a folder, device or
// pipe, through a temporary sibling of its own. False with a one-line error.
bool writePng(const juce::Image& image, const juce::File& file, juce::String& error);

} // namespace pl::tools
