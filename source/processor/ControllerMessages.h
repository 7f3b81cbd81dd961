#pragma once

// Messages that come from the hardware controller rather than from a
// keyboard: its system-exclusive display traffic and the control changes on
// its own channel. They drive the controller surface and must never reach the
// sound engine, even when a host routes the controller into the synth's MIDI.

#include <juce_audio_basics/juce_audio_basics.h>

namespace pl
{

bool isControllerMessage(const juce::MidiMessage& message);

} // namespace pl
