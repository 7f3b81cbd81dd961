#pragma once

// One voice on a bench: a snapshot of every parameter at its default, the
// step context the engine would build from it, and a loop that renders
// control steps into plain stereo buffers. Tests change parameters and
// controllers between renders, just as the host would between blocks.

#include "dsp/modulators/StepContext.h"
#include "dsp/voice/Voice.h"
#include "params/Params.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pl::test
{

struct Stereo
{
    std::vector<float> left, right;
};

class VoiceRig
{
public:
    static constexpr int kStep = dsp::Voice::kMaxStep;
    static constexpr std::uint32_t kDefaultSeed = 0x1F2E3D4Cu;

    explicit VoiceRig(float sampleRate = 48000.0f, std::uint32_t seed = kDefaultSeed);

    // The rig holds a pointer to its own snapshot, so a copy must repoint it.
    VoiceRig(const VoiceRig& other);
    VoiceRig& operator=(const VoiceRig& other);

    Snapshot params;
    // Performance controllers, global LFOs and the shared geyser are the
    // test's to set; everything the engine derives from the snapshot (matrix
    // slots, LFO rates, geyser settings, macros) is refreshed before each step.
    dsp::StepContext context;
    dsp::Voice voice;

    float sampleRate() const noexcept { return rate; }
    int samples(double seconds) const noexcept { return (int)(seconds * rate + 0.5); }

    void set(int id, float value) noexcept { params[id] = value; }
    // Matrix slot `slot` (0..15): amount × source × via onto a destination.
    void route(int slot, int source, int destination, float amount, int via = dsp::mod::kNone) noexcept;

    void start(int note, float velocity = 1.0f, bool hardStart = true, float glideFrom = -1.0f,
               float glideTime = 0.0f);
    void release() noexcept { voice.release(); }

    // A hard-started note rendered for `seconds`.
    Stereo play(int note, double seconds, float velocity = 1.0f);

    // Renders the next `samples` samples in control steps into fresh buffers.
    // A voice that fell silent is no longer rendered, as in the engine.
    Stereo render(int samples);

    // The same, calling afterStep() after every step (to read the voice's
    // modulators and display values as they evolve).
    template <typename AfterStep> Stereo render(int samples, AfterStep&& afterStep)
    {
        Stereo out{std::vector<float>((size_t)samples), std::vector<float>((size_t)samples)};
        for (int at = 0; at < samples && voice.isActive(); at += kStep)
        {
            step(out.left.data() + at, out.right.data() + at, std::min(kStep, samples - at));
            afterStep();
        }
        return out;
    }

    // Adds `samples` samples into caller-owned buffers, allocating nothing.
    void renderInto(float* left, float* right, int samples) noexcept;

    // The context as the engine would build it for the current snapshot.
    void refreshContext() noexcept;

private:
    void step(float* left, float* right, int n) noexcept;

    float rate;
    std::uint64_t serial = 0;
};

// Oscillator A alone as a steady sine, for measuring what the voice does to a
// plain tone: no drift, unison detune or filter, full sustain and straight
// envelope segments.
void loadPlainSine(Snapshot& params);
inline void loadPlainSine(VoiceRig& rig)
{
    loadPlainSine(rig.params);
}

// A patch that puts every part of the voice to work: both oscillators at 8
// unison voices with warps, sub, ring, Steam with crackle and bubbles, a
// modal Spring, both filters in parallel (LP 24 first) and all sixteen matrix
// slots in use.
void loadHeavyPatch(Snapshot& params);

} // namespace pl::test
