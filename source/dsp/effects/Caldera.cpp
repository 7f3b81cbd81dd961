#include "dsp/effects/Caldera.h"

#include "dsp/core/CatmullRom.h"
#include "dsp/core/OnePole.h"
#include "dsp/core/SoftLimit.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>

namespace pl::dsp
{
namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Line lengths in ms at scale 1: mutually prime enough in samples that the
// modes of the network spread evenly.
constexpr std::array<double, Caldera::kLines> kLineMs = {31.3, 37.9, 43.1, 47.9, 53.3, 59.9, 67.7, 71.9};
constexpr std::array<double, Caldera::kLines> kLfoHz = {0.11, 0.17, 0.23, 0.29, 0.37, 0.43, 0.53, 0.61};
constexpr float kScaleMin = 0.35f, kScaleSpan = 1.25f;
// The size glides toward its setting with this time constant; settings are
// taken every kControlInterval samples on a grid of the reverb's own, so the
// host's block size changes nothing of what comes out.
constexpr double kSizeGlideSeconds = 0.2;
constexpr float kShortestDecay = 0.1f;
constexpr float kDepthSeconds = 0.0016f;
constexpr double kDampMinHz = 1200.0, kDampSpanHz = 18800.0, kDampHighestRatio = 0.45;

constexpr std::array<double, Caldera::kDiffusers> kDiffuseMsL = {4.77, 3.59, 12.73, 9.31};
constexpr std::array<double, Caldera::kDiffusers> kDiffuseMsR = {4.37, 3.13, 11.93, 8.89};
constexpr float kDiffusion = 0.62f;

constexpr float kShimmerMax = 0.55f;
constexpr double kShimmerLowCutHz = 300.0, kHighestFilterRatio = 0.49;
constexpr double kShimmerWindowSeconds = 0.085;
constexpr float kShimmerHeadOffset = 4.0f;

constexpr float kHadamardScale = 0.35355338f; // 1/√8 keeps the matrix lossless
constexpr float kWetGain = 0.9f;

// Line sizes, each with room for interpolation.
constexpr double kPreDelaySeconds = 0.27, kDiffuseSeconds = 0.02, kLineSeconds = 0.17, kShimmerSeconds = 0.25;
constexpr int kMargin = 4;

int samplesFor(double seconds, double sampleRate)
{
    return (int)std::ceil(seconds * sampleRate) + kMargin;
}

using Four = xsimd::batch<float, xsimd::sse2>;

// One pass of the unnormalised Walsh-Hadamard transform within four lines:
// each pair `span` apart becomes its sum and difference (a + b where a
// was, a − b where b was), exactly as the scalar butterflies round.
template <int span> inline Four butterfly(Four x) noexcept
{
    static_assert(span == 1 || span == 2);
    constexpr int order = span == 1 ? _MM_SHUFFLE(2, 3, 0, 1) : _MM_SHUFFLE(1, 0, 3, 2);
    const Four partner = _mm_shuffle_ps(x, x, order);
    const Four sign =
        span == 1 ? Four(_mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f)) : Four(_mm_setr_ps(1.0f, 1.0f, -1.0f, -1.0f));
    return partner + x * sign;
}

// The stereo output taps of the eight lines' damped outputs, and their mid.
inline float tapsLeft(const float* out) noexcept
{
    return 0.5f * (out[0] + out[2] - out[4] + out[6]);
}
inline float tapsRight(const float* out) noexcept
{
    return 0.5f * (out[1] + out[3] - out[5] + out[7]);
}
inline float tapsMid(const float* out) noexcept
{
    return 0.5f * (tapsLeft(out) + tapsRight(out));
}

// std::clamp lane by lane, NaN and all.
inline Four clampLanes(Four v, Four lo, Four hi) noexcept
{
    return xsimd::select(v < lo, lo, xsimd::select(hi < v, hi, v));
}

// A diffusing all-pass of `delay` samples over n ≤ delay samples in place.
void allPass(DelayLine& line, int delay, float* x, int n) noexcept
{
    float delayed[Caldera::kControlInterval], v[Caldera::kControlInterval];
    line.tapAhead(delay - 1, delayed, n);
    for (int i = 0; i < n; ++i)
    {
        v[i] = x[i] - kDiffusion * delayed[i];
        x[i] = delayed[i] + kDiffusion * v[i];
    }
    line.push(v, n);
}

// One Newton step towards unit length: enough for the drift of one block.
inline void renormalise(float& c, float& s) noexcept
{
    const float k = 1.5f - 0.5f * (c * c + s * s);
    c *= k;
    s *= k;
}

} // namespace

float Caldera::lineGain(float delay, float decaySeconds, double sampleRate) noexcept
{
    const double seconds =
        std::max(std::isfinite(decaySeconds) ? decaySeconds : kShortestDecay, kShortestDecay);
    return (float)std::pow(10.0, -3.0 * delay / (sampleRate * seconds));
}

void Caldera::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    preL.prepare(samplesFor(kPreDelaySeconds, sampleRate));
    preR.prepare(samplesFor(kPreDelaySeconds, sampleRate));
    for (int s = 0; s < kDiffusers; ++s)
    {
        diffuseL[(size_t)s].prepare(samplesFor(kDiffuseSeconds, sampleRate));
        diffuseR[(size_t)s].prepare(samplesFor(kDiffuseSeconds, sampleRate));
        diffuseDelayL[(size_t)s] = std::max(1, (int)std::lround(kDiffuseMsL[(size_t)s] * 0.001 * sampleRate));
        diffuseDelayR[(size_t)s] = std::max(1, (int)std::lround(kDiffuseMsR[(size_t)s] * 0.001 * sampleRate));
    }
    diffuseRun = kControlInterval;
    for (int s = 0; s < kDiffusers; ++s)
        diffuseRun = std::min({diffuseRun, diffuseDelayL[(size_t)s], diffuseDelayR[(size_t)s]});
    lines.prepare(samplesFor(kLineSeconds, sampleRate));
    shimmerLine.prepare(samplesFor(kShimmerSeconds, sampleRate));
    shimmerLowCoeff =
        onePoleCoefficient(std::min(kShimmerLowCutHz, kHighestFilterRatio * sampleRate), sampleRate);
    for (int j = 0; j < kLines; ++j)
    {
        const double w = kTwoPi * kLfoHz[(size_t)j] / sampleRate;
        rotCos[(size_t)j] = (float)std::cos(w);
        rotSin[(size_t)j] = (float)std::sin(w);
    }
    sizeGlide = (float)(1.0 - std::exp(-kControlInterval / (kSizeGlideSeconds * sampleRate)));
    const double windowTurn = -kTwoPi / (kShimmerWindowSeconds * sampleRate);
    windowRotCos = (float)std::cos(windowTurn);
    windowRotSin = (float)std::sin(windowTurn);
    dirty = true;
    reset();
}

void Caldera::reset() noexcept
{
    fade.reset();
    running = false;
    jumpSize = true;
    for (auto& ramp : length)
        ramp.reset();
    gainsFor = {-1.0f, -1.0f, -1.0f};
    untilUpdate = 0;
    if (dirty) clearState();
}

void Caldera::clearState() noexcept
{
    preL.clear();
    preR.clear();
    for (int s = 0; s < kDiffusers; ++s)
    {
        diffuseL[(size_t)s].clear();
        diffuseR[(size_t)s].clear();
    }
    lines.clear();
    shimmerLine.clear();
    damped.fill(0.0f);
    lfoCos.fill(1.0f);
    lfoSin.fill(0.0f);
    shimmerLow = 0.0f;
    shimmerPhase = 0.0;
    shimmerAmount.jumpTo(0.0f);
    shimmerClear = true;
    dirty = false;
}

void Caldera::updateLines(const Params& p) noexcept
{
    const float target = std::clamp(p.size, 0.0f, 1.0f);
    if (jumpSize)
    {
        size = target;
        jumpSize = false;
    }
    else
        size += (target - size) * sizeGlide;

    const double scale = kScaleMin + kScaleSpan * size;
    const float sr = (float)sampleRate;
    depth = sr * std::clamp(p.modulation, 0.0f, 1.0f) * kDepthSeconds;
    // The gains cost a power each: worked out again only when what they
    // depend on moved.
    const std::array<float, 3> gainKey{size, p.decay, depth};
    const bool newGains = gainKey != gainsFor;
    gainsFor = gainKey;
    constexpr float inv = 1.0f / (float)kControlInterval;
    for (int j = 0; j < kLines; ++j)
    {
        const float newLength = (float)(kLineMs[(size_t)j] * scale * 0.001 * sampleRate);
        length[(size_t)j].aimPerSample(newLength, inv);
        // The modulation shortens each line by `depth` on average, so the
        // gain is for the mean delay the loop really has.
        if (newGains) gain[(size_t)j] = lineGain(std::max(newLength - depth, 1.0f), p.decay, sampleRate);
    }

    const float bright = 1.0f - std::clamp(p.damp, 0.0f, 1.0f);
    dampCoeff = onePoleCoefficient(
        std::min(kDampMinHz + kDampSpanHz * bright * bright, kDampHighestRatio * sampleRate), sampleRate);

    // The phasors drift off the unit circle by rounding; pull them back once an interval.
    for (int j = 0; j < kLines; ++j)
        renormalise(lfoCos[(size_t)j], lfoSin[(size_t)j]);
}

void Caldera::process(const Params& p, float* left, float* right, int n) noexcept
{
    const float mix = std::clamp(p.mix, 0.0f, 1.0f);
    const auto block = fade.begin(p.on && mix >= FadeMix::kSilent, mix);
    running = block == FadeMix::Block::run;
    if (block == FadeMix::Block::clear) reset();
    if (!running || n <= 0) return;
    dirty = true;

    for (int done = 0; done < n;)
    {
        if (untilUpdate == 0)
        {
            beginInterval(p);
            untilUpdate = kControlInterval;
        }
        const int count = std::min(n - done, untilUpdate);
        render(left + done, right + done, count);
        done += count;
        untilUpdate -= count;
        if (untilUpdate == 0) shimmerAmount.land();
    }
}

void Caldera::beginInterval(const Params& p) noexcept
{
    updateLines(p);
    const float sr = (float)sampleRate;
    interval.predelay =
        std::clamp(std::isfinite(p.predelay) ? p.predelay * sr : 1.0f, 1.0f, preL.longestRead());
    interval.width = std::clamp(p.width, 0.0f, 1.0f);

    // The shimmer's amount glides across the interval; at 0 it is skipped,
    // and its buffer is cleared before it starts again so no old tail returns.
    const float shimmerTo = kShimmerMax * std::clamp(p.shimmer, 0.0f, 1.0f);
    interval.shimmerOn = shimmerTo > 0.0f || shimmerAmount.current() > 0.0f;
    if (interval.shimmerOn && shimmerClear)
    {
        shimmerLine.clear();
        shimmerLow = 0.0f;
        shimmerClear = false;
    }
    if (!interval.shimmerOn) shimmerClear = true;
    shimmerAmount.aim(shimmerTo, kControlInterval);
}

void Caldera::diffuse(const float* left, const float* right, float* outL, float* outR, int n) noexcept
{
    const float pre = interval.predelay;
    for (int i = 0; i < n; ++i)
    {
        preL.push(left[i]);
        preR.push(right[i]);
        outL[i] = preL.read(pre);
        outR[i] = preR.read(pre);
    }
    // Each all-pass is longer than a run of diffuseRun samples, so that
    // nothing it reads in a run was written in the same run: a stage can
    // take a whole run before the next stage does.
    for (int from = 0; from < n; from += diffuseRun)
    {
        const int count = std::min(diffuseRun, n - from);
        for (int s = 0; s < kDiffusers; ++s)
        {
            allPass(diffuseL[(size_t)s], diffuseDelayL[(size_t)s], outL + from, count);
            allPass(diffuseR[(size_t)s], diffuseDelayR[(size_t)s], outR + from, count);
        }
    }
}

int Caldera::networkRun(const std::array<float, kLines>& length, const std::array<float, kLines>& step,
                        int n) const noexcept
{
    // A run's reads must all lie behind its first push. A read lies at
    // least the shortest length over the run, less the modulation's full
    // swing (twice its depth) and one, behind the newest sample, and the
    // cubic reaches one sample newer than that; one more sample covers the
    // rounding of the lengths as they glide.
    float shortest = lines.longestRead();
    for (int j = 0; j < kLines; ++j)
        shortest = std::min({shortest, length[(size_t)j], length[(size_t)j] + step[(size_t)j] * (float)n});
    const float room = shortest - 2.0f * depth - 3.0f;
    if (room >= (float)n) return n;
    return room >= 1.0f ? (int)room : 1;
}

void Caldera::render(float* left, float* right, int n) noexcept
{
    // The input's way into the network does not hear the network: all of
    // it first, for the interval.
    float inputL[kControlInterval], inputR[kControlInterval];
    diffuse(left, right, inputL, inputR, n);

    const float width = interval.width;
    const bool shimmerOn = interval.shimmerOn;
    const float shimmerStep = shimmerAmount.increment();
    const float window = (float)(kShimmerWindowSeconds * sampleRate);
    const double phaseStep = 1.0 / (double)window;
    float h = shimmerAmount.current(), low = shimmerLow;
    double ph = shimmerPhase;
    float wc = (float)std::cos(kTwoPi * ph), ws = (float)std::sin(kTwoPi * ph);

    // The eight lines as two vectors of four, lines 0-3 and 4-7.
    alignas(16) std::array<float, kLines> len, step;
    for (int j = 0; j < kLines; ++j)
    {
        len[(size_t)j] = length[(size_t)j].current();
        step[(size_t)j] = length[(size_t)j].increment();
    }
    const auto load = [](const std::array<float, kLines>& a, int half)
    { return Four::load_unaligned(&a[(size_t)(4 * half)]); };
    Four lens[2] = {load(len, 0), load(len, 1)}, d[2] = {load(damped, 0), load(damped, 1)};
    Four lc[2] = {load(lfoCos, 0), load(lfoCos, 1)}, ls[2] = {load(lfoSin, 0), load(lfoSin, 1)};
    const Four steps[2] = {load(step, 0), load(step, 1)}, g[2] = {load(gain, 0), load(gain, 1)};
    const Four rc[2] = {load(rotCos, 0), load(rotCos, 1)}, rs[2] = {load(rotSin, 0), load(rotSin, 1)};
    const Four one(1.0f), c(dampCoeff), dep(depth), longest(lines.longestRead());

    // A run's damped line outputs, sample by sample, and the lines' inputs made of them.
    alignas(16) float taps[kControlInterval][kLines];
    alignas(16) float limited[kControlInterval][kLines];
    const int run = networkRun(len, step, n);
    for (int start = 0; start < n; start += run)
    {
        const int count = std::min(run, n - start);
        // The reads of a whole run first: none reaches a sample the run
        // pushes, so sample i reads i samples further back than it would
        // after i pushes. Each sample's long chain of work (read, cubic,
        // matrix, limiter) then overlaps with its neighbours' instead of
        // waiting for the one before.
        for (int i = 0; i < count; ++i)
        {
            // Read before write: a delay of D is a read D − 1 behind the newest.
            // Both halves written out, so that their vectors stay in
            // registers from one sample to the next.
#pragma GCC unroll 2
            for (int half = 0; half < 2; ++half)
            {
                lens[half] += steps[half];
                const Four at = clampLanes(lens[half] - dep * (one + ls[half]) - one, one, longest);
                const auto whole = xsimd::to_int(at);
                alignas(16) std::int32_t back[4];
                (whole - xsimd::batch<std::int32_t, xsimd::sse2>(i)).store_aligned(back);
                // Each line's four samples around its read, turned into the
                // oldest of the four for every line, the next, and so on.
                __m128 older = _mm_loadu_ps(lines.window(4 * half, back[0]));
                __m128 x1 = _mm_loadu_ps(lines.window(4 * half + 1, back[1]));
                __m128 x0 = _mm_loadu_ps(lines.window(4 * half + 2, back[2]));
                __m128 newer = _mm_loadu_ps(lines.window(4 * half + 3, back[3]));
                _MM_TRANSPOSE4_PS(older, x1, x0, newer);
                const Four read = catmullRom<Four>(newer, x0, x1, older, at - xsimd::to_float(whole));
                d[half] += c * (read - d[half]);
                d[half].store_aligned(taps[i] + 4 * half);
                const Four cosNow = lc[half];
                lc[half] = cosNow * rc[half] - ls[half] * rs[half];
                ls[half] = ls[half] * rc[half] + cosNow * rs[half];
            }
        }

        // Then each sample's line inputs and output, which wait on nothing
        // but that sample's reads (and the shimmer's own glide).
        for (int i = 0; i < count; ++i)
        {
            const float* out = taps[i];
            float z = 0.0f;
            if (shimmerOn)
            {
                const float mid = tapsMid(out);
                h += shimmerStep;
                low += shimmerLowCoeff * (mid - low);
                shimmerLine.push(mid - low);
                // Two heads sweep the window at twice the write speed, an octave
                // up; each fades out where it jumps back.
                const float p0 = (float)ph;
                const float p1 = p0 < 0.5f ? p0 + 0.5f : p0 - 0.5f;
                const float weight0 = 0.5f - 0.5f * wc; // sin²(πp)
                z = h * (weight0 * shimmerLine.read(kShimmerHeadOffset + p0 * window) +
                         (1.0f - weight0) * shimmerLine.read(kShimmerHeadOffset + p1 * window));
                ph -= phaseStep;
                if (ph < 0.0) ph += 1.0;
                const float turned = wc * windowRotCos - ws * windowRotSin;
                ws = ws * windowRotCos + wc * windowRotSin;
                wc = turned;
            }

            // Each line's input: its row of the matrix applied to the lines, its
            // gain, the input and shimmer, limited. A square root and a division
            // a line, four lines a vector.
            const Four low4 = butterfly<2>(butterfly<1>(Four::load_aligned(out))),
                       high4 = butterfly<2>(butterfly<1>(Four::load_aligned(out + 4)));
            const float inL = 0.5f * inputL[start + i], inR = 0.5f * inputR[start + i];
            const Four in = _mm_setr_ps(inL + z, inR + z, inL - z, inR - z);
            softLimit(Four(kHadamardScale) * (low4 + high4) * g[0] + in).store_aligned(limited[i]);
            softLimit(Four(kHadamardScale) * (low4 - high4) * g[1] + in).store_aligned(limited[i] + 4);

            const float outL = tapsLeft(out), outR = tapsRight(out);
            const float mid = 0.5f * (outL + outR);
            const float side = 0.5f * (outL - outR) * width;
            const float m = fade.next();
            const float dry = FadeMix::dryGain(m), wet = kWetGain * FadeMix::wetGain(m);
            left[start + i] = left[start + i] * dry + (mid + side) * wet;
            right[start + i] = right[start + i] * dry + (mid - side) * wet;
        }
        for (int i = 0; i < count; ++i)
            lines.push(limited[i]);
    }

    lens[0].store_unaligned(len.data());
    lens[1].store_unaligned(len.data() + 4);
    for (int j = 0; j < kLines; ++j)
        length[(size_t)j].resumeAt(len[(size_t)j]);
    d[0].store_unaligned(damped.data());
    d[1].store_unaligned(damped.data() + 4);
    lc[0].store_unaligned(lfoCos.data());
    lc[1].store_unaligned(lfoCos.data() + 4);
    ls[0].store_unaligned(lfoSin.data());
    ls[1].store_unaligned(lfoSin.data() + 4);
    shimmerAmount.resumeAt(h);
    shimmerLow = low;
    shimmerPhase = ph;
}

} // namespace pl::dsp
