#pragma once

// Drive: the first effect of the chain. Three waveshapers run at twice the
// host rate through JUCE's polyphase IIR oversampler; CRUSH reduces bits and
// rate at the host rate. A DC blocker takes out what asymmetric shaping adds,
// then a tone tilt around 900 Hz and a gliding mix follow. The dry part of a
// partial mix goes through a second, identical oversampler without a shaper,
// so it arrives with the wet part's delay and phase and the two never comb.

#include "params/Choices.h"
#include "dsp/core/FadeMix.h"

#include <array>
#include <memory>
#include <vector>

namespace juce::dsp
{
template <typename SampleType> class Oversampling;
}

namespace pl::dsp
{

class Drive
{
public:
    using Type = choice::drive::Type;
    using enum choice::drive::Type;

    // One block's settings, modulation already added.
    struct Params
    {
        bool on = false;
        int type = kTube;
        float amount = 0.3f; // 0..1: 0 to 32 dB of pre-gain
        float tone = 0.5f;   // 0 warm, 0.5 flat, 1 bright
        float bias = 0.2f;   // asymmetry (even harmonics)
        float mix = 1.0f;
    };

    // CRUSH's grid and sample hold at an amount: 2^(16 − 12a) levels per
    // unit and a hold of 1 + 24a² samples.
    static float crushLevels(float amount) noexcept;
    static float crushHold(float amount) noexcept;

    Drive();
    ~Drive();
    Drive(Drive&&) noexcept;
    Drive& operator=(Drive&&) noexcept;

    // Sizes the oversampler and the dry copy (allocates) and clears everything.
    void prepare(double sampleRate, int maxBlock);
    void reset() noexcept;
    void jumpToTargets() noexcept
    {
        fade.jumpToTarget();
        mixJump = true;
    }

    // In place; blocks longer than the prepared size are taken in pieces.
    void process(const Params& p, float* left, float* right, int n) noexcept;

    bool isRunning() const noexcept { return running; }

private:
    void processBlock(const Params& p, float* left, float* right, int n) noexcept;
    void crush(float amount, float* left, float* right, int n) noexcept;
    void blockDc(float* left, float* right, int n) noexcept;
    void alignDry(float* const* channels, int n) noexcept;
    void primeDryAligner() noexcept;
    void remember(int n) noexcept;

    double sampleRate = 48000.0;
    int maxBlock = 0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::unique_ptr<juce::dsp::Oversampling<float>> dryAligner; // the same filters, no shaper
    std::vector<float> dryL, dryR;                              // the input as it came
    std::vector<float> alignedL, alignedR;                      // the input delayed as the wet path delays it
    bool dryAligned = false; // the aligner has followed the input up to now
    // The latest input, to settle the aligner's filters when it starts
    // again: their memory has faded far below hearing within this length.
    static constexpr int kHistory = 128;
    std::array<float, kHistory> historyL{}, historyR{};
    FadeMix fade;        // the effect switched on and off
    float mixNow = 1.0f; // the wet share, gliding per sample
    bool mixJump = true;
    bool running = false;
    int lastType = -1;

    // The DC blocker. Its corner is so low that it settles to nothing within
    // the silence before a sleep, so a reset (which clears it, as it clears
    // everything) never steps what comes out.
    float dcCoeff = 0.0f;
    float dcInL = 0.0f, dcInR = 0.0f, dcOutL = 0.0f, dcOutR = 0.0f;

    // The shaper's settings of the last block, which the next one glides from.
    float preGain = 1.0f, outGain = 1.0f, biasNow = 0.0f, offsetNow = 0.0f;
    bool gainsValid = false;

    float toneCoeff = 0.0f;
    float toneL = 0.0f, toneR = 0.0f;

    float holdCounter = 0.0f;
    float heldL = 0.0f, heldR = 0.0f;
};

} // namespace pl::dsp
