#pragma once

// A controller link for a processor that plays no part in the controller:
// offline renders and other command-line tools. It sees no MIDI ports, runs
// no timer and keeps its owner file in a scratch folder of its own (removed
// with the link), so such a processor never opens the device, never writes
// the user's owner file and never takes the controller from a running
// instance, and the system's MIDI layer is never asked (on a machine without
// a sequencer it would complain on the terminal).

#include "surface/ControllerLink.h"

#include <memory>

namespace pl
{

std::shared_ptr<ControllerLink> makeOfflineLink();

} // namespace pl
