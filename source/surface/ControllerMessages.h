#pragma once

// Messages that come from the hardware controller rather than from a
// keyboard: its system-exclusive traffic and the control changes on its own
// channel. They drive the controller surface and must never reach the sound
// engine, even when a host routes the controller into the synth's MIDI. The
// controller link forwards only these to the instance that owns the device.

#include "surface/ControllerLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace pl
{

// The first three data bytes of every system-exclusive message in either
// direction: the manufacturer id kept for non-commercial use, then the
// device family. The fourth data byte is the command.
inline constexpr juce::uint8 kControllerSysExId[] = {0x7D, 0x51, 0x56};
inline constexpr int kControllerSysExHeaderSize = 4;

// Commands the device sends: a request to redraw every display, and the
// positions of its pots (7-bit values for pots 0, 1, ... after the command).
inline constexpr juce::uint8 kRedrawRequestCommand = 0x10;
inline constexpr juce::uint8 kPotPositionsCommand = 0x11;

// The device's control changes, all on MIDI channel 15 (status 0xBE).
inline constexpr int kControllerChannel = 15;
inline constexpr int kFirstButtonController = button::kFirst; // the controller number is the button number
inline constexpr int kLastButtonController = button::kLast;
inline constexpr int kEncoderTurnController = 25; // 64 minus the value is the number of steps
inline constexpr int kEncoderPushController = 26; // above 63 is a click
inline constexpr int kFirstPotController = 70;    // pot n is controller 70 + n, up to kNumPots pots

bool isControllerMessage(const juce::MidiMessage& message);

} // namespace pl
