#pragma once

// Caldera: the reverb, fourth in the chain. A pre-delay, four diffusing
// all-passes a channel, and an eight-line feedback delay network with
// modulated, damped lines mixed by a Hadamard matrix. The optional shimmer
// pitches the tail's mid signal an octave up and feeds it back in, so each
// pass climbs another octave. Every line write goes through a soft limiter.

#include "dsp/core/DelayBank.h"
#include "dsp/core/DelayLine.h"
#include "dsp/core/FadeMix.h"
#include "dsp/core/LinearRamp.h"

#include <array>

namespace pl::dsp
{

class Caldera
{
public:
    struct Params
    {
        bool on = true;
        float size = 0.6f;       // 0..1: line lengths × 0.35..1.6
        float decay = 2.8f;      // seconds to fall by 60 dB
        float damp = 0.5f;       // 0 bright .. 1 dark tail
        float predelay = 0.02f;  // seconds
        float shimmer = 0.0f;    // 0..1, modulation added
        float modulation = 0.4f; // line modulation depth 0..1
        float width = 1.0f;
        float mix = 0.18f;
    };

    static constexpr int kLines = 8;
    static constexpr int kDiffusers = 4;
    // Settings are taken every this many samples, counted by the reverb
    // itself rather than per host block.
    static constexpr int kControlInterval = 64;

    // The gain per pass of a line `delay` samples long for a 60 dB decay in
    // `decaySeconds` (at least 0.1 s).
    static float lineGain(float delay, float decaySeconds, double sampleRate) noexcept;

    // Sizes every line (allocates) and clears everything.
    void prepare(double sampleRate);
    void reset() noexcept;
    void jumpToTargets() noexcept
    {
        fade.jumpToTarget();
        jumpSize = true;
    }

    void process(const Params& p, float* left, float* right, int n) noexcept;

    bool isRunning() const noexcept { return running; }

private:
    void clearState() noexcept;
    void beginInterval(const Params& p) noexcept;
    void updateLines(const Params& p) noexcept;
    // The pre-delay and the diffusers, into the network's input.
    void diffuse(const float* left, const float* right, float* outL, float* outR, int n) noexcept;
    void render(float* left, float* right, int n) noexcept;
    // How many of the next n samples the network may take at a time (from
    // the lines' lengths at the interval's start and their change a sample).
    int networkRun(const std::array<float, kLines>& length, const std::array<float, kLines>& step,
                   int n) const noexcept;

    double sampleRate = 48000.0;
    FadeMix fade;
    bool running = false;
    bool dirty = true; // the lines may hold sound: clearing megabytes is not free

    DelayLine preL, preR;
    std::array<DelayLine, kDiffusers> diffuseL, diffuseR;
    std::array<int, kDiffusers> diffuseDelayL{}, diffuseDelayR{};
    int diffuseRun = kControlInterval; // samples the all-passes take at a time: no longer than any of them
    DelayBank<kLines> lines;
    DelayLine shimmerLine;

    // Per interval: the size glides, line lengths ramp across the interval.
    // An interval may span several blocks: the ramps resume where one ended.
    int untilUpdate = 0; // samples left in the current interval
    struct Interval
    {
        float predelay = 1.0f, width = 1.0f; // in samples, and 0..1
        bool shimmerOn = false;
    } interval;
    float size = 0.6f;
    float sizeGlide = 0.0f; // per interval
    bool jumpSize = true;
    // The lengths go on from where each interval's steps took them, without
    // landing on the target: what they carry over is the sound.
    std::array<LinearRamp, kLines> length;
    std::array<float, kLines> gain{};
    std::array<float, 3> gainsFor{-1.0f, -1.0f, -1.0f}; // the size, decay and depth of `gain`
    float depth = 0.0f;
    float dampCoeff = 1.0f;

    std::array<float, kLines> damped{};
    // Each line's modulation LFO as a rotating phasor: cheaper than eight sines a sample.
    std::array<float, kLines> lfoCos{}, lfoSin{}, rotCos{}, rotSin{};

    float shimmerLow = 0.0f;
    float shimmerLowCoeff = 0.0f;
    double shimmerPhase = 0.0; // p: falls from 1 to 0 over the window
    // cos 2πp turns once a window, as a phasor set from p each block: the
    // heads' sin² weights are (1 ∓ cos 2πp)/2.
    float windowRotCos = 1.0f, windowRotSin = 0.0f;
    LinearRamp shimmerAmount; // glides across each interval from 0 after a clear
    bool shimmerClear = true;
};

} // namespace pl::dsp
