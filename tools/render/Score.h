#pragma once

// What a render plays: MIDI events timed in seconds from the start of the
// render, read from a standard MIDI file or written as a short note list.

#include "TempoMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace pl::render
{

struct Score
{
    juce::MidiMessageSequence events; // time stamps in seconds, in time order, no meta events
    double endSeconds = 0.0;          // where the music ends and the release tail begins
    TempoMap tempo;                   // the transport the processor is told about
    int notes = 0;                    // how many notes start
};

// Reads every track of a standard MIDI file, following its tempo map for the
// notes' times and for the transport. The file's end is its last event, meta
// events included, so an end-of-track marker placed after the last note
// keeps the silence before it. `bpm` is the tempo of a file that sets none
// at its start (120 when not given); a file that does refuses it.
bool readMidiScore(const juce::File& file, std::optional<double> bpm, Score& out, juce::String& error);

// Reads a note list: comma-separated notes "note:start:length[:velocity]",
// note 0-127, start and length in seconds, velocity 1-127 (default 100). The
// end is the last note's release. The transport runs at `bpm` (120 when not given).
bool parseNoteList(const juce::String& text, std::optional<double> bpm, Score& out, juce::String& error);

} // namespace pl::render
