#pragma once

// The geyser: pressure builds over an interval until it erupts in a burst
// shaped by rise, fall and turbulence. Ticked once per control step, either
// as one shared instance in the engine or one per voice.

#include "params/Choices.h"
#include "dsp/core/Rng.h"
#include "params/Params.h"

namespace pl::dsp
{

class Geyser
{
public:
    // Trigger modes: kAuto, one shared geyser erupting whenever pressure is full;
    // kAutoVoice, one per voice starting part-way full; kNote, per voice,
    // erupting at every note start; kManual, shared, erupting only when asked.
    using Mode = choice::geyser::Mode;
    using enum choice::geyser::Mode;

    static constexpr float kMaxOutput = 1.4f;
    static constexpr float kDefaultInterval = 6.0f;

    struct Settings
    {
        int mode = kAuto;
        float interval = kDefaultInterval; // seconds between eruptions
        float irregularity = 0.4f;
        float burst = 1.2f; // seconds an eruption lasts
        float shape = 0.3f;
        float turbulence = 0.5f;

        // The block's settings from the snapshot; bpm is the resolved tempo.
        static Settings fromSnapshot(const Snapshot& snapshot, double bpm) noexcept;
    };

    // Whether the geyser runs per voice for this trigger mode.
    static bool runsPerVoice(int mode) noexcept { return mode == kAutoVoice || mode == kNote; }

    void reset() noexcept;

    // A voice's own geyser at note start. In "NOTE" mode with the geyser on,
    // it erupts at once.
    void startVoice(const Settings& settings, bool geyserOn, Rng& rng) noexcept;

    // An eruption on demand: the "ERUPTION" command or a note in "NOTE" mode.
    void erupt(const Settings& settings, Rng& rng) noexcept;

    void tick(float dt, const Settings& settings, float rateMul, Rng& rng) noexcept;

    float getOutput() const noexcept { return output; }
    float getPressure() const noexcept { return (float)pressure; }
    bool isErupting() const noexcept { return erupting; }

private:
    void beginEruption(const Settings& settings, float drainFrom, Rng& rng) noexcept;
    void build(float dt, const Settings& settings, float rateMul, Rng& rng) noexcept;
    void flow(float dt, const Settings& settings, Rng& rng) noexcept;

    bool erupting = false;
    // Pressure accumulates in double so an interval ends on the control step
    // it should, not one late from float rounding.
    double pressure = 0.0;
    float output = 0.0f;
    float elapsed = 0.0f, duration = 1.0f;
    float height = 1.0f;
    float drain = 1.0f;
    float interval = kDefaultInterval;
    float irregularFactor = 1.0f;
    float lastIntervalSetting = kDefaultInterval;
    float turbulenceSmoothed = 0.0f, turbulenceTarget = 0.0f, turbulencePhase = 0.0f;
};

} // namespace pl::dsp
