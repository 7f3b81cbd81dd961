/*
 * Finishes the stereo mix in place: two shelving filters, mid/side width, a linked compressor,
 * volume, then a look-ahead limiter. The order matters, since the limiter has to come after
 * everything that can raise the level. prepare() must run before process(), because it sizes the
 * delay buffers that limit() indexes and sets the time constants. Filter memories, envelopes and
 * gains carry over from block to block, and reset() returns them to a neutral start.
 */
#include "dsp/effects/Master.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{
namespace
{

constexpr float kEqBypassDb = 0.05f;      // both shelves this close to flat: no filtering at all
constexpr float kEqRecomputeDb = 0.0001f; // smaller changes keep the coefficients
constexpr double kHighestShelfRatio = 0.45;
constexpr float kGlide = 0.002f; // width and volume, per sample

constexpr float kGlueOff = 0.001f;
constexpr double kGlueAttackSeconds = 0.012, kGlueReleaseSeconds = 0.16;
constexpr float kGlueThresholdDb = -8.0f, kGlueThresholdSpanDb = -16.0f;
constexpr float kGlueKneeDb = 3.0f;
constexpr float kGlueMakeupDb = 4.5f;
constexpr float kGlueGainGlide = 0.01f;
// Keeps log10 away from zero: digital silence reads as −120 dB instead of minus infinity.
constexpr float kPowerFloor = 1.0e-12f;

constexpr double kLookaheadSeconds = 0.0012;
constexpr int kShortestLookahead = 8;
constexpr double kLimiterReleaseSeconds = 0.08;

float dbToGain(float db) noexcept
{
    return std::pow(10.0f, db / 20.0f);
}

} // namespace

// At 48 kHz, 0.0012 s is 57.6 samples and rounds to 58. The minimum keeps the buffers non-empty
// and limit()'s division by the length valid at very low rates.
int Master::lookaheadFor(double rate) noexcept
{
    return std::max((int)std::lround(kLookaheadSeconds * rate), kShortestLookahead);
}

void Master::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    lookahead = lookaheadFor(sampleRate);
    delayL.assign((size_t)lookahead, 0.0f);
    delayR.assign((size_t)lookahead, 0.0f);
    // The two glue coefficients are the share of the old envelope kept per sample, whereas
    // releaseStep is the share of the remaining distance covered per sample, hence its 1 − exp.
    attackCoeff = (float)std::exp(-1.0 / (kGlueAttackSeconds * sampleRate));
    releaseCoeff = (float)std::exp(-1.0 / (kGlueReleaseSeconds * sampleRate));
    releaseStep = (float)(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * sampleRate)));
    reset();
}

void Master::reset() noexcept
{
    jump = true;
    lowState = {};
    highState = {};
    eqValid = false;
    eqActive = false;
    glueEnvelope = 0.0f;
    glueGain = 1.0f;
    std::fill(delayL.begin(), delayL.end(), 0.0f);
    std::fill(delayR.begin(), delayR.end(), 0.0f);
    delayIndex = 0;
    holdCounter = 0;
    heldGain = limiterGain = waitingGain = 1.0f;
    reduction = 0.0f;
}

// The comparison is with the gains of the last design, not of the last call. Slow drift therefore
// adds up until it passes the threshold, instead of being ignored for good.
void Master::updateEq(float lowDb, float highDb) noexcept
{
    if (eqValid && std::abs(lowDb - eqLowDb) <= kEqRecomputeDb &&
        std::abs(highDb - eqHighDb) <= kEqRecomputeDb)
        return;
    eqLowDb = lowDb;
    eqHighDb = highDb;
    eqValid = true;

    // The cookbook shelves with a slope of 1: alpha = sin(w0)/√2.
    auto design = [this](double hz, float db, bool high)
    {
        // Dividing by 40 gives the square root of the shelf's gain, as the formulas expect: +6 dB
        // makes a about 1.41, and the shelf reaches a², about 2.
        const double a = std::pow(10.0, db / 40.0);
        const double w0 = 2.0 * std::numbers::pi * std::min(hz, kHighestShelfRatio * sampleRate) / sampleRate;
        const double cw = std::cos(w0);
        const double twoRootAAlpha = 2.0 * std::sqrt(a) * std::sin(w0) / std::numbers::sqrt2;
        const double sign = high ? -1.0 : 1.0; // the high shelf mirrors the low one in cos(w0)
        const double ap = a + 1.0, am = a - 1.0;
        const double b0 = a * (ap - sign * am * cw + twoRootAAlpha);
        const double b1 = sign * 2.0 * a * (am - sign * ap * cw);
        const double b2 = a * (ap - sign * am * cw - twoRootAAlpha);
        const double a0 = ap + sign * am * cw + twoRootAAlpha;
        const double a1 = -sign * 2.0 * (am + sign * ap * cw);
        const double a2 = ap + sign * am * cw - twoRootAAlpha;
        // Dividing by a0 normalises the filter, so the loop in process() needs no a0 term.
        return Biquad{(float)(b0 / a0), (float)(b1 / a0), (float)(b2 / a0), (float)(a1 / a0),
                      (float)(a2 / a0)};
    };
    lowShelf = design(kLowShelfHz, lowDb, false);
    highShelf = design(kHighShelfHz, highDb, true);
}

void Master::process(const Params& p, float* left, float* right, int n) noexcept
{
    if (n <= 0) return;
    // Non-finite settings fall back to neutral values: flat shelves, width 1 and 0 dB.
    const float lowDb = std::isfinite(p.eqLow) ? p.eqLow : 0.0f;
    const float highDb = std::isfinite(p.eqHigh) ? p.eqHigh : 0.0f;
    const float widthTarget = std::isfinite(p.width) ? std::clamp(p.width, 0.0f, 2.0f) : 1.0f;
    const float volumeTarget = dbToGain(std::isfinite(p.volume) ? std::clamp(p.volume, -60.0f, 24.0f) : 0.0f);
    // The first block after a reset takes width and volume at once; later changes glide.
    if (jump)
    {
        width = widthTarget;
        volume = volumeTarget;
        jump = false;
    }

    // EQ.
    if (std::max(std::abs(lowDb), std::abs(highDb)) > kEqBypassDb)
    {
        // The filters did not run while both shelves were flat, so their memories belong to older
        // audio and would click if reused.
        if (!eqActive)
        {
            lowState = {};
            highState = {};
            eqActive = true;
        }
        updateEq(lowDb, highDb);
        float* channels[] = {left, right};
        for (size_t ch = 0; ch < 2; ++ch)
        {
            float* x = channels[ch];
            const Biquad lo = lowShelf, hi = highShelf;
            BiquadState ls = lowState[ch], hs = highState[ch];
            for (int i = 0; i < n; ++i)
            {
                // Transposed direct form II: s1 and s2 carry the partial sums for the next two
                // samples. The low shelf's output u feeds the high shelf directly.
                const float u = lo.b0 * x[i] + ls.s1;
                ls.s1 = lo.b1 * x[i] - lo.a1 * u + ls.s2;
                ls.s2 = lo.b2 * x[i] - lo.a2 * u;
                const float y = hi.b0 * u + hs.s1;
                hs.s1 = hi.b1 * u - hi.a1 * y + hs.s2;
                hs.s2 = hi.b2 * u - hi.a2 * y;
                x[i] = y;
            }
            lowState[ch] = ls;
            highState[ch] = hs;
        }
    }
    else
        eqActive = false;

    // Width.
    float w = width;
    // Width 0 gives mono, 1 leaves the signal alone and 2 doubles the side: left 0.6 and right 0.2
    // have mid 0.4 and side 0.2, so width 2 gives 0.8 and 0.
    for (int i = 0; i < n; ++i)
    {
        w += (widthTarget - w) * kGlide;
        const float mid = 0.5f * (left[i] + right[i]);
        const float side = 0.5f * (left[i] - right[i]) * w;
        left[i] = mid + side;
        right[i] = mid - side;
    }
    width = w;

    const float amount = std::isfinite(p.glue) ? std::clamp(p.glue, 0.0f, 1.0f) : 0.0f;
    if (amount > kGlueOff)
        glue(amount, left, right, n);
    else
    {
        // Off means off: no make-up gain, and a fresh start when it comes back.
        glueEnvelope = 0.0f;
        glueGain = 1.0f;
    }

    float v = volume;
    for (int i = 0; i < n; ++i)
    {
        v += (volumeTarget - v) * kGlide;
        left[i] *= v;
        right[i] *= v;
    }
    volume = v;

    limit(left, right, n);
}

// At amount 1 the threshold is −24 dB, the ratio 4:1 and the make-up 4.5 dB. A steady level of −12
// dB lies 12 dB over, so it is cut by 9 dB and lifted by 4.5, a net −4.5 dB.
void Master::glue(float amount, float* left, float* right, int n) noexcept
{
    const float threshold = kGlueThresholdDb + kGlueThresholdSpanDb * amount;
    const float slope = 1.0f - 1.0f / (1.5f + 2.5f * amount);
    const float makeupDb = kGlueMakeupDb * amount;
    float e = glueEnvelope, gain = glueGain;
    for (int i = 0; i < n; ++i)
    {
        // The louder channel drives one gain for both, so the stereo image does not shift. These
        // are squares, hence 10 rather than 20 times the logarithm below.
        const float x = std::max(left[i] * left[i], right[i] * right[i]);
        e += (1.0f - (x > e ? attackCoeff : releaseCoeff)) * (x - e);
        const float level = 10.0f * std::log10(e + kPowerFloor) - threshold;
        // A soft knee 6 dB wide around the threshold.
        float reductionDb = 0.0f;
        // The curve joins without a step: 3 dB above the threshold both formulas give 3 × slope,
        // and 3 dB below it the quadratic reaches 0.
        if (level > kGlueKneeDb)
            reductionDb = slope * level;
        else if (level > -kGlueKneeDb)
            reductionDb = slope * (level + kGlueKneeDb) * (level + kGlueKneeDb) / (4.0f * kGlueKneeDb);
        gain += (dbToGain(makeupDb - reductionDb) - gain) * kGlueGainGlide;
        left[i] *= gain;
        right[i] *= gain;
    }
    glueEnvelope = e;
    glueGain = gain;
}

void Master::limit(float* left, float* right, int n) noexcept
{
    const int length = lookahead;
    // The ramp covers the whole way from 1 to the target in one look-ahead. A required gain of 0.5
    // over 58 samples falls by about 0.0086 a sample and arrives just before the peak leaves the
    // delay.
    const float rampSpan = 1.0f / (float)length;
    float held = heldGain, waiting = waitingGain, g = limiterGain, smallest = 1.0f;
    int hold = holdCounter, index = delayIndex;
    for (int i = 0; i < n; ++i)
    {
        const float peak = std::max(std::abs(left[i]), std::abs(right[i]));
        const float required = peak > kCeiling ? kCeiling / peak : 1.0f;
        // A louder peak replaces the target at once and restarts the hold. Forgetting the waiting
        // peaks is fine here, because the new gain is lower than any of them needed.
        if (required < held)
        {
            held = required;
            hold = length;
            waiting = 1.0f;
        }
        else if (hold <= 0)
        {
            // The peak that set the hold has left, but the smaller ones that
            // came during it are still in the look-ahead: hold for the
            // loudest of them, or the release would let them through too loud.
            held = std::min(required, waiting);
            hold = length;
            waiting = 1.0f;
        }
        else
        {
            // A quieter peak does not change the target, but its gain is remembered for when the
            // hold runs out. One that needs exactly the held gain also comes here, so it is not
            // lost.
            waiting = std::min(waiting, required);
            --hold;
        }
        // Down in a straight line that reaches any new target within the
        // look-ahead, so the peak that asked for it leaves at the right gain.
        if (held < g)
            g = std::max(g - (1.0f - held) * rampSpan, held);
        else
            g = std::min(g + (held - g) * releaseStep, 1.0f);
        smallest = std::min(smallest, g);

        // The slot is read before it is overwritten, so audio leaves exactly length samples after
        // it came in, while g already reacts to the newest input.
        const float outL = delayL[(size_t)index], outR = delayR[(size_t)index];
        delayL[(size_t)index] = left[i];
        delayR[(size_t)index] = right[i];
        index = index + 1 == length ? 0 : index + 1;
        left[i] = std::clamp(outL * g, -1.0f, 1.0f);
        right[i] = std::clamp(outR * g, -1.0f, 1.0f);
    }
    heldGain = held;
    waitingGain = waiting;
    limiterGain = g;
    holdCounter = hold;
    delayIndex = index;
    // The deepest reduction of the block as a linear share, not in dB: a lowest gain of 0.7
    // reports 0.3.
    reduction = 1.0f - smallest;
}

} // namespace pl::dsp
