#include "dsp/engine/ArpDriver.h"

#include "dsp/engine/Engine.h"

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

void ArpDriver::reset(double sampleRate) noexcept
{
    arp.reset();
    wasOn = latchWasOn = false;
    blockBeat = 0.0;
    samplesPerBeat = 60.0 * sampleRate / HostInfo{}.tempo();
    cursor = 0;
    display.arpStep.store(-1.0f, std::memory_order_relaxed);
}

void ArpDriver::beginBlock(const HostInfo& host, double ownBeat, double sampleRate) noexcept
{
    // While the host plays its position is the clock; stopped, our own beat
    // carries on at the host's tempo.
    blockBeat = host.isPlaying ? host.ppqPosition : ownBeat;
    if (!(std::abs(blockBeat) <= kMaxBeats)) blockBeat = 0.0;
    const double bpm = std::isfinite(host.tempo()) ? std::min(host.tempo(), kMaxBpm) : kFallbackBpm;
    samplesPerBeat = 60.0 * sampleRate / bpm;
    cursor = 0;
}

void ArpDriver::followSettings(const Snapshot& snapshot) noexcept
{
    const bool arpOn = enabled(snapshot);
    const bool latchOn = on(snapshot[pid::arp_latch]);

    if (arpOn != wasOn)
    {
        wasOn = arpOn;
        if (arpOn)
        {
            // Keys sounding as plain notes move over to the arpeggiator.
            arp.clearNotes();
            for (int note = 0; note < kNumNotes; ++note)
                if (keys.held(note))
                {
                    voices.voiceNoteOff(note, snapshot);
                    arp.addNote(note, keys.velocity[(size_t)note]);
                }
            if (arp.getNoteCount() > 0)
            {
                const auto settings = Arpeggiator::Settings::fromSnapshot(snapshot);
                arp.build(settings.mode, settings.octaves);
                arp.start();
                step(beatAt(cursor), snapshot);
            }
        }
        else
        {
            // And back: what the arpeggiator sounds stops, the keys still
            // held sound as plain notes.
            stop(snapshot);
            arp.clearNotes();
            for (int note = 0; note < kNumNotes; ++note)
                if (keys.held(note)) voices.voiceNoteOn(note, keys.velocity[(size_t)note], snapshot);
        }
    }

    // Latch turned off lets go of every note whose key is no longer held.
    if (arpOn && latchWasOn && !latchOn)
    {
        for (int note = 0; note < kNumNotes; ++note)
            if (!keys.held(note)) arp.removeNote(note);
        rebuild(snapshot);
    }
    latchWasOn = latchOn;
}

void ArpDriver::addKey(int note, float velocity, bool firstKey, bool holdOn,
                       const Snapshot& snapshot) noexcept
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
        step(beatAt(cursor), snapshot);
    }
}

void ArpDriver::rebuild(const Snapshot& snapshot) noexcept
{
    const auto settings = Arpeggiator::Settings::fromSnapshot(snapshot);
    arp.build(settings.mode, settings.octaves);
    if (arp.getNoteCount() == 0 && arp.isRunning()) stop(snapshot);
}

void ArpDriver::step(double heardBeat, const Snapshot& snapshot) noexcept
{
    const auto settings = Arpeggiator::Settings::fromSnapshot(snapshot);
    const Arpeggiator::Chord previous = arp.sounding();
    const Arpeggiator::Chord& chord = arp.step(settings, rng);

    // The new notes first, then the old ones go: a note held to the next step
    // hands over in the mono modes (glide, and LEGATO's envelopes carry on)
    // rather than being released and started again.
    for (const auto& n : chord)
        voices.voiceNoteOn(n.note, n.velocity, snapshot);
    for (const auto& n : previous)
        if (!chord.contains(n.note)) voices.voiceNoteOff(n.note, snapshot);

    if (!arp.isRunning())
    {
        display.arpStep.store(-1.0f, std::memory_order_relaxed);
        return;
    }
    arp.stepped(heardBeat, settings);
    display.arpStep.store(arp.displayPosition(), std::memory_order_relaxed);
}

void ArpDriver::releaseSounding(const Snapshot& snapshot) noexcept
{
    for (const auto& n : arp.sounding())
        voices.voiceNoteOff(n.note, snapshot);
    arp.silence();
}

void ArpDriver::stop(const Snapshot& snapshot) noexcept
{
    releaseSounding(snapshot);
    arp.stop();
    display.arpStep.store(-1.0f, std::memory_order_relaxed);
}

void ArpDriver::halt() noexcept
{
    // All notes off and panic silence every voice themselves; a latched or
    // held pattern must not start again at the next step.
    arp.clearNotes();
    arp.stop();
    display.arpStep.store(-1.0f, std::memory_order_relaxed);
}

int ArpDriver::nextEvent(int start, int end, const Snapshot& snapshot) noexcept
{
    if (!arp.isRunning() || start >= end) return end;
    pending = arp.nextEvent(beatAt(start), Arpeggiator::Settings::fromSnapshot(snapshot));
    const double at = std::ceil(samplesPerBeat * (pending.beat - blockBeat) - kEventSlackSamples);
    if (!(at < (double)end)) return end;
    if (at >= (double)start) return (int)at;
    // Overdue (the transport skipped ahead a little): it happens now.
    pending.beat = beatAt(start);
    return start;
}

void ArpDriver::applyEvent(int at, const Snapshot& snapshot) noexcept
{
    cursor = at;
    if (pending.gateOff)
    {
        releaseSounding(snapshot);
        arp.gateClosed();
    }
    else
        step(pending.beat, snapshot);
}

} // namespace pl::dsp
