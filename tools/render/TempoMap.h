#pragma once

// The music's tempo and metre over time, as a host's transport reports
// them: where a render is in quarter notes, at which tempo, in which bar.
// Read from a MIDI file's tempo and time-signature events, or one steady
// tempo for a note list. The renderer's play head hands it to the processor
// block by block, and cuts its blocks at every change, so that tempo-synced
// sound (the arpeggiator, synced LFOs, the geyser, the delay) follows the
// file from the very sample a change falls on.

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace pl::render
{

class TempoMap
{
public:
    static constexpr double kDefaultBpm = 120.0; // a MIDI file's tempo until it sets one
    static constexpr double kMinBpm = 10.0, kMaxBpm = 999.0;

    // One tempo from the start, in 4/4.
    explicit TempoMap(double bpm = kDefaultBpm);

    // From a MIDI file whose time stamps are already in seconds: every track's
    // tempo and time-signature events. `startBpm` holds until the first tempo event.
    static TempoMap fromMidiFile(const juce::MidiFile& fileInSeconds, double startBpm);

    struct Point
    {
        double seconds = 0.0; // where this stretch starts
        double ppq = 0.0;     // its position in quarter notes
        double bpm = kDefaultBpm;
        int numerator = 4, denominator = 4;
        double barStartPpq = 0.0; // the start of a bar at or before `ppq`, where this metre began
    };

    // The transport at `seconds` from the start.
    juce::AudioPlayHead::PositionInfo positionAt(double seconds, juce::int64 samples) const;

    // The first change after `seconds`, if any.
    std::optional<double> nextChangeAfter(double seconds) const;

    const std::vector<Point>& points() const noexcept { return stretches; }

private:
    const Point& stretchAt(double seconds) const;
    void add(double seconds, std::optional<double> bpm, std::optional<std::pair<int, int>> metre);

    std::vector<Point> stretches; // in time order, the first at 0
};

} // namespace pl::render
