#pragma once

// 2:1 decimator for the high-quality mode: a 79-tap half-band FIR with a
// Kaiser window. Every other tap of a half-band filter is zero, so each output
// costs the centre tap plus 20 symmetric pairs. Latency: 39 input samples.

#include <array>

namespace pl::dsp
{

class Decimator
{
public:
    static constexpr int kTaps = 79;
    static constexpr int kCentre = kTaps / 2;
    static constexpr int kLatencyInputSamples = kCentre;

    Decimator();

    void reset();

    // Reads 2·numOutput samples from `in`, writes numOutput samples to `out`.
    // `in` and `out` may be the same buffer.
    void process(const float* in, float* out, int numOutput) noexcept;

    // The designed taps, for inspection by tests.
    static const std::array<float, kTaps>& taps();

private:
    // The input apart in its two phases. Output i reads the even sample 19
    // outputs back (the centre tap) and the odd samples of outputs i − 39 to
    // i (the pairs), so each phase keeps that much history ahead of a run of
    // outputs: then every tap reads a run of consecutive samples, and the
    // outputs of a run come out side by side in vector lanes.
    static constexpr int kRun = 64;                // outputs at a time
    static constexpr int kEvenReach = kCentre / 2; // 19
    static constexpr int kOddReach = kCentre;      // 39
    std::array<float, kEvenReach + kRun> even{};
    std::array<float, kOddReach + kRun> odd{};

    // Centre tap and the odd-offset taps h[centre ± (2k + 1)].
    float centreTap = 0.5f;
    std::array<float, (kCentre + 1) / 2> pairTaps{};
};

} // namespace pl::dsp
