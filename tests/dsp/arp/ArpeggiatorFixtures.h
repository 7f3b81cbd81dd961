#pragma once

// What the arpeggiator tests share: a player set up for clean, repeatable
// notes with the arpeggiator on, and a "duet" that renders it side by side
// with a reference player that gets the notes we expect as plain MIDI with
// the arpeggiator off. The same notes on the same samples render the very
// same output, so comparing the two proves every onset and release sample
// without depending on what the output stage does to the sound.

#include "support/EnginePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pl::test::arp
{

namespace pid = pl::pid;

constexpr int kVelocity = 100;

// Arp rate indices.
constexpr float kRateEighth = 3.0f;
constexpr float kRateSixteenth = 6.0f;

inline void cleanVoices(pl::Snapshot& s)
{
    s[pid::v_drift] = 0.0f;
    s[pid::rv_on] = 0.0f;
}

struct Rig
{
    EnginePlayer player;

    explicit Rig(double rate = 48000.0, int block = 256) : player(rate, block)
    {
        cleanVoices(player.snapshot);
        player.snapshot[pid::arp_on] = 1.0f;
        player.host.bpm = 120.0;
    }
    pl::dsp::Engine& engine() { return player.engine(); }
    void set(int id, float value) { player.snapshot[id] = value; }
    void press(int note, float velocity = 0.8f) { engine().noteOn(note, velocity, player.snapshot); }
    void lift(int note) { engine().noteOff(note, player.snapshot); }
    // Renders until the hold flag has been taken by a block.
    void setHold(bool on)
    {
        engine().hold = on;
        player.render(1);
    }
};

// A note we expect the arpeggiator to play, from sample `on` to sample `off`
// (off < 0: still sounding at the end).
struct PlannedNote
{
    int note;
    std::int64_t on;
    std::int64_t off;
};

// The first sample at or after a beat, on a timeline that stands at
// `startBeat` on sample `startSample`. Tests choose tempos and values that
// make these exact.
inline std::int64_t sampleAt(double beat, double samplesPerBeat, double startBeat = 0.0,
                             std::int64_t startSample = 0)
{
    return startSample + (std::int64_t)std::ceil((beat - startBeat) * samplesPerBeat);
}

// Notes cycling through `cycle`, starting at the given samples; each ends at
// its entry of gateEnds, or without one where the next starts (the last one
// then sounds to the end).
inline std::vector<PlannedNote> plan(const std::vector<int>& cycle, const std::vector<std::int64_t>& starts,
                                     const std::vector<std::int64_t>& gateEnds = {})
{
    std::vector<PlannedNote> notes;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        const std::int64_t tiedEnd = i + 1 < starts.size() ? starts[i + 1] : -1;
        notes.push_back({cycle[i % cycle.size()], starts[i], i < gateEnds.size() ? gateEnds[i] : tiedEnd});
    }
    return notes;
}

class Duet
{
public:
    Duet(double rate, int block) : arp(rate, block), reference(rate, block)
    {
        cleanVoices(reference.snapshot);
        arp.set(pid::arp_gate, 1.0f);
        arp.set(pid::arp_rate, kRateSixteenth);
        arp.player.host.isPlaying = true;
        reference.host = arp.player.host;
    }

    // A parameter for both players (the reference keeps its arpeggiator off).
    void set(int id, float value)
    {
        arp.set(id, value);
        if (id != pid::arp_on) reference.snapshot[id] = value;
    }
    template <typename Change> void changeHost(Change&& change)
    {
        change(arp.player.host);
        change(reference.host);
    }
    // Keys for the arpeggiator, as MIDI at an absolute sample.
    void keys(std::int64_t sample, const std::vector<int>& notes)
    {
        for (int note : notes)
            arp.player.noteOn(sample, note, kVelocity);
    }
    // The notes the reference plays; at one sample a start comes before a
    // release, the order the arpeggiator hands a step over in.
    void expect(const std::vector<PlannedNote>& notes)
    {
        struct Event
        {
            std::int64_t sample;
            bool off;
            int note;
        };
        std::vector<Event> events;
        for (const auto& n : notes)
        {
            events.push_back({n.on, false, n.note});
            if (n.off >= 0) events.push_back({n.off, true, n.note});
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b)
                         { return a.sample != b.sample ? a.sample < b.sample : (!a.off && b.off); });
        for (const auto& e : events)
            e.off ? reference.noteOff(e.sample, e.note) : reference.noteOn(e.sample, e.note, kVelocity);
    }

    void render(int numSamples)
    {
        append(arpOut, arp.player.render(numSamples));
        append(referenceOut, reference.render(numSamples));
    }

    // First sample where the two renders differ, -1 when they are the same
    // (and not silent: an arpeggio that plays nothing proves nothing). It is
    // counted on the events' timeline, which the output trails by the
    // engine's latency.
    std::int64_t firstDifference()
    {
        EXPECT_GT(*std::max_element(referenceOut.begin(), referenceOut.end()), 0.0f) << "nothing was heard";
        for (size_t i = 0; i < arpOut.size(); ++i)
            if (arpOut[i] != referenceOut[i]) return (std::int64_t)i / 2 - arp.engine().latencySamples();
        return -1;
    }

    Rig arp;
    EnginePlayer reference;

private:
    static void append(std::vector<float>& to, const StereoRender& r)
    {
        for (int i = 0; i < r.size(); ++i)
        {
            to.push_back(r.left[(size_t)i]);
            to.push_back(r.right[(size_t)i]);
        }
    }
    std::vector<float> arpOut, referenceOut;
};

} // namespace pl::test::arp
