#pragma once

// The modulated-delay effect, second in the chain: CHORUS (two taps a
// channel), ENSEMBLE (three taps with a slow chorus and a fast vibrato),
// FLANGER (one short tap with feedback) and PHASER (six swept all-passes).

#include "params/Choices.h"
#include "dsp/core/DelayLine.h"
#include "dsp/core/FadeMix.h"

#include <array>

namespace pl::dsp
{

class ChorusFx
{
public:
    using Type = choice::chorus::Type;
    using enum choice::chorus::Type;

    struct Params
    {
        bool on = false;
        int type = kChorus;
        float rate = 0.4f;     // Hz
        float depth = 0.5f;    // 0..1
        float feedback = 0.0f; // -0.9..0.9
        float width = 1.0f;    // right channel's LFO lead, 0..1 of a quarter cycle
        float mix = 0.5f;
    };

    static constexpr int kPhaserStages = 6;

    // Sizes both lines (allocates) and clears everything.
    void prepare(double sampleRate);
    void reset() noexcept;
    void jumpToTargets() noexcept { fade.jumpToTarget(); }

    void process(const Params& p, float* left, float* right, int n) noexcept;

    bool isRunning() const noexcept { return running; }

private:
    void clearState() noexcept;
    void chorus(const Params& p, float* left, float* right, int n) noexcept;
    void ensemble(const Params& p, float* left, float* right, int n) noexcept;
    void flanger(const Params& p, float* left, float* right, int n) noexcept;
    void phaser(const Params& p, float* left, float* right, int n) noexcept;

    double sampleRate = 48000.0;
    float samplesPerMs = 48.0f;
    DelayLine lineL, lineR;
    FadeMix fade;
    bool running = false;
    bool dirty = true; // the lines may hold sound: clearing megabytes is not free
    int type = -1;

    double phase = 0.0;               // main LFO, cycles
    double phase2 = 0.0;              // ENSEMBLE's vibrato
    float lastL = 0.0f, lastR = 0.0f; // previous wet output, for feedback
    std::array<float, kPhaserStages> stageL{}, stageR{};
};

} // namespace pl::dsp
