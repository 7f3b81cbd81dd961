#pragma once

// The engine target's input format, shared with the seed generator so that
// seeds are real performances: a preparation, some parameter values, then
// commands (a block with its MIDI, a parameter move, a request from another
// thread, a new preparation) until the input ends.

#include "FuzzSupport.h"

namespace pl::fuzz::midi
{

inline constexpr double kRates[] = {44100.0, 48000.0, 96000.0};
inline constexpr int kMaxBlock = 4096;
inline constexpr int kMaxEvents = 24;
inline constexpr int kMaxSysEx = 300;
inline constexpr int kMaxValues = 32;
inline constexpr int kSlack = 8; // events may lie this far outside their block

enum Command : int
{
    kBlock = 0,
    kSetValue = 1,
    kRequest = 2,
    kPrepare = 3,
    kNumCommands = 4
};

enum EventKind : int
{
    kRawChannel = 0, // any status byte, any data bytes
    kNote = 1,
    kController = 2,
    kSysEx = 3,
    kNumKinds = 4
};

enum RequestFlag : int
{
    kPanic = 1,
    kHold = 2,
    kEruption = 4,
    kNoteOnRequest = 8,
    kNoteOffRequest = 16
};

} // namespace pl::fuzz::midi
