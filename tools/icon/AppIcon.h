#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pl
{

// The application's icon: a stack of wavetable frames morphing from a sine at
// the back to a bright saw at the front, on the editor's dark panel. Drawn
// for one pixel size at a time, so that small sizes keep fewer, thicker lines
// instead of a scaled-down blur.
juce::Image drawAppIcon(int size);

} // namespace pl
