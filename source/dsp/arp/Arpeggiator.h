#pragma once

// The arpeggiator: the keys it holds, the pattern built from them, the notes
// of each step and the beat grid its steps and gate-offs lie on. It sounds
// nothing itself: the engine owns one, feeds it keys, asks it for the next
// event and plays the notes it hands out through the voices, so voice mode,
// glide and polyphony apply to them. No allocation anywhere: every list has
// a fixed capacity.

#include "params/Choices.h"
#include "dsp/core/Rng.h"
#include "params/Params.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pl::dsp
{

class Arpeggiator
{
public:
    static constexpr int kMaxNotes = 32;
    static constexpr int kMaxOctaves = 4;
    // Up to 128 notes over the octaves, and the way back down in the bouncing
    // modes without the end points.
    static constexpr int kMaxClimb = kMaxNotes * kMaxOctaves;
    static constexpr int kMaxPattern = 2 * kMaxClimb - 2;
    static constexpr int kMaxChord = 8;
    static constexpr int kNumKeys = 128;

    using Mode = choice::arp::Mode;
    using enum choice::arp::Mode;

    using VelocityMode = choice::arp::VelocityMode;
    using enum choice::arp::VelocityMode;

    struct Note
    {
        int note = 0;
        float velocity = 0.0f;
    };

    // The notes of one step, or what is sounding.
    struct Chord
    {
        std::array<Note, kMaxChord> notes{};
        int size = 0;

        const Note* begin() const noexcept { return notes.data(); }
        const Note* end() const noexcept { return notes.data() + size; }
        bool empty() const noexcept { return size == 0; }
        bool contains(int note) const noexcept;
    };

    struct Settings
    {
        int mode = kUp;
        int octaves = 1;
        int velocityMode = kPlayed;
        double stepBeats = 0.25; // one step in quarter notes
        double gate = 0.6;       // fraction of a step a note sounds
        double swing = 0.0;      // delay of every odd step, in half steps

        static Settings fromSnapshot(const Snapshot& snapshot) noexcept;
        bool holdsToNextStep() const noexcept { return gate >= kTiedGate; }
    };

    // A gate this long ties each note to the next step.
    static constexpr double kTiedGate = 0.99;

    // Forgets everything: notes, pattern, steps and timing.
    void reset() noexcept;

    // The held notes in press order.
    void clearNotes() noexcept { noteCount = 0; }
    bool addNote(int note, float velocity) noexcept; // false when present or full
    bool removeNote(int note) noexcept;              // false when absent
    bool hasNote(int note) const noexcept;
    int getNoteCount() const noexcept { return noteCount; }
    const Note& getNote(int index) const noexcept { return notes[(size_t)index]; }

    // Builds the pattern from the held notes.
    void build(int mode, int octaves) noexcept;
    // The keys between one octave and the next: 12, or as many as the
    // tuning's keyboard map repeats over (19 for 19-tone equal). Taken up
    // by the next step, as a mode change is.
    void setKeysPerOctave(int keys) noexcept { octaveKeys = std::clamp(keys, 1, kNumKeys); }
    int keysPerOctave() const noexcept { return octaveKeys; }
    int getPatternLength() const noexcept { return patternLength; }
    const Note& getPatternEntry(int index) const noexcept { return pattern[(size_t)index]; }

    // Idle until the first note; start() begins at the pattern's head.
    bool isRunning() const noexcept { return running; }
    void start() noexcept;
    void stop() noexcept;

    // The next step's notes, which become the sounding ones. Empty when there
    // is nothing to play. A mode or octave change since the last build is
    // picked up here, so it takes effect without new keys.
    const Chord& step(const Settings& settings, Rng& rng) noexcept;
    const Chord& sounding() const noexcept { return soundingNotes; }
    void silence() noexcept { soundingNotes.size = 0; }
    // Where the last step lies in its cycle, 0..1, for the displays.
    float displayPosition() const noexcept { return shownPosition; }

    // Grid timing, all in absolute quarter-note beats.
    struct Event
    {
        double beat = 0.0;
        bool gateOff = false;
    };
    static double gridBeat(std::int64_t point, const Settings& settings) noexcept;
    static double firstGridPointAfter(double beat, const Settings& settings) noexcept;

    // The next step or gate-off as seen from `now`. A step that is unset or
    // out of reach of `now` (the transport jumped) is first moved onto the
    // grid after `now`.
    Event nextEvent(double now, const Settings& settings) noexcept;
    // A step was heard at this beat: its grid point, or where the transport
    // stood when the step came overdue or was the first of a run. Its gate
    // runs from there, and the next step waits for the grid after it.
    void stepped(double heardBeat, const Settings& settings) noexcept;
    void gateClosed() noexcept { gatePending = false; }

    // A step overdue by up to this many beats still plays, late; beyond it
    // the transport is taken to have jumped and the step is dropped.
    static constexpr double kMaxLateBeats = 4.0;

private:
    float stepVelocity(const Note& note, int velocityMode) const noexcept;

    std::array<Note, kMaxNotes> notes{};
    int noteCount = 0;

    std::array<Note, kMaxPattern> pattern{};
    int patternLength = 0;
    int builtMode = kUp, builtOctaves = 1;
    int octaveKeys = 12, builtOctaveKeys = 12;

    bool running = false;
    int position = 0;    // the entry after the last one played, wrapped when used
    int stepCounter = 0; // steps since start: CHORD's octave and the accents
    Chord soundingNotes;
    float shownPosition = -1.0f;

    bool stepPending = false;
    double nextStepBeat = 0.0;
    bool gatePending = false;
    double gateOffBeat = 0.0;
};

} // namespace pl::dsp
