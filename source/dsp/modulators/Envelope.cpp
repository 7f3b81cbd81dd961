/*
 * Turns note events into an ADSR level, one value per sample. Every form of process() goes through
 * run(), which splits a request into stretches: idle and sustain last to the end of it, timed
 * segments until their sample count runs out. beginSegment() sets up that count and the curve's
 * running position, and advance() picks the stage that follows. start(), release() and kill() set
 * up a new segment, so their effect shows from the next processed sample.
 */
#include "dsp/modulators/Envelope.h"

#include <algorithm>
#include <cmath>

namespace pl::dsp
{

namespace
{
// A segment's length in samples is its exact length rounded up; the slack
// keeps float times such as 0.01 s × 48 kHz = 480.00002 from gaining a sample.
constexpr double kLengthSlack = 1.0e-3;
// Modulated times can be absurdly long; this keeps the sample count an int.
constexpr double kMaxSegmentSamples = 1 << 30;
} // namespace

void Envelope::prepare(float newSampleRate) noexcept
{
    // A rate of zero, below zero or NaN fails the test and falls back to 48 kHz.
    sampleRate = newSampleRate > 0.0f ? newSampleRate : 48000.0f;
    reset();
}

void Envelope::reset() noexcept
{
    stage = kIdle;
    value = from = to = 0.0f;
    remaining = 0;
}

void Envelope::setParameters(float attackSeconds, float decaySeconds, float sustainLevel,
                             float releaseSeconds, float curveAmount, bool loopAttackDecay) noexcept
{
    attack = attackSeconds;
    decay = decaySeconds;
    sustain = std::clamp(sustainLevel, 0.0f, 1.0f);
    releaseTime = releaseSeconds;
    curve = std::clamp(curveAmount, 0.0f, 1.0f) * kMaxCurve;
    loop = loopAttackDecay;
}

void Envelope::beginSegment(float seconds, float fromValue, float toValue, bool forceLinear) noexcept
{
    from = fromValue;
    to = toValue;
    double length = (double)seconds * (double)sampleRate;
    // The negated test turns NaN into 1 as well; a length of at least one sample keeps the
    // divisions by it finite.
    if (!(length >= 1.0)) length = 1.0;
    length = std::min(length, kMaxSegmentSamples);
    remaining = std::max((std::int32_t)std::ceil(length - kLengthSlack), (std::int32_t)1);

    // Besides drawing shallow curves straight, this keeps expScale from dividing by zero at curve
    // 0.
    linear = forceLinear || curve < kLinearBelow;
    if (linear)
    {
        linPos = 0.0;
        linInc = 1.0 / length;
    }
    else
    {
        // expPos decays from 1 to expEnd over length samples, and expScale stretches that span to
        // 1..0. At curve 8 the halfway position is e^-4 = 0.018, so 98 % of the move is already
        // done.
        expPos = 1.0;
        expEnd = std::exp(-(double)curve);
        expScale = 1.0 / (1.0 - expEnd);
        expMul = std::exp(-(double)curve / length);
    }
}

void Envelope::advance() noexcept
{
    switch (stage)
    {
        case kAttack:
            stage = kDecay;
            beginSegment(decay, 1.0f, sustain, false);
            break;
        case kDecay:
            if (loop)
            {
                // value is now the sustain level the decay aimed at, so the loop swings between
                // that and 1.
                stage = kAttack;
                beginSegment(attack, value, 1.0f, false);
            }
            else
                stage = kSustain;
            break;
        case kRelease:
        case kKill:
        default:
            stage = kIdle;
            value = 0.0f;
            break;
    }
}

void Envelope::start(bool fromCurrentValue) noexcept
{
    if (!fromCurrentValue) value = 0.0f;
    stage = kAttack;
    // The attack takes its full time from any starting value: from 0.8 it spreads the last 0.2
    // over all of it.
    beginSegment(attack, value, 1.0f, false);
}

void Envelope::release() noexcept
{
    // A repeated note-off must not restart the fade, nor may a release replace a kill.
    if (stage == kIdle || stage == kRelease || stage == kKill) return;
    stage = kRelease;
    beginSegment(releaseTime, value, 0.0f, false);
}

void Envelope::kill() noexcept
{
    if (stage == kIdle || stage == kKill) return;
    stage = kKill;
    beginSegment(kKillSeconds, value, 0.0f, true);
}

template <typename Sink> void Envelope::run(int numSamples, Sink&& sink) noexcept
{
    int i = 0;
    while (i < numSamples)
    {
        if (stage == kIdle)
        {
            for (; i < numSamples; ++i)
                sink(i, value);
            return;
        }
        if (stage == kSustain)
        {
            float v = value;
            const float target = sustain;
            // Once the glide no longer moves the value it never will again:
            // a held note spends most of its life here, so skip the glide.
            if (v + (target - v) * kSustainGlide == v)
            {
                for (; i < numSamples; ++i)
                    sink(i, v);
                return;
            }
            for (; i < numSamples; ++i)
            {
                v += (target - v) * kSustainGlide;
                sink(i, v);
            }
            value = v;
            return;
        }

        // A segment: run up to its end or the end of the request, whichever comes first.
        const int todo = std::min(remaining, numSamples - i);
        const bool ends = todo == remaining;
        // The closing sample is held back from the loops. With 3 remaining and 10 requested, plain
        // is 2, the third sample is set to the target below, and the outer loop goes on with 7 in
        // the next stage.
        const int plain = ends ? todo - 1 : todo;
        float v = value;
        if (linear)
        {
            double pos = linPos;
            const double inc = linInc;
            const double start = from, span = (double)to - (double)from;
            for (int k = 0; k < plain; ++k, ++i)
            {
                pos += inc;
                v = (float)(start + span * pos);
                sink(i, v);
            }
            linPos = pos;
        }
        else
        {
            double pos = expPos;
            const double mul = expMul, end = expEnd, target = to;
            const double scale = ((double)from - (double)to) * expScale;
            for (int k = 0; k < plain; ++k, ++i)
            {
                pos *= mul;
                v = (float)(target + (pos - end) * scale);
                sink(i, v);
            }
            expPos = pos;
        }
        value = v;
        remaining -= plain;
        if (ends)
        {
            // The last sample of a segment lands exactly on its target.
            value = to;
            sink(i++, value);
            remaining = 0;
            // Must come last: it may load a new segment's count and target, which the lines above
            // would overwrite or misread.
            advance();
        }
    }
}

float Envelope::process() noexcept
{
    run(1, [](int, float) {});
    return value;
}

float Envelope::process(int numSamples) noexcept
{
    run(numSamples, [](int, float) {});
    return value;
}

void Envelope::process(float* out, int numSamples) noexcept
{
    run(numSamples, [out](int i, float v) { out[i] = v; });
}

} // namespace pl::dsp
