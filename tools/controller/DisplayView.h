#pragma once

// What the stand-in controller shows of its sixteen displays: each one as a
// PNG, and all of them as a coarse picture in text for a terminal.

#include "device/ControllerDevice.h"

#include "surface/OledCanvas.h"

#include <string>

namespace pl::tools
{

// One display's frame on a canvas of its size.
OledCanvas displayCanvas(const ControllerDevice& device, int display);

// Each display as blocks of 4 x 8 pixels, one character each: ' ' unlit,
// '.' a little lit, '+' up to half, '#' more. Four displays to a row of the
// picture, the main display last, each framed and numbered.
std::string coarseView(const ControllerDevice& device);

} // namespace pl::tools
