#pragma once

// Filter 1 of a voice, one instance per channel: a driven multimode filter
// with a saturating 24 dB ladder, state-variable types, a three-band formant
// filter and two combs. The comb's delay line is the only memory it owns; it
// is sized in prepare() so process() never allocates.

#include "params/Choices.h"
#include "dsp/filters/CutoffRamp.h"
#include "dsp/filters/Svf.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pl::dsp
{

class Filter1
{
public:
    using Type = choice::filter1::Type;
    using enum choice::filter1::Type;

    // Comb delay line length for a sample rate: a power of two (so wrapping is
    // a mask) that holds the longest delay a low cutoff asks for, give or take
    // the clamp at 16 Hz.
    static int combSizeFor(float sampleRate) noexcept;

    void prepare(float sampleRate);
    // Silence all state; the next block starts at its own cutoff.
    void reset() noexcept;

    // Goes on from where `other` (prepared for the same rate) stands, as if
    // it had filtered what `other` filtered.
    void takeStateOf(const Filter1& other) noexcept;

    // Filters n samples in place. resonance and drive are 0..1.
    void process(int type, float cutoffHz, float resonance, float drive, int n, float* samples) noexcept;

    // A voice's two channels at once, each with its own filter and cutoff:
    // the same sound as processing each alone.
    static void processStereo(Filter1& left, Filter1& right, int type, float cutoffLeft, float cutoffRight,
                              float resonance, float drive, int n, float* leftSamples,
                              float* rightSamples) noexcept;

    // One channel's filter for a step of n samples, in place.
    struct Job
    {
        Filter1* filter;
        int type;
        float cutoffHz, resonance, drive;
        float* samples;
    };
    // Any number of channels at once (several voices' channels, each filter
    // at most once): the LP 24 ladders and the state-variable types several
    // a time in vector lanes, the formant and the combs each alone. The same
    // sound, bit for bit, as processing each channel alone.
    static void processMany(const Job* jobs, int count, int n) noexcept;

private:
    void clearStaleParts(int type) noexcept;
    // The ladders of a set of jobs, and their state-variable types, in lanes.
    static void processLadders(const Job* const* jobs, int count, int n) noexcept;
    static void processStateVariables(const Job* const* jobs, int count, int n) noexcept;
    // LP 24 for this channel alone: the plain form the lanes are checked against.
    void processLadder(float cutoffHz, float resonance, float drive, int n, float* samples) noexcept;
    template <typename Pre>
    void processFormant(float hz, float resonance, Pre pre, int n, float* samples) noexcept;
    template <typename Pre>
    void processComb(const CutoffRamp::Block& block, float feedback, Pre pre, int n, float* samples) noexcept;

    float sampleRate = 48000.0f;
    CutoffRamp ramp;
    int lastType = -1;
    unsigned staleParts = ~0u; // parts whose contents are left over from a reset or another type

    std::array<float, 4> ladder{}; // the four one-pole stages of LP 24
    Svf svf;                       // the state-variable types, and HP 24's first stage
    Svf svf2;                      // HP 24's second stage
    std::array<Svf, 3> formants;   // one band-pass per formant

    std::vector<float> comb;
    std::uint32_t combMask = 0;
    std::uint32_t combWrite = 0;
};

} // namespace pl::dsp
