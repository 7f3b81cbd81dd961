#include "dsp/effects/Drive.h"

#include "dsp/core/OnePole.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{
namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Oversampler designs: the steeper, deeper filter on the way up keeps the
// shaper's input clean; on the way down aliasing products only need to be
// pushed below audibility.
constexpr float kUpTransition = 0.05f, kUpStopDb = -90.0f;
constexpr float kDownTransition = 0.06f, kDownStopDb = -75.0f;

constexpr float kPreGainDecades = 1.6f; // amount 1: 10^1.6, i.e. 32 dB
constexpr float kOutGainBase = 1.3f;
constexpr float kOutGainFall = 2.6f;
constexpr float kBiasScale = 0.6f;
constexpr float kTapeEven = 0.15f; // weight of the bias's square term on tape
constexpr float kFoldLevel = 0.8f;
constexpr float kFoldExponent = 0.6f;

// The DC blocker's corner: far below anything played, so only the offset
// that asymmetric shaping adds is taken out.
constexpr double kDcBlockHz = 5.0;

constexpr float kToneHz = 900.0f;
constexpr float kToneTilt = 1.4f;
constexpr double kHighestFilterRatio = 0.49; // of the sample rate

// The shaper's settings for one type at one amount and bias; these glide
// linearly across a block.
struct Shape
{
    float pre, out, bias, offset;
};

Shape shapeFor(int type, float amount, float bias) noexcept
{
    const float q = std::pow(10.0f, kPreGainDecades * amount);
    const float b = kBiasScale * bias;
    const float m = kOutGainBase / (1.0f + kOutGainFall * amount);
    if (type == Drive::kFold) return {0.5f * kPi * std::pow(q, kFoldExponent), kFoldLevel, 0.0f, 0.0f};
    return {q, m, b, type == Drive::kTube ? std::tanh(b) : 0.0f};
}

// Runs a shaper over both channels while its settings glide from `from` to `to`.
template <typename Shaper>
void shape(const Shape& from, const Shape& to, float* left, float* right, int n, Shaper shaper) noexcept
{
    const float inv = n > 0 ? 1.0f / (float)n : 0.0f;
    const Shape step{(to.pre - from.pre) * inv, (to.out - from.out) * inv, (to.bias - from.bias) * inv,
                     (to.offset - from.offset) * inv};
    Shape s = from;
    for (int i = 0; i < n; ++i)
    {
        s.pre += step.pre, s.out += step.out, s.bias += step.bias, s.offset += step.offset;
        left[i] = shaper(left[i], s);
        right[i] = shaper(right[i], s);
    }
}

// Twice the host rate, stereo, for blocks of up to maxBlock samples.
std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler(int maxBlock)
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>>(2);
    oversampler->clearOversamplingStages();
    oversampler->addOversamplingStage(juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                      kUpTransition, kUpStopDb, kDownTransition, kDownStopDb);
    oversampler->initProcessing((size_t)maxBlock);
    return oversampler;
}

} // namespace

Drive::Drive() = default;
Drive::~Drive() = default;
Drive::Drive(Drive&&) noexcept = default;
Drive& Drive::operator=(Drive&&) noexcept = default;

float Drive::crushLevels(float amount) noexcept
{
    return std::exp2(16.0f - 12.0f * std::clamp(amount, 0.0f, 1.0f));
}

float Drive::crushHold(float amount) noexcept
{
    const float a = std::clamp(amount, 0.0f, 1.0f);
    return 1.0f + 24.0f * a * a;
}

void Drive::prepare(double newSampleRate, int newMaxBlock)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlock = std::max(newMaxBlock, 1);
    oversampler = makeOversampler(maxBlock);
    dryAligner = makeOversampler(maxBlock);
    dryL.assign((size_t)maxBlock, 0.0f);
    dryR.assign((size_t)maxBlock, 0.0f);
    alignedL.assign((size_t)maxBlock, 0.0f);
    alignedR.assign((size_t)maxBlock, 0.0f);
    dcCoeff = (float)std::exp(-2.0 * std::numbers::pi * kDcBlockHz / sampleRate);
    toneCoeff = onePoleCoefficient(std::min<double>(kToneHz, kHighestFilterRatio * sampleRate), sampleRate);
    reset();
}

void Drive::reset() noexcept
{
    if (oversampler) oversampler->reset();
    dryAligned = false;
    historyL.fill(0.0f);
    historyR.fill(0.0f);
    fade.reset();
    mixJump = true;
    dcInL = dcInR = dcOutL = dcOutR = 0.0f;
    running = false;
    lastType = -1;
    gainsValid = false;
    toneL = toneR = 0.0f;
    holdCounter = -1.0f;
    heldL = heldR = 0.0f;
}

void Drive::process(const Params& p, float* left, float* right, int n) noexcept
{
    const auto block = fade.begin(p.on, 1.0f);
    running = block == FadeMix::Block::run;
    if (block == FadeMix::Block::clear) reset();
    if (!running || maxBlock == 0) return;

    for (int done = 0; done < n;)
    {
        const int count = std::min(maxBlock, n - done);
        processBlock(p, left + done, right + done, count);
        done += count;
    }
}

void Drive::processBlock(const Params& p, float* left, float* right, int n) noexcept
{
    const int type = std::clamp(p.type, 0, kNumTypes - 1);
    const float amount = std::clamp(p.amount, 0.0f, 1.0f);
    if (type != lastType)
    {
        // A shaper that starts again must not hear the stale filter state of its last run.
        if (type != kCrush) oversampler->reset();
        dryAligned = false;
        gainsValid = false;
        lastType = type;
    }

    std::copy_n(left, n, dryL.data());
    std::copy_n(right, n, dryR.data());
    std::copy_n(left, n, alignedL.data());
    std::copy_n(right, n, alignedR.data());

    const float mixTarget = std::clamp(p.mix, 0.0f, 1.0f);
    if (mixJump)
    {
        mixNow = mixTarget;
        mixJump = false;
    }

    if (type == kCrush)
        crush(amount, left, right, n);
    else
    {
        // A full mix hears none of the dry part: its filters rest until the
        // mix leaves 1, then start from the recent input so they are as
        // settled as if they had never stopped.
        if (mixTarget < 1.0f || mixNow < 1.0f)
        {
            if (!dryAligned) primeDryAligner();
            float* dry[] = {alignedL.data(), alignedR.data()};
            alignDry(dry, n);
        }
        else
            dryAligned = false;

        const Shape to = shapeFor(type, amount, std::clamp(p.bias, 0.0f, 1.0f));
        if (!gainsValid)
        {
            preGain = to.pre, outGain = to.out, biasNow = to.bias, offsetNow = to.offset;
            gainsValid = true;
        }
        const Shape from{preGain, outGain, biasNow, offsetNow};
        preGain = to.pre, outGain = to.out, biasNow = to.bias, offsetNow = to.offset;

        float* channels[] = {left, right};
        juce::dsp::AudioBlock<float> hostBlock(channels, 2, (size_t)n);
        auto up = oversampler->processSamplesUp(hostBlock);
        const int m = (int)up.getNumSamples();
        float* upL = up.getChannelPointer(0);
        float* upR = up.getChannelPointer(1);
        switch (type)
        {
            case kTube:
                shape(from, to, upL, upR, m,
                      [](float x, const Shape& s)
                      { return s.out * (std::tanh(s.pre * x + s.bias) - s.offset); });
                break;
            case kTape:
                shape(from, to, upL, upR, m,
                      [](float x, const Shape& s)
                      {
                          const float u = s.pre * x;
                          return s.out * (u / std::sqrt(1.0f + u * u) + kTapeEven * s.bias * x * x);
                      });
                break;
            default:
                shape(from, to, upL, upR, m,
                      [](float x, const Shape& s) { return s.out * std::sin(s.pre * x); });
                break;
        }
        oversampler->processSamplesDown(hostBlock);
        // CRUSH rounds symmetrically and adds no offset; its grid stays exact.
        blockDc(left, right, n);
    }

    // Tone: a tilt around 900 Hz, warmer below the middle, brighter above.
    // The mix blends the aligned dry part with the wet one; switching the
    // effect on and off crossfades that blend with the input as it came.
    const float t = (0.5f - std::clamp(p.tone, 0.0f, 1.0f)) * kToneTilt;
    const float c = toneCoeff;
    float lpL = toneL, lpR = toneR;
    for (int i = 0; i < n; ++i)
    {
        lpL += c * (left[i] - lpL);
        lpR += c * (right[i] - lpR);
        const float yL = lpL * (1.0f + t) + (1.0f - t) * (left[i] - lpL);
        const float yR = lpR * (1.0f + t) + (1.0f - t) * (right[i] - lpR);
        mixNow += (mixTarget - mixNow) * FadeMix::kGlide;
        const float on = fade.next();
        const float mixedL = alignedL[(size_t)i] * (1.0f - mixNow) + yL * mixNow;
        const float mixedR = alignedR[(size_t)i] * (1.0f - mixNow) + yR * mixNow;
        left[i] = dryL[(size_t)i] + (mixedL - dryL[(size_t)i]) * on;
        right[i] = dryR[(size_t)i] + (mixedR - dryR[(size_t)i]) * on;
    }
    toneL = lpL;
    toneR = lpR;
    remember(n);
}

void Drive::alignDry(float* const* channels, int n) noexcept
{
    juce::dsp::AudioBlock<float> block(channels, 2, (size_t)n);
    dryAligner->processSamplesUp(block);
    dryAligner->processSamplesDown(block);
}

void Drive::primeDryAligner() noexcept
{
    dryAligner->reset();
    std::array<float, kHistory> l = historyL, r = historyR;
    for (int done = 0; done < kHistory;)
    {
        const int count = std::min(maxBlock, kHistory - done);
        float* channels[] = {l.data() + done, r.data() + done};
        alignDry(channels, count);
        done += count;
    }
    dryAligned = true;
}

void Drive::remember(int n) noexcept
{
    // The history holds the latest kHistory input samples, oldest first.
    const int keep = std::max(kHistory - n, 0), fresh = std::min(n, kHistory);
    std::copy(historyL.end() - keep, historyL.end(), historyL.begin());
    std::copy(historyR.end() - keep, historyR.end(), historyR.begin());
    std::copy_n(dryL.data() + n - fresh, fresh, historyL.begin() + keep);
    std::copy_n(dryR.data() + n - fresh, fresh, historyR.begin() + keep);
}

void Drive::blockDc(float* left, float* right, int n) noexcept
{
    // A one-pole high-pass: y = x − x₋₁ + R·y₋₁.
    const float r = dcCoeff;
    float inL = dcInL, inR = dcInR, outL = dcOutL, outR = dcOutR;
    for (int i = 0; i < n; ++i)
    {
        outL = left[i] - inL + r * outL;
        outR = right[i] - inR + r * outR;
        inL = left[i];
        inR = right[i];
        left[i] = outL;
        right[i] = outR;
    }
    dcInL = inL, dcInR = inR, dcOutL = outL, dcOutR = outR;
}

void Drive::crush(float amount, float* left, float* right, int n) noexcept
{
    // Both channels are sampled at the same moments, as one converter would.
    const float levels = crushLevels(amount);
    const float step = 1.0f / levels;
    const float hold = crushHold(amount);
    // A fresh start samples at once; a hold shorter than the last block's
    // must not leave the counter far beyond it.
    float counter = holdCounter < 0.0f ? hold - 1.0f : std::min(holdCounter, hold);
    float hL = heldL, hR = heldR;
    for (int i = 0; i < n; ++i)
    {
        counter += 1.0f;
        if (counter >= hold)
        {
            counter -= hold;
            hL = std::round(levels * left[i]) * step;
            hR = std::round(levels * right[i]) * step;
        }
        left[i] = hL;
        right[i] = hR;
    }
    holdCounter = counter;
    heldL = hL;
    heldR = hR;
}

} // namespace pl::dsp
