#pragma once

// The master stage, last in the chain: low and high shelving EQ, stereo
// width, a glue compressor, the patch volume and a look-ahead peak limiter
// that holds the output within ±0.966 before a final clip at ±1.

#include <array>
#include <vector>

namespace pl::dsp
{

class Master
{
public:
    struct Params
    {
        float eqLow = 0.0f;   // dB at the 140 Hz shelf
        float eqHigh = 0.0f;  // dB at the 7 kHz shelf
        float width = 1.0f;   // 0 mono .. 2 twice the side
        float glue = 0.0f;    // 0 off .. 1 heavy
        float volume = -3.0f; // dB
    };

    static constexpr float kCeiling = 0.966f;
    static constexpr double kLowShelfHz = 140.0;
    static constexpr double kHighShelfHz = 7000.0;

    // The limiter's look-ahead (and so the stage's latency) at a rate.
    static int lookaheadFor(double sampleRate) noexcept;

    // Sizes the look-ahead buffers (allocates) and clears everything.
    void prepare(double sampleRate);
    void reset() noexcept;
    void jumpToTargets() noexcept { jump = true; }

    void process(const Params& p, float* left, float* right, int n) noexcept;

    int latency() const noexcept { return lookahead; }
    // 1 − the smallest limiter gain of the last block.
    float gainReduction() const noexcept { return reduction; }

private:
    // A second-order section in transposed direct form II.
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    struct BiquadState
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    void updateEq(float lowDb, float highDb) noexcept;
    void glue(float amount, float* left, float* right, int n) noexcept;
    void limit(float* left, float* right, int n) noexcept;

    double sampleRate = 48000.0;
    bool jump = true;

    Biquad lowShelf, highShelf;
    std::array<BiquadState, 2> lowState{}, highState{};
    float eqLowDb = 0.0f, eqHighDb = 0.0f;
    bool eqValid = false, eqActive = false;

    float width = 1.0f;
    float volume = 1.0f;

    float glueEnvelope = 0.0f, glueGain = 1.0f;
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;

    int lookahead = 8;
    std::vector<float> delayL, delayR;
    int delayIndex = 0;
    int holdCounter = 0;
    float heldGain = 1.0f, limiterGain = 1.0f;
    float waitingGain = 1.0f; // the lowest gain asked for during the hold, still in the look-ahead
    float releaseStep = 0.0f;
    float reduction = 0.0f;
};

} // namespace pl::dsp
