#pragma once

// Low-frequency oscillator, ticked once per control step: seven shapes,
// one-pole smoothing and a quadratic fade-in after note start. A voice owns
// two; in "GLOBAL" mode the engine runs one shared instance per LFO instead.

#include "params/Choices.h"
#include "dsp/core/Rng.h"

#include <limits>

namespace pl::dsp
{

class Lfo
{
public:
    using Shape = choice::lfo::Shape;
    using enum choice::lfo::Shape;

    // Modes: kNote restarts at the phase on every note, kFree keeps running from
    // note to note of a voice, kGlobal is one generator shared by all voices.
    using Mode = choice::lfo::Mode;
    using enum choice::lfo::Mode;

    // Rate in Hz: the tempo-synced division or the free rate. bpm is the
    // tempo already resolved by the engine (never below 1).
    static float rateHz(bool sync, float division, float freeRateHz, double bpm) noexcept;

    void reset() noexcept;

    // Restart at a phase 0..1 with fresh random values and no fade progress.
    void restart(float startPhase, Rng& rng) noexcept;

    // What a voice's LFO needs at note start. firstNoteOfSlot is true the
    // first time that voice slot ever plays: a "FREE" LFO then starts at a
    // random phase and afterwards runs on untouched. "GLOBAL" LFOs are not
    // the voice's business.
    void startNote(int mode, float notePhase, bool firstNoteOfSlot, Rng& rng) noexcept;

    // One control step of length dt seconds; inc = rate × dt. A delay of 0
    // (as the global LFOs use) means no fade-in.
    float tick(float inc, int shape, float smooth, float dt, float delay, Rng& rng) noexcept;

    float getValue() const noexcept { return output; }
    float getPhase() const noexcept { return (float)phase; }

private:
    // Phase in double: a slow LFO's increment is a few float steps near 1,
    // which would detune it by a fraction of a percent.
    double phase = 0.0;
    float sh = 0.0f;
    float prevRandom = 0.0f, nextRandom = 0.0f;
    float smoothed = 0.0f;
    float elapsed = 0.0f;
    float output = 0.0f;
    struct Smoothing
    {
        float smooth = std::numeric_limits<float>::quiet_NaN(), dt = 0.0f, coefficient = 1.0f;
    } smoothing;
};

} // namespace pl::dsp
