#pragma once

// The effects chain the engine runs on its host-rate output, in place:
// Drive → ChorusFx → DelayFx → Caldera → Master. Parameters are read once a
// block from the snapshot plus the effect destinations of the modulation
// matrix, which only the engine-wide sources can drive.

#include "dsp/effects/Caldera.h"
#include "dsp/effects/ChorusFx.h"
#include "dsp/effects/DelayFx.h"
#include "dsp/effects/Drive.h"
#include "dsp/effects/Master.h"
#include "dsp/modulators/StepContext.h"

#include <array>

namespace pl::dsp
{

class Effects
{
public:
    static constexpr int kNumFxDestinations = mod::kNumDestinations - mod::kFxDrive;

    // The sums of the matrix slots aimed at the effects, by destination.
    struct Modulation
    {
        std::array<float, kNumFxDestinations> sum{};
        float operator[](int destination) const noexcept
        {
            return sum[(size_t)(destination - mod::kFxDrive)];
        }
    };

    // A matrix source as the effects see it: one value for the whole engine.
    // Per-voice sources (envelopes, velocity, note, random) and LFOs that are
    // not in "GLOBAL" mode give 0.
    static float globalSource(int source, const StepContext& ctx) noexcept;
    static Modulation modulation(const StepContext& ctx) noexcept;

    // Each effect's settings for one block: the snapshot plus modulation,
    // each modulated value clamped to 0..1. bpm resolves a synced delay.
    static Drive::Params driveParams(const Snapshot& s, const Modulation& m) noexcept;
    static ChorusFx::Params chorusParams(const Snapshot& s, const Modulation& m) noexcept;
    static DelayFx::Params delayParams(const Snapshot& s, const Modulation& m, double bpm) noexcept;
    static Caldera::Params reverbParams(const Snapshot& s, const Modulation& m) noexcept;
    static Master::Params masterParams(const Snapshot& s) noexcept;

    // Sizes every effect for the host rate (allocates) and resets the chain.
    void prepare(double sampleRate, int maxBlock);

    // Clears every line and state; the next block starts at its settings
    // rather than fading in, since there is nothing left to click against.
    void reset() noexcept;

    void process(const Snapshot& snapshot, const Modulation& modulation, double bpm, float* left,
                 float* right, int n) noexcept;

    // Output delay of the chain: the limiter's look-ahead.
    int latency() const noexcept { return master.latency(); }
    float limiterReduction() const noexcept { return master.gainReduction(); }

    const Drive& getDrive() const noexcept { return drive; }
    const ChorusFx& getChorus() const noexcept { return chorus; }
    const DelayFx& getDelay() const noexcept { return delay; }
    const Caldera& getReverb() const noexcept { return caldera; }

private:
    Drive drive;
    ChorusFx chorus;
    DelayFx delay;
    Caldera caldera;
    Master master;
};

} // namespace pl::dsp
