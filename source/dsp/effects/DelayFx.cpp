/*
 * Runs a stereo feedback delay in place: each sample reads both lines, filters what it read,
 * pushes the input plus the scaled repeats back through a soft limiter, then blends dry and wet by
 * the fade. prepare() sizes the lines and must come before process(), which works on local copies
 * of the filter, glide and modulation state and stores them again after the loop. The dirty flag
 * links running to clearing: a running block sets it, and reset() wipes the lines only while it is
 * set.
 */
#include "dsp/effects/DelayFx.h"

#include "dsp/core/OnePole.h"
#include "dsp/core/SoftLimit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{
namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kLoopGainMax = 0.98f;
constexpr float kLoopGainCurve = 0.85f;
constexpr float kTimeGlide = 0.00035f; // per sample: a tape machine's speed change, not a jump
constexpr float kShortestRead = 2.0f;  // samples: the loop is read before it is written
constexpr double kLineSeconds = 3.2;
constexpr int kReadMargin = 4;

constexpr double kToneLowPassHz = 1500.0, kToneLowPassOctaves = 3.6;
constexpr double kToneHighPassHz = 30.0, kToneHighPassSpan = 260.0;
constexpr double kHighestFilterRatio = 0.49;

constexpr double kWowHz = 0.55;
constexpr float kWowMs = 1.4f, kFlutterMs = 0.35f;
constexpr double kFlutterChangesPerSecond = 9.0;
constexpr float kFlutterGlide = 0.002f;
constexpr std::uint32_t kFlutterSeed = 0x2545F491u;

} // namespace

// The exponent below 1 lifts the lower settings: 0.35 gives about 0.40, while 1 stops at 0.98,
// short of unity. The clamp keeps a negative base out of pow, which would return NaN.
float DelayFx::loopGain(float feedback) noexcept
{
    return kLoopGainMax * std::pow(std::clamp(feedback, 0.0f, 1.0f), kLoopGainCurve);
}

void DelayFx::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    // WIDE stretches the right channel of the longest time by a third, and
    // wow adds a little on top: the lines hold that too.
    const double longest = std::max(kLineSeconds, kLongest * kWideRatio + 0.01) * sampleRate;
    // With these constants the WIDE term wins: 3.0 × 1.33 + 0.01 is about 4.0 s, or roughly 192000
    // samples at 48 kHz.
    lineL.prepare((int)std::ceil(longest) + kReadMargin);
    lineR.prepare((int)std::ceil(longest) + kReadMargin);
    // Must precede reset(), which skips the clearing when dirty is false.
    dirty = true;
    reset();
}

void DelayFx::reset() noexcept
{
    fade.reset();
    running = false;
    jumpTime = true;
    wowPhase = 0.0;
    flutterTarget = flutter = 0.0f;
    flutterRng.setSeed(kFlutterSeed);
    if (dirty) clearState();
}

void DelayFx::clearState() noexcept
{
    lineL.clear();
    lineR.clear();
    lowL = lowR = highL = highR = 0.0f;
    yL = yR = 0.0f;
    dirty = false;
}

void DelayFx::process(const Params& p, float* left, float* right, int n) noexcept
{
    const float mix = std::clamp(p.mix, 0.0f, 1.0f);
    const auto block = fade.begin(p.on && mix >= FadeMix::kSilent, mix);
    running = block == FadeMix::Block::run;
    if (block == FadeMix::Block::clear) reset();
    if (!running) return;
    dirty = true;

    const float sr = (float)sampleRate;
    // A non-finite time falls back to the shortest one. 0.375 s at 48 kHz becomes 18000 samples.
    const float target = std::clamp(std::isfinite(p.time) ? p.time : kShortest, kShortest, kLongest) * sr;
    if (jumpTime)
    {
        delaySamples = target;
        jumpTime = false;
    }
    const float g = loopGain(p.feedback);
    const float tone = std::clamp(p.tone, 0.0f, 1.0f);
    const double highest = kHighestFilterRatio * sampleRate;
    // Tone 0 to 1 moves this corner from 1500 Hz to about 18200 Hz and the high-pass corner from
    // 30 to 290 Hz; the cap holds both below half the sample rate.
    const float lowC = onePoleCoefficient(
        std::min(kToneLowPassHz * std::exp2(kToneLowPassOctaves * tone), highest), sampleRate);
    const float highC =
        onePoleCoefficient(std::min(kToneHighPassHz + kToneHighPassSpan * tone, highest), sampleRate);
    const float wowDepth = sr * 0.001f * std::clamp(p.wow, 0.0f, 1.0f);
    const double wowInc = kWowHz / sampleRate;
    const float flutterChance = (float)(kFlutterChangesPerSecond / sampleRate);
    const int mode = std::clamp(p.mode, 0, kNumModes - 1);
    const float rightRatio = mode == kWide ? kWideRatio : 1.0f;
    const float longest = lineL.longestRead();

    float delay = delaySamples, fl = flutter, flTarget = flutterTarget;
    float lpL = lowL, lpR = lowR, hpL = highL, hpR = highR, outL = yL, outR = yR;
    double wow = wowPhase;
    for (int i = 0; i < n; ++i)
    {
        // A moving delay bends the pitch: with 1000 samples still to go it grows by 0.35 a sample,
        // so the line plays at 0.65 of its speed and recovers as the gap closes.
        delay += (target - delay) * kTimeGlide;
        if (flutterRng.uniform() < flutterChance) flTarget = flutterRng.bipolar();
        fl += (flTarget - fl) * kFlutterGlide;
        const float d = std::max(
            delay + wowDepth * (kWowMs * std::sin(kTwoPi * (float)wow) + kFlutterMs * fl), kShortestRead);
        wow += wowInc;
        if (wow >= 1.0) wow -= 1.0;

        // The lines are read before this sample is written: a delay of d
        // samples is a read d − 1 behind the newest.
        lpL += lowC * (lineL.read(std::min(d - 1.0f, longest)) - lpL);
        lpR += lowC * (lineR.read(std::min(d * rightRatio - 1.0f, longest)) - lpR);
        // Subtracting this slower low-pass from the first one leaves the band between the two
        // corners.
        hpL += highC * (lpL - hpL);
        hpR += highC * (lpR - hpR);
        outL = lpL - hpL;
        outR = lpR - hpR;

        const float xL = left[i], xR = right[i];
        if (mode == kPingPong)
        {
            // A mono sum enters on the left and crosses over at every repeat.
            lineL.push(softLimit(0.5f * (xL + xR) + g * outR));
            // No input enters here, so an echo sounds on the left after one delay, on the right
            // after two, then on the left again.
            lineR.push(softLimit(g * outL));
        }
        else
        {
            lineL.push(softLimit(xL + g * outL));
            lineR.push(softLimit(xR + g * outR));
        }

        const float m = fade.next();
        const float dry = FadeMix::dryGain(m), wet = FadeMix::wetGain(m);
        left[i] = xL * dry + outL * wet;
        right[i] = xR * dry + outR * wet;
    }
    delaySamples = delay;
    flutter = fl;
    flutterTarget = flTarget;
    wowPhase = wow;
    lowL = lpL, lowR = lpR, highL = hpL, highR = hpR;
    yL = outL, yR = outR;
}

} // namespace pl::dsp
