#pragma once

// ADSR envelope with linear or exponential segments. The amp, filter and mod
// envelopes of a voice are three of these; only the mod envelope loops.

#include <cstdint>

namespace pl::dsp
{

class Envelope
{
public:
    enum Stage : int
    {
        kIdle = 0,
        kAttack = 1,
        kDecay = 2,
        kSustain = 3,
        kRelease = 4,
        kKill = 5 // the short linear fade used by voice stealing and panic
    };

    static constexpr float kKillSeconds = 0.003f;
    static constexpr float kSustainGlide = 0.002f; // per sample: sustain edits glide, never jump
    static constexpr float kMaxCurve = 8.0f;       // curve 1 gives segments shaped like e^-8
    static constexpr float kLinearBelow = 0.05f;   // curves this shallow are drawn as straight lines

    void prepare(float newSampleRate) noexcept;
    void reset() noexcept;

    // Times in seconds, sustain 0..1, curve 0..1. Times and curve shape the
    // segments that start after this call; a running segment keeps its
    // length. The sustain level is followed at once (gliding in stage 3).
    void setParameters(float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds,
                       float curveAmount, bool loopAttackDecay) noexcept;

    // Note start: an attack towards 1, from the current value when the voice
    // is still sounding (legato), else from 0.
    void start(bool fromCurrentValue) noexcept;
    // Note off: a release towards 0 from wherever the envelope is.
    void release() noexcept;
    // A 3 ms straight fade to 0, whatever the curve.
    void kill() noexcept;

    float process() noexcept;               // one sample, returns the new value
    float process(int numSamples) noexcept; // several samples, returns the last value
    void process(float* out, int numSamples) noexcept;

    float getValue() const noexcept { return value; }
    int getStage() const noexcept { return stage; }
    bool isIdle() const noexcept { return stage == kIdle; }

private:
    template <typename Sink> void run(int numSamples, Sink&& sink) noexcept;
    void beginSegment(float seconds, float fromValue, float toValue, bool forceLinear) noexcept;
    void advance() noexcept;

    float sampleRate = 48000.0f;
    float attack = 0.01f, decay = 0.1f, sustain = 1.0f, releaseTime = 0.1f;
    float curve = 0.0f;
    bool loop = false;

    int stage = kIdle;
    float value = 0.0f;
    float from = 0.0f, to = 0.0f;

    // Segment progress is kept in double and its end counted in whole
    // samples: summing a float increment drifts by up to 4 % over a 20 s
    // segment (even 0.1 % over one second), and a float end test can land a
    // sample early or late.
    std::int32_t remaining = 0;
    bool linear = true;
    double linPos = 0.0, linInc = 0.0;
    double expPos = 1.0, expEnd = 0.0, expScale = 1.0, expMul = 1.0;
};

} // namespace pl::dsp
