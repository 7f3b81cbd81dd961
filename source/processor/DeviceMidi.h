#pragma once

// MIDI that an audio device delivers with the very block it belongs to, each
// event at its sample within the block. The stand-alone's JACK device reads
// its MIDI port at the top of each cycle, fills one of these and, for the
// length of its audio callback, offers it on that thread (a Scope); the
// processor the callback runs takes the events in processBlock beside what the
// framework's player hands it, which the player times by the clock instead.
// Everything is sized at construction: nothing here allocates or locks.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace pl
{

class DeviceMidi
{
public:
    static constexpr int kMaxEvents = 1024;
    static constexpr int kMaxBytes = 16384;
    // What a MidiBuffer needs to hold a full block of these (each event has a
    // six-byte header there), and a full block of short messages.
    static constexpr int kMidiBufferBytes = kMaxBytes + kMaxEvents * 6;
    static constexpr int kShortEventBytes = kMaxEvents * (6 + 3);

    // A new block: forgets the last one's events.
    void clear() noexcept;
    // Appends an event at `sample` (events come in time order); false, and
    // the event dropped, when the block holds as many as it can.
    bool add(int sample, const std::uint8_t* data, int size) noexcept;
    int size() const noexcept { return count; }

    // Appends to `into` the events of the next numSamples samples, from where
    // the last call left off, at their offsets from there, and moves on: a
    // device block that the framework cuts into shorter ones still reaches
    // the processor with every event at its sample. Events past the block's
    // end wait for the next call.
    void takeNext(juce::MidiBuffer& into, int numSamples) noexcept;

    // The device's block, offered to what runs on this thread until the
    // scope ends.
    class Scope
    {
    public:
        explicit Scope(DeviceMidi& midi) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DeviceMidi* previous;
    };

    // This thread's device block inside a Scope, else null.
    static DeviceMidi* current() noexcept;

private:
    struct Event
    {
        int sample, start, size;
    };
    std::array<Event, kMaxEvents> events{};
    std::array<std::uint8_t, kMaxBytes> bytes{};
    int count = 0, used = 0;
    int next = 0;     // the first event not yet taken
    int consumed = 0; // samples of the block already taken
};

} // namespace pl
