#pragma once

// pumicelight-surface's control scripts: a list of controls worked on the
// surface in order before its displays are written, so a user can see what a
// sequence of pots, buttons and encoder moves leads to. One control a line
// (or separated by ';' in --do), '#' starts a comment:
//   pot P V            pot 0-29 turned to 0-127
//   button N           button 2-24 pressed (only MUTATE 22 and UNDO 24 act on release)
//   release N [after MS]  button N let go, after MS ms on the surface's clock
//   encoder +S | -S    the encoder turned S steps
//   click              the encoder pushed
//   wait MS            MS ms pass on the surface's clock (previews load, overlays expire)
// The controls act as they would on the controller: a save writes a user
// patch, the menu's QUALITY and TAKEOVER write the settings file.

#include "surface/Surface.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace pl::surfacetool
{

struct Control
{
    enum class Kind
    {
        pot,
        button,
        release,
        encoder,
        click,
        wait
    };
    Kind kind = Kind::wait;
    int a = 0; // pot, button, steps or milliseconds
    int b = 0; // pot value, or the milliseconds before a release
};

// Appends the controls of `text` (lines, or ';'-separated). False with a
// one-line error naming the control it could not read.
bool parseScript(const juce::String& text, std::vector<Control>& out, juce::String& error);

// Works the controls on `surface`, whose clock reads `clock`: each is
// followed by a round of the loop and the work it posted to the message
// thread (this thread); waits pass in rounds of 33 ms.
void runScript(const std::vector<Control>& controls, Surface& surface, std::atomic<double>& clock);

} // namespace pl::surfacetool
