#pragma once

// The echo, third in the chain: STEREO, PING-PONG or WIDE, synced or free,
// with a tape-like glide on time changes, wow and flutter, and tone filters
// inside the feedback loop so that repeats darken and thin as they fade.

#include "params/Choices.h"
#include "dsp/core/DelayLine.h"
#include "dsp/core/FadeMix.h"
#include "dsp/core/Rng.h"

namespace pl::dsp
{

class DelayFx
{
public:
    using Mode = choice::delay::Mode;
    using enum choice::delay::Mode;

    struct Params
    {
        bool on = false;
        float time = 0.375f;    // seconds, sync already resolved
        float feedback = 0.35f; // 0..1, modulation added
        float tone = 0.5f;
        int mode = kPingPong;
        float wow = 0.15f; // wow and flutter depth 0..1
        float mix = 0.25f;
    };

    static constexpr float kShortest = 0.002f; // seconds
    static constexpr float kLongest = 3.0f;
    static constexpr float kWideRatio = 1.33f; // WIDE's right channel is this much longer

    // The loop gain of a feedback setting: 0.98·fb^0.85.
    static float loopGain(float feedback) noexcept;

    // Sizes both lines (allocates) and clears everything.
    void prepare(double sampleRate);
    void reset() noexcept;
    void jumpToTargets() noexcept
    {
        fade.jumpToTarget();
        jumpTime = true;
    }

    void process(const Params& p, float* left, float* right, int n) noexcept;

    bool isRunning() const noexcept { return running; }

private:
    void clearState() noexcept;

    double sampleRate = 48000.0;
    DelayLine lineL, lineR;
    FadeMix fade;
    bool running = false;
    bool dirty = true; // the lines may hold sound: clearing megabytes is not free

    float delaySamples = 0.0f; // smoothed time, in samples
    bool jumpTime = true;
    double wowPhase = 0.0;
    float flutterTarget = 0.0f, flutter = 0.0f;
    Rng flutterRng;
    float lowL = 0.0f, lowR = 0.0f;   // tone low-pass states
    float highL = 0.0f, highR = 0.0f; // the high-pass's own low-pass states
    float yL = 0.0f, yR = 0.0f;       // the last repeats, fed back
};

} // namespace pl::dsp
