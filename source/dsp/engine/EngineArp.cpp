// How the engine drives its arpeggiator: the beat clock of each block, the
// keys handed to it, the steps and gate-offs placed on their samples, and the
// notes it plays through the voices.

#include "dsp/engine/Engine.h"

#include "dsp/core/Control.h"

#include <algorithm>
#include <cmath>

namespace pl::dsp
{
namespace
{

// An event within this fraction of a sample past a sample boundary belongs
// to that boundary: rounding in a host's (or our own) accumulated position
// must not push an on-grid step one sample late.
constexpr double kEventSlackSamples = 0.001;

// Faster than any host offers; beyond it a hostile tempo would only flood the
// voices with thousands of steps per sample.
constexpr double kMaxBpm = 1000.0;
// A position beyond a billion beats (years of music) comes from a broken
// host; out there a double would no longer resolve single samples.
constexpr double kMaxBeats = 1.0e9;

} // namespace

void Engine::arpBeginBlock(const HostInfo& host) noexcept
{
    // While the host plays its position is the clock; stopped, our own beat
    // carries on at the host's tempo.
    arpBlockBeat = host.isPlaying ? host.ppqPosition : beatPosition;
    if (!(std::abs(arpBlockBeat) <= kMaxBeats)) arpBlockBeat = 0.0;
    const double bpm = std::isfinite(host.tempo()) ? std::min(host.tempo(), kMaxBpm) : kFallbackBpm;
    arpSamplesPerBeat = 60.0 * sampleRate / bpm;
    arpCursor = 0;
}

void Engine::arpFollowSettings(const Snapshot& snapshot) noexcept
{
    const bool arpOn = arpEnabled(snapshot);
    const bool latchOn = on(snapshot[pid::arp_latch]);

    if (arpOn != arpWasOn)
    {
        arpWasOn = arpOn;
        if (arpOn)
        {
            // Keys sounding as plain notes move over to the arpeggiator.
            arp.clearNotes();
            for (int note = 0; note < kNumNotes; ++note)
                if (keyDown[(size_t)note] || heldByHold[(size_t)note])
                {
                    voiceNoteOff(note, snapshot);
                    arp.addNote(note, keyVelocity[(size_t)note]);
                }
            if (arp.getNoteCount() > 0)
            {
                const auto settings = Arpeggiator::Settings::fromSnapshot(snapshot);
                arp.build(settings.mode, settings.octaves);
                arp.start();
                arpStep(arpBeatAt(arpCursor), snapshot);
            }
        }
        else
        {
            // And back: what the arpeggiator sounds stops, the keys still
            // held sound as plain notes.
            arpStop(snapshot);
            arp.clearNotes();
            for (int note = 0; note < kNumNotes; ++note)
                if (keyDown[(size_t)note] || heldByHold[(size_t)note])
                    voiceNoteOn(note, keyVelocity[(size_t)note], snapshot);
        }
    }

    // Latch turned off lets go of every note whose key is no longer held.
    if (arpOn && arpLatchWasOn && !latchOn)
    {
        for (int note = 0; note < kNumNotes; ++note)
            if (!keyDown[(size_t)note] && !heldByHold[(size_t)note]) arp.removeNote(note);
        arpRebuild(snapshot);
    }
    arpLatchWasOn = latchOn;
}

void Engine::arpAddKey(int note, float velocity, bool firstKey, const Snapshot& snapshot) noexcept
{
    // A new chord replaces the latched one.
    if (firstKey && on(snapshot[pid::arp_latch]) && !holdOn) arp.clearNotes();
    arp.addNote(note, velocity);
    const auto settings = Arpeggiator::Settings::fromSnapshot(snapshot);
    arp.build(settings.mode, settings.octaves);
    if (!arp.isRunning() && arp.getPatternLength() > 0)
    {
        // The first note sounds at once; the next one waits for the grid.
        arp.start();
        arpStep(arpBeatAt(arpCursor), snapshot);
    }
}

void Engine::arpRebuild(const Snapshot& snapshot) noexcept
{
    const auto settings = Arpeggiator::Settings::fromSnapshot(snapshot);
    arp.build(settings.mode, settings.octaves);
    if (arp.getNoteCount() == 0 && arp.isRunning()) arpStop(snapshot);
}

void Engine::arpStep(double heardBeat, const Snapshot& snapshot) noexcept
{
    const auto settings = Arpeggiator::Settings::fromSnapshot(snapshot);
    const Arpeggiator::Chord previous = arp.sounding();
    const Arpeggiator::Chord& chord = arp.step(settings, rng);

    // The new notes first, then the old ones go: a note held to the next step
    // hands over in the mono modes (glide, and LEGATO's envelopes carry on)
    // rather than being released and started again.
    for (const auto& n : chord)
        voiceNoteOn(n.note, n.velocity, snapshot);
    for (const auto& n : previous)
        if (!chord.contains(n.note)) voiceNoteOff(n.note, snapshot);

    if (!arp.isRunning())
    {
        display.arpStep.store(-1.0f, std::memory_order_relaxed);
        return;
    }
    arp.stepped(heardBeat, settings);
    display.arpStep.store(arp.displayPosition(), std::memory_order_relaxed);
}

void Engine::arpReleaseSounding(const Snapshot& snapshot) noexcept
{
    for (const auto& n : arp.sounding())
        voiceNoteOff(n.note, snapshot);
    arp.silence();
}

void Engine::arpStop(const Snapshot& snapshot) noexcept
{
    arpReleaseSounding(snapshot);
    arp.stop();
    display.arpStep.store(-1.0f, std::memory_order_relaxed);
}

void Engine::arpHalt() noexcept
{
    // All notes off and panic silence every voice themselves; a latched or
    // held pattern must not start again at the next step.
    arp.clearNotes();
    arp.stop();
    display.arpStep.store(-1.0f, std::memory_order_relaxed);
}

int Engine::arpNextEvent(int start, int end, const Snapshot& snapshot) noexcept
{
    if (!arp.isRunning() || start >= end) return end;
    arpPending = arp.nextEvent(arpBeatAt(start), Arpeggiator::Settings::fromSnapshot(snapshot));
    const double at = std::ceil(arpSamplesPerBeat * (arpPending.beat - arpBlockBeat) - kEventSlackSamples);
    if (!(at < (double)end)) return end;
    if (at >= (double)start) return (int)at;
    // Overdue (the transport skipped ahead a little): it happens now.
    arpPending.beat = arpBeatAt(start);
    return start;
}

void Engine::arpApplyEvent(int at, const Snapshot& snapshot) noexcept
{
    arpCursor = at;
    if (arpPending.gateOff)
    {
        arpReleaseSounding(snapshot);
        arp.gateClosed();
    }
    else
        arpStep(arpPending.beat, snapshot);
}

} // namespace pl::dsp
