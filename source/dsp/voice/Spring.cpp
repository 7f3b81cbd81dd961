#include "dsp/voice/Spring.h"

#include "dsp/core/Control.h"
#include "dsp/core/SoftLimit.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{
namespace
{

constexpr double kPi = std::numbers::pi;
constexpr double kLn1000 = 6.9078; // ln(1000): amplitude falls by 60 dB over one decay time

// Decay time T = 0.08 s × 187.5^decay: 80 ms to 15 s.
constexpr float kShortestDecay = 0.08f;
constexpr float kDecaySpan = 187.5f;

// Modal bodies. Ratios of the eight partials and how long the body rings
// relative to T (bowls sing on, bars die quickly).
constexpr int kFirstModal = Spring::kBell;
constexpr int kModalModels = Spring::kNumModels - kFirstModal;
constexpr float kRatios[kModalModels][Spring::kPartials] = {
    {0.5f, 1.0f, 1.19f, 1.5f, 2.0f, 2.51f, 2.66f, 3.01f},       // BELL
    {1.0f, 2.32f, 4.25f, 6.63f, 9.38f, 12.53f, 16.05f, 19.96f}, // GLASS
    {1.0f, 1.004f, 2.73f, 2.745f, 5.18f, 5.205f, 8.47f, 8.51f}, // BOWL
    {1.0f, 3.99f, 9.94f, 17.5f, 26.2f, 36.5f, 48.7f, 62.0f},    // BAR
    {1.0f, 1.58f, 2.0f, 2.24f, 2.55f, 2.92f, 3.16f, 3.54f},     // PLATE
    {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f}};          // HARMONIC
constexpr float kDecayWeight[kModalModels] = {1.6f, 1.2f, 2.2f, 0.7f, 1.0f, 1.0f};

// Logarithms of the ratios, built before any audio runs.
const auto kLogRatios = []
{
    std::array<std::array<double, Spring::kPartials>, kModalModels> logs{};
    for (size_t m = 0; m < logs.size(); ++m)
        for (size_t k = 0; k < Spring::kPartials; ++k)
            logs[m][k] = std::log((double)kRatios[m][k]);
    return logs;
}();
constexpr float kStretch = 0.35f;             // ratio exponent 1 + 0.35·(structure − 0.5)
constexpr double kLowestPartial = 15.0;       // Hz
constexpr double kHighestPartialRatio = 0.45; // of the sample rate
constexpr double kShortestRing = 0.01;        // s
constexpr double kHighDecayTilt = 0.9;        // dull tone shortens high partials by r^(−0.9)
constexpr double kHighLevelTilt = 0.8;        // and lowers them by r^(−0.8)
constexpr double kStrikeGain = 2.8;
constexpr double kStrikeFloor = 0.3; // no partial is fully cancelled by the position
constexpr double kPartialPan = 0.8;
// Changes smaller than this are not worth new coefficients.
constexpr float kModeTolerance = 0.0001f;

// Waveguides.
constexpr float kLowestString = 20.0f;
constexpr float kHighestStringRatio = 0.3f; // of the sample rate
constexpr float kLoopDampingMax = 0.92f;    // one-pole coefficient at tone 0
constexpr float kDispersion = 1.4f;         // all-pass coefficient per unit of structure off centre
constexpr float kDispersionMax = 0.7f;
constexpr float kDetune = 0.004f;     // left loop longer, right shorter, at full width
constexpr float kShortestLoop = 2.0f; // samples; the cubic read needs one written sample ahead
constexpr float kShortestComb = 1.0f;
constexpr float kExcitationGain = 0.5f;
constexpr int kInterpolationMargin = 4;

// Phase delay in samples at ω of y = (1 − J)·x + J·y1.
float lowPassPhaseDelay(float j, float omega) noexcept
{
    return std::atan2(j * std::sin(omega), 1.0f - j * std::cos(omega)) / omega;
}

// Phase delay in samples at ω of the all-pass (L + z⁻¹) / (1 + L·z⁻¹).
float allPassPhaseDelay(float l, float omega) noexcept
{
    const float s = std::sin(omega), c = std::cos(omega);
    return (std::atan2(s, l + c) - std::atan2(l * s, 1.0f + l * c)) / omega;
}

// 4-point Lagrange read `delay` samples behind `write` in a power-of-two line.
inline float readCubic(const float* line, int mask, int write, float delay) noexcept
{
    const int whole = (int)delay;
    const float f = delay - (float)whole;
    const int i0 = write - whole;
    const float xm1 = line[(i0 + 1) & mask];
    const float x0 = line[i0 & mask];
    const float x1 = line[(i0 - 1) & mask];
    const float x2 = line[(i0 - 2) & mask];
    const float fp1 = f + 1.0f, fm1 = f - 1.0f, fm2 = f - 2.0f;
    return -f * fm1 * fm2 * (1.0f / 6.0f) * xm1 + fp1 * fm1 * fm2 * 0.5f * x0 - fp1 * f * fm2 * 0.5f * x1 +
           fp1 * f * fm1 * (1.0f / 6.0f) * x2;
}

float unit(float value, float fallback) noexcept
{
    return std::clamp(finiteOr(value, fallback), 0.0f, 1.0f);
}

// Parameters in their ranges; a non-finite value takes the default.
Spring::Params sanitised(const Spring::Params& p) noexcept
{
    const Spring::Params d{};
    Spring::Params s;
    s.model = std::clamp(p.model, 0, Spring::kNumModels - 1);
    s.frequency = std::max(finiteOr(p.frequency, d.frequency), 0.0f);
    s.decay = unit(p.decay, d.decay);
    s.tone = unit(p.tone, d.tone);
    s.structure = unit(p.structure, d.structure);
    s.position = unit(p.position, d.position);
    s.width = unit(p.width, d.width);
    s.mix = unit(p.mix, d.mix);
    return s;
}

// Constant-power gains for pan -1 (left) .. 1 (right), unity at the centre.
void panGains(double pan, double& left, double& right) noexcept
{
    const double angle = (pan + 1.0) * 0.25 * kPi;
    left = std::numbers::sqrt2 * std::cos(angle);
    right = std::numbers::sqrt2 * std::sin(angle);
}

bool differ(float a, float b) noexcept
{
    return std::abs(a - b) > kModeTolerance;
}

} // namespace

float Spring::decayTime(float decay) noexcept
{
    return kShortestDecay * std::pow(kDecaySpan, decay);
}

float Spring::partialRatio(int model, int k, float structure) noexcept
{
    const int m = std::clamp(model, (int)kFirstModal, kNumModels - 1) - kFirstModal;
    return std::pow(kRatios[m][std::clamp(k, 0, kPartials - 1)], 1.0f + kStretch * (structure - 0.5f));
}

int Spring::waveguideLength(double rate) noexcept
{
    const double needed = rate / 12.0 + 16.0;
    int size = 1;
    while ((double)size < needed)
        size <<= 1;
    return size;
}

void Spring::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    length = waveguideLength(newSampleRate);
    mask = length - 1;
    lines.assign((size_t)(4 * length), 0.0f);
    linesDirty = false;
    modesValid = false;
    waveguide = Loop{};
    clearState();
    reset();
}

void Spring::clearState() noexcept
{
    state1.fill(0.0);
    state2.fill(0.0);
    // A modal-only note never touches the lines; clearing 4 × 8k floats per note is worth skipping.
    if (linesDirty) std::fill(lines.begin(), lines.end(), 0.0f);
    linesDirty = false;
    writeIndex = 0;
    lowPassL = lowPassR = 0.0f;
    allPassInL = allPassOutL = allPassInR = allPassOutR = 0.0f;
    resetDelays();
}

void Spring::resetDelays() noexcept
{
    for (auto* ramp : {&delayL, &delayR, &combDelay})
        ramp->reset();
}

void Spring::process(const Params& raw, float* left, float* right, int n) noexcept
{
    if (n <= 0 || length == 0) return;
    const Params p = sanitised(raw);
    if (resetPending)
    {
        clearState();
        resetPending = false;
    }
    // The modal bodies divide by n, the waveguides share one reciprocal with their delays.
    const bool modal = p.model >= kFirstModal;
    if (modal)
        mix.aim(p.mix, n);
    else
        mix.aimPerSample(p.mix, 1.0f / (float)n);
    if (p.mix < kSilentMix && mix.current() < kSilentMix)
    {
        mix.land();
        return;
    }

    if (modal)
        processModal(p, left, right, n);
    else
        processWaveguide(p, left, right, n);
    mix.land();
}

void Spring::updateModes(const Params& p) noexcept
{
    const Params& c = shapeFor;
    const bool shapeHolds = modesValid && c.model == p.model && !differ(p.decay, c.decay) &&
                            !differ(p.tone, c.tone) && !differ(p.structure, c.structure) &&
                            !differ(p.position, c.position) && !differ(p.width, c.width);
    if (!shapeHolds)
        updateShape(p);
    else if (std::abs(p.frequency - tunedFor) <= kModeTolerance * tunedFor)
        return;
    tunedFor = p.frequency;
    modesValid = true;

    for (size_t k = 0; k < kPartials; ++k)
    {
        const double hz = p.frequency * ratio[k];
        if (hz < kLowestPartial || hz >= kHighestPartialRatio * sampleRate)
        {
            // Out of range: silent, and its old ringing is dropped rather than left to alias.
            feedback1[k] = feedback2[k] = inputGain[k] = 0.0;
            state1[k] = state2[k] = 0.0;
            continue;
        }
        const double omega = 2.0 * kPi * hz / sampleRate;
        // sin ω keeps low partials from towering over the rest.
        inputGain[k] = shapeGain[k] * std::sin(omega);
        feedback1[k] = 2.0 * radius[k] * std::cos(omega);
        feedback2[k] = radius[k] * radius[k];
    }
}

void Spring::updateShape(const Params& p) noexcept
{
    shapeFor = p;
    // Powers of the ratio go through its logarithm.
    const int m = p.model - kFirstModal;
    const double stretch = 1.0 + kStretch * (p.structure - 0.5);
    const double decay = (double)decayTime(p.decay) * kDecayWeight[m];
    const double dull = 1.0 - p.tone;
    // Odd partials to one side, even ones to the other.
    panGains(kPartialPan * p.width, oddL, oddR);
    panGains(-kPartialPan * p.width, evenL, evenR);
    for (size_t k = 0; k < kPartials; ++k)
    {
        const double logRatio = stretch * kLogRatios[(size_t)m][k];
        ratio[k] = std::exp(logRatio);
        const double ring = std::max(std::exp(-kHighDecayTilt * dull * logRatio) * decay, kShortestRing);
        radius[k] = std::exp(-kLn1000 / (sampleRate * ring));
        const double strike =
            kStrikeFloor + (1.0 - kStrikeFloor) * std::abs(std::sin(p.position * (double)(k + 1) * kPi));
        // √(1 − R) keeps long partials from towering over the rest.
        shapeGain[k] =
            kStrikeGain * strike * std::exp(-kHighLevelTilt * dull * logRatio) * std::sqrt(1.0 - radius[k]);
    }
}

void Spring::processModal(const Params& p, float* left, float* right, int n) noexcept
{
    updateModes(p);
    // The waveguides' delays are stale once they have paused.
    resetDelays();

    // The partials side by side in vectors. Lane j of each vector holds
    // partials of j's parity only, so the lanes' sums are the even and odd
    // partials' apart and each side's pan applies once to them.
    using Partials = xsimd::batch<double, xsimd::sse2>;
    static_assert(Partials::size == 2 && kPartials % 2 == 0);
    constexpr size_t kVectors = kPartials / Partials::size;
    const auto load = [](const std::array<double, kPartials>& a, size_t v)
    { return Partials::load_unaligned(&a[v * Partials::size]); };
    Partials y1[kVectors], y2[kVectors], f1[kVectors], f2[kVectors], g[kVectors];
    for (size_t v = 0; v < kVectors; ++v)
    {
        y1[v] = load(state1, v);
        y2[v] = load(state2, v);
        f1[v] = load(feedback1, v);
        f2[v] = load(feedback2, v);
        g[v] = load(inputGain, v);
    }
    // The partials' recurrence runs first over a stretch; the wet signal's
    // limiter (a square root and a division) and the mix then run four
    // samples at a time, off the recurrence's chain.
    using Four = xsimd::batch<float, xsimd::sse2>;
    constexpr int kFour = (int)Four::size;
    constexpr int kStretch = 32;
    alignas(16) static constexpr float kIota[kFour] = {0.0f, 1.0f, 2.0f, 3.0f};
    const float m0 = mix.current(), mixInc = mix.increment();
    for (int from = 0; from < n; from += kStretch)
    {
        const int count = std::min(kStretch, n - from);
        float* const l = left + from;
        float* const r = right + from;
        alignas(16) float wetL[kStretch], wetR[kStretch];
        for (int i = 0; i < count; ++i)
        {
            const Partials x(0.5 * ((double)l[i] + (double)r[i]));
            // A partial's sample waits on its last one through a multiply
            // and an add alone: the input's share and the older state's are
            // summed beside that chain.
            Partials y[kVectors];
#pragma GCC unroll 4
            for (size_t v = 0; v < kVectors; ++v)
            {
                y[v] = f1[v] * y1[v] + (g[v] * x - f2[v] * y2[v]);
                y2[v] = y1[v];
                y1[v] = y[v];
            }
            static_assert(kVectors == 4);
            alignas(16) double byParity[2];
            ((y[0] + y[1]) + (y[2] + y[3])).store_aligned(byParity);
            wetL[i] = (float)(evenL * byParity[0] + oddL * byParity[1]);
            wetR[i] = (float)(evenR * byParity[0] + oddR * byParity[1]);
        }
        int i = 0;
        for (; i + kFour <= count; i += kFour)
        {
            const Four m =
                Four(m0) + Four(mixInc) * (Four::load_aligned(kIota) + Four((float)(from + i + 1)));
            const Four dryL = Four::load_unaligned(l + i), dryR = Four::load_unaligned(r + i);
            (dryL + (softLimit(Four::load_aligned(wetL + i)) - dryL) * m).store_unaligned(l + i);
            (dryR + (softLimit(Four::load_aligned(wetR + i)) - dryR) * m).store_unaligned(r + i);
        }
        for (; i < count; ++i)
        {
            const float m = m0 + mixInc * (float)(from + i + 1);
            l[i] += (softLimit(wetL[i]) - l[i]) * m;
            r[i] += (softLimit(wetR[i]) - r[i]) * m;
        }
    }
    for (size_t v = 0; v < kVectors; ++v)
    {
        y1[v].store_unaligned(&state1[v * Partials::size]);
        y2[v].store_unaligned(&state2[v * Partials::size]);
    }
}

Spring::Loop Spring::Loop::of(const Params& p, float rate, int length) noexcept
{
    Loop lp{true, p.model == kPipe, p.frequency, p.decay, p.tone, p.structure, p.position, p.width};
    const float hz = std::clamp(p.frequency, kLowestString, kHighestStringRatio * rate);
    // A pipe reflects inverted: half the loop gives the full period, odd harmonics only.
    const float period = lp.pipe ? rate / (2.0f * hz) : rate / hz;
    lp.loss = (lp.pipe ? -1.0f : 1.0f) * std::pow(10.0f, -3.0f * period / (decayTime(p.decay) * rate));
    lp.damping = kLoopDampingMax * std::pow(1.0f - p.tone, 1.5f);
    lp.dispersion = std::clamp(kDispersion * (p.structure - 0.5f), -kDispersionMax, kDispersionMax);

    // The filters in the loop delay it too. Taking their phase delay at the
    // fundamental, rather than at DC, keeps high notes in tune when the tone
    // is dull or the dispersion strong.
    const float omega = 2.0f * std::numbers::pi_v<float> * hz / rate;
    const float filterDelay = lowPassPhaseDelay(lp.damping, omega) + allPassPhaseDelay(lp.dispersion, omega);
    const float detune = 1.0f + kDetune * p.width;
    const float longest = (float)(length - kInterpolationMargin);
    lp.targetL = std::clamp(period * detune - filterDelay, kShortestLoop, longest);
    lp.targetR = std::clamp(period / detune - filterDelay, kShortestLoop, longest);
    lp.targetComb = std::clamp(0.5f * p.position * period, kShortestComb, longest);
    return lp;
}

void Spring::processWaveguide(const Params& p, float* left, float* right, int n) noexcept
{
    const bool pipe = p.model == kPipe;
    Loop& lp = waveguide;
    if (!(lp.valid && lp.pipe == pipe && lp.frequency == p.frequency && lp.decay == p.decay &&
          lp.tone == p.tone && lp.structure == p.structure && lp.position == p.position &&
          lp.width == p.width))
        lp = Loop::of(p, (float)sampleRate, length);
    const float loss = lp.loss, damping = lp.damping, dispersion = lp.dispersion;
    const float targetL = lp.targetL, targetR = lp.targetR, targetComb = lp.targetComb;
    const float invN = 1.0f / (float)n;
    delayL.aimPerSample(targetL, invN);
    delayR.aimPerSample(targetR, invN);
    combDelay.aimPerSample(targetComb, invN);
    const float delayLInc = delayL.increment(), delayRInc = delayR.increment(),
                combInc = combDelay.increment();
    const float mixInc = mix.increment();

    float* loopL = lines.data();
    float* loopR = loopL + length;
    float* inL = loopR + length;
    float* inR = inL + length;
    linesDirty = true;

    int w = writeIndex;
    float dL = delayL.current(), dR = delayR.current(), dC = combDelay.current(), m = mix.current();
    float lpL = lowPassL, lpR = lowPassR;
    float apInL = allPassInL, apOutL = allPassOutL, apInR = allPassInR, apOutR = allPassOutR;
    const float pass = 1.0f - damping;
    for (int i = 0; i < n; ++i)
    {
        dL += delayLInc;
        dR += delayRInc;
        dC += combInc;
        m += mixInc;
        const float dryL = left[i], dryR = right[i];

        // Pick-up comb: the input minus itself a position-dependent time ago,
        // which notches the harmonics a pluck at that point would not excite.
        inL[w] = dryL;
        inR[w] = dryR;
        const float exciteL = kExcitationGain * (dryL - readCubic(inL, mask, w, dC));
        const float exciteR = kExcitationGain * (dryR - readCubic(inR, mask, w, dC));

        lpL = pass * loss * readCubic(loopL, mask, w, dL) + damping * lpL;
        lpR = pass * loss * readCubic(loopR, mask, w, dR) + damping * lpR;
        const float apL = dispersion * (lpL - apOutL) + apInL;
        const float apR = dispersion * (lpR - apOutR) + apInR;
        apInL = lpL;
        apOutL = apL;
        apInR = lpR;
        apOutR = apR;

        const float yL = softLimit(exciteL + apL);
        const float yR = softLimit(exciteR + apR);
        loopL[w] = yL;
        loopR[w] = yR;
        left[i] = dryL + (yL - dryL) * m;
        right[i] = dryR + (yR - dryR) * m;
        w = (w + 1) & mask;
    }

    writeIndex = w;
    delayL.land();
    delayR.land();
    combDelay.land();
    lowPassL = lpL;
    lowPassR = lpR;
    allPassInL = apInL;
    allPassOutL = apOutL;
    allPassInR = apInR;
    allPassOutR = apOutR;
}

} // namespace pl::dsp
