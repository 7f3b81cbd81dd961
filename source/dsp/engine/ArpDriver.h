#pragma once

// How the engine drives its arpeggiator: the beat clock of each block, the
// keys handed to it, the steps and gate-offs placed on their samples, and the
// notes it plays through the engine's voices. Audio thread only, like the
// engine that owns it; nothing here allocates.

#include "dsp/arp/Arpeggiator.h"
#include "dsp/core/Control.h"
#include "dsp/core/Rng.h"
#include "dsp/engine/EngineDisplay.h"
#include "dsp/engine/HostInfo.h"
#include "params/ParamIds.h"
#include "params/Params.h"

#include <array>

namespace pl::dsp
{

class Engine;

class ArpDriver
{
public:
    static constexpr int kNumNotes = 128;

    // The keys as the engine tracks them: down now, kept by hold, and the
    // velocity each was struck with.
    struct Keys
    {
        const std::array<bool, kNumNotes>& down;
        const std::array<bool, kNumNotes>& heldByHold;
        const std::array<float, kNumNotes>& velocity;

        bool held(int note) const noexcept { return down[(size_t)note] || heldByHold[(size_t)note]; }
    };

    ArpDriver(Engine& voices, Keys keys, Rng& rng, EngineDisplay& display) noexcept
        : voices(voices), keys(keys), rng(rng), display(display)
    {
    }

    static bool enabled(const Snapshot& snapshot) noexcept { return on(snapshot[pid::arp_on]); }

    // Back to a stopped arpeggiator with no keys, on the default tempo.
    void reset(double sampleRate) noexcept;
    // The beat the block starts on: the host's while it plays, else ownBeat.
    void beginBlock(const HostInfo& host, double ownBeat, double sampleRate) noexcept;
    // Follows the arpeggiator's and the latch's switches: keys move between
    // plain notes and the pattern.
    void followSettings(const Snapshot& snapshot) noexcept;

    // A key for the pattern; the first key of a chord replaces a latched
    // chord unless hold is on.
    void addKey(int note, float velocity, bool firstKey, bool holdOn, const Snapshot& snapshot) noexcept;
    void removeKey(int note) noexcept { arp.removeNote(note); }
    void clearKeys() noexcept { arp.clearNotes(); }
    // The pattern built again from the keys; it stops when none is left.
    void rebuild(const Snapshot& snapshot) noexcept;
    // Stops at once without playing anything (all notes off and panic
    // silence the voices themselves).
    void halt() noexcept;

    // The sample of the next step or gate-off in [start, end), or end.
    int nextEvent(int start, int end, const Snapshot& snapshot) noexcept;
    // Plays the event nextEvent found, at sample at.
    void applyEvent(int at, const Snapshot& snapshot) noexcept;
    // The block has been rendered up to end.
    void renderedTo(int end) noexcept { cursor = end; }

    // How many keys one octave of the pattern climbs (the tuning's octave).
    void setKeysPerOctave(int keys) noexcept { arp.setKeysPerOctave(keys); }

    const Arpeggiator& arpeggiator() const noexcept { return arp; }

private:
    void step(double heardBeat, const Snapshot& snapshot) noexcept;
    void releaseSounding(const Snapshot& snapshot) noexcept;
    void stop(const Snapshot& snapshot) noexcept;
    double beatAt(int sample) const noexcept { return blockBeat + sample / samplesPerBeat; }

    Engine& voices;
    Keys keys;
    Rng& rng;
    EngineDisplay& display;

    // The arpeggiator, its pending event, and where the block stands on the beat.
    Arpeggiator arp;
    Arpeggiator::Event pending;
    double blockBeat = 0.0; // at the block's first sample
    double samplesPerBeat = 24000.0;
    int cursor = 0; // samples of the block rendered so far
    bool wasOn = false, latchWasOn = false;
};

} // namespace pl::dsp
