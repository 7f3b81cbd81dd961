/*
 * Runs one of four modulation effects over a stereo block in place. process() asks the fade
 * whether to work at all, clears the old sound when the type changes, then hands the block to that
 * type's loop. The loops share the LFO phase, the last wet output and the fade; each works on
 * local copies of the first two and stores them at the end, so the sound carries on across blocks.
 * prepare() must run first, since it sizes the delay lines.
 */
#include "dsp/effects/ChorusFx.h"

#include "dsp/core/SoftLimit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{
namespace
{

constexpr float kTwoPiF = 2.0f * std::numbers::pi_v<float>;
// Must stay above the longest sweep: 12.95 ms for the ensemble, 11.5 ms for the chorus, 5.35 ms
// for the flanger. Only the chorus clamps its reads to the line.
constexpr double kLongestDelaySeconds = 0.05;
constexpr int kReadMargin = 4;

constexpr float kChorusCentreMs = 7.0f, kChorusSwingMs = 4.5f;
constexpr float kChorusFeedback = 0.6f;
constexpr float kEnsembleCentreMs = 9.0f, kEnsembleSwingMs = 3.5f, kEnsembleVibratoMs = 0.45f;
constexpr double kEnsembleVibratoRatio = 6.3;
constexpr float kEnsembleGain = 0.45f;
constexpr float kFlangerMinMs = 0.35f, kFlangerSweepMs = 5.0f;
constexpr float kPhaserLowestHz = 180.0f, kPhaserOctaves = 4.2f;
constexpr double kPhaserHighestRatio = 0.45; // of the sample rate
constexpr float kSweepWetGain = 1.2f;        // flanger and phaser: the notches cost level

// Sines of the three ENSEMBLE taps at a third of a cycle apart, from the sine
// and cosine of the first.
constexpr float kSinThird = 0.8660254f, kCosThird = -0.5f;

// Brings a phase back to 0..1 even after a step of several cycles, as the rate has no upper limit:
// 2.25 becomes 0.25. Staying small also keeps the later cast to float precise.
double wrap(double phase) noexcept
{
    return phase - std::floor(phase);
}

} // namespace

void ChorusFx::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    samplesPerMs = (float)(sampleRate / 1000.0);
    const int length = (int)std::ceil(kLongestDelaySeconds * sampleRate) + kReadMargin;
    lineL.prepare(length);
    lineR.prepare(length);
    // Makes reset() clear the state even if nothing has played since the last clear.
    dirty = true;
    reset();
}

void ChorusFx::reset() noexcept
{
    fade.reset();
    running = false;
    // No type is current, so the next block adopts its own without clearing a second time.
    type = -1;
    phase = phase2 = 0.0;
    if (dirty) clearState();
}

// Leaves the LFO phases alone, so a type change carries on from the same point of the sweep.
void ChorusFx::clearState() noexcept
{
    lineL.clear();
    lineR.clear();
    lastL = lastR = 0.0f;
    stageL.fill(0.0f);
    stageR.fill(0.0f);
    dirty = false;
}

void ChorusFx::process(const Params& p, float* left, float* right, int n) noexcept
{
    const float mix = std::clamp(p.mix, 0.0f, 1.0f);
    // A mix below kSilent counts as switched off.
    const auto block = fade.begin(p.on && mix >= FadeMix::kSilent, mix);
    running = block == FadeMix::Block::run;
    if (block == FadeMix::Block::clear) reset();
    // The buffers are left untouched here, so the dry signal passes through as it came.
    if (!running) return;

    const int newType = std::clamp(p.type, 0, kNumTypes - 1);
    if (newType != type)
    {
        // The lines hold the last type's sound at its own delays.
        if (type >= 0) clearState();
        type = newType;
    }
    dirty = true;
    switch (type)
    {
        case kChorus:
            chorus(p, left, right, n);
            break;
        case kEnsemble:
            ensemble(p, left, right, n);
            break;
        case kFlanger:
            flanger(p, left, right, n);
            break;
        default:
            phaser(p, left, right, n);
            break;
    }
}

void ChorusFx::chorus(const Params& p, float* left, float* right, int n) noexcept
{
    const double inc = std::max(p.rate, 0.0f) / sampleRate;
    const float offset = 0.25f * std::clamp(p.width, 0.0f, 1.0f);
    const float centre = kChorusCentreMs * samplesPerMs;
    const float swing = kChorusSwingMs * std::clamp(p.depth, 0.0f, 1.0f) * samplesPerMs;
    // At most 0.54 in either direction, and the two taps are averaged, so repeats die away.
    const float fb = kChorusFeedback * std::clamp(p.feedback, -0.9f, 0.9f);
    const float longest = lineL.longestRead();
    double ph = phase;
    float yL = lastL, yR = lastR;
    for (int i = 0; i < n; ++i)
    {
        // The second tap is half a cycle on: the same sine, negated.
        const float sL = std::sin(kTwoPiF * (float)ph);
        const float sR = std::sin(kTwoPiF * ((float)ph + offset));
        // The push comes before the read, so what is fed back is the previous sample's output.
        lineL.push(left[i] + softLimit(fb * yL));
        lineR.push(right[i] + softLimit(fb * yR));
        // At 48 kHz and half depth the centre is 336 samples and the swing 108, so the taps move
        // in opposition between 228 and 444.
        yL = 0.5f * (lineL.read(std::min(centre + swing * sL, longest)) +
                     lineL.read(std::min(centre - swing * sL, longest)));
        yR = 0.5f * (lineR.read(std::min(centre + swing * sR, longest)) +
                     lineR.read(std::min(centre - swing * sR, longest)));
        // Taken once a sample and shared by both channels, to keep their gains equal.
        const float m = fade.next();
        const float dry = FadeMix::dryGain(m), wet = FadeMix::wetGain(m);
        left[i] = left[i] * dry + yL * wet;
        right[i] = right[i] * dry + yR * wet;
        ph = wrap(ph + inc);
    }
    phase = ph;
    lastL = yL;
    lastR = yR;
}

void ChorusFx::ensemble(const Params& p, float* left, float* right, int n) noexcept
{
    const double inc = std::max(p.rate, 0.0f) / sampleRate;
    // The fixed sixth of a cycle sets the right channel's taps midway between the left's, so the
    // channels differ even at zero width.
    const float rightLead = 0.25f * std::clamp(p.width, 0.0f, 1.0f) + 1.0f / 6.0f;
    const float d = std::clamp(p.depth, 0.0f, 1.0f);
    const float centre = kEnsembleCentreMs * samplesPerMs;
    const float swing = kEnsembleSwingMs * d * samplesPerMs;
    const float vibrato = kEnsembleVibratoMs * d * samplesPerMs;
    double ph = phase, ph2 = phase2;
    float yL = lastL, yR = lastR;
    for (int i = 0; i < n; ++i)
    {
        const float aL = kTwoPiF * (float)ph;
        const float aR = kTwoPiF * ((float)ph + rightLead);
        const float aV = kTwoPiF * (float)ph2;
        // One sine and cosine per channel is enough: the other taps' angles follow by rotation.
        const float slow[2][2] = {{std::sin(aL), std::cos(aL)}, {std::sin(aR), std::cos(aR)}};
        const float sV = std::sin(aV), cV = std::cos(aV);
        lineL.push(left[i]);
        lineR.push(right[i]);
        float sum[2] = {0.0f, 0.0f};
        // Taps k = 0, 1, 2 sit k thirds of a cycle on, in both the slow sweep and the vibrato.
        float rot = 0.0f, rotCos = 1.0f;
        for (int k = 0; k < 3; ++k)
        {
            // sin(a + b) = sin a cos b + cos a sin b, where rot and rotCos are the sine and cosine
            // of the tap's offset b.
            const float vib = sV * rotCos + cV * rot;
            for (int ch = 0; ch < 2; ++ch)
            {
                const float s = slow[ch][0] * rotCos + slow[ch][1] * rot;
                const float delay = centre + swing * s + vibrato * vib;
                sum[ch] += (ch == 0 ? lineL : lineR).read(delay);
            }
            // Turns the offset by a third of a cycle: (0, 1), then (0.866, -0.5), then (-0.866,
            // -0.5). The new sine waits in nextRot because the cosine still needs the old one.
            const float nextRot = rot * kCosThird + rotCos * kSinThird;
            rotCos = rotCos * kCosThird - rot * kSinThird;
            rot = nextRot;
        }
        yL = kEnsembleGain * sum[0];
        yR = kEnsembleGain * sum[1];
        const float m = fade.next();
        const float dry = FadeMix::dryGain(m), wet = FadeMix::wetGain(m);
        left[i] = left[i] * dry + yL * wet;
        right[i] = right[i] * dry + yR * wet;
        ph = wrap(ph + inc);
        ph2 = wrap(ph2 + kEnsembleVibratoRatio * inc);
    }
    phase = ph;
    phase2 = ph2;
    lastL = yL;
    lastR = yR;
}

void ChorusFx::flanger(const Params& p, float* left, float* right, int n) noexcept
{
    const double inc = std::max(p.rate, 0.0f) / sampleRate;
    const float offset = 0.25f * std::clamp(p.width, 0.0f, 1.0f);
    // Never less than one sample, however low the sample rate.
    const float shortest = std::max(kFlangerMinMs * samplesPerMs, 1.0f);
    const float sweep = 0.5f * kFlangerSweepMs * std::clamp(p.depth, 0.0f, 1.0f) * samplesPerMs;
    const float fb = std::clamp(p.feedback, -0.9f, 0.9f);
    double ph = phase;
    float tapL = lastL, tapR = lastR;
    for (int i = 0; i < n; ++i)
    {
        const float sL = std::sin(kTwoPiF * (float)ph);
        const float sR = std::sin(kTwoPiF * ((float)ph + offset));
        lineL.push(left[i] + softLimit(fb * tapL));
        lineR.push(right[i] + softLimit(fb * tapR));
        // The sine is raised to 0..2, so at full depth the delay runs from 0.35 to 5.35 ms.
        tapL = lineL.read(shortest + sweep * (1.0f + sL));
        tapR = lineR.read(shortest + sweep * (1.0f + sR));
        const float m = fade.next();
        const float dry = 1.0f - m, wet = kSweepWetGain * m;
        // The wet signal is itself half input, and their sum makes the notches. At a mix of 0.5
        // the input ends up at 0.5 + 0.3 and the tap at 0.3.
        left[i] = left[i] * dry + 0.5f * (left[i] + tapL) * wet;
        right[i] = right[i] * dry + 0.5f * (right[i] + tapR) * wet;
        ph = wrap(ph + inc);
    }
    phase = ph;
    lastL = tapL;
    lastR = tapR;
}

void ChorusFx::phaser(const Params& p, float* left, float* right, int n) noexcept
{
    const double inc = std::max(p.rate, 0.0f) / sampleRate;
    const float offset = 0.25f * std::clamp(p.width, 0.0f, 1.0f);
    const float octaves = kPhaserOctaves * std::clamp(p.depth, 0.0f, 1.0f);
    const float highest = (float)(kPhaserHighestRatio * sampleRate);
    const float piOverRate = (float)(std::numbers::pi / sampleRate);
    const float fb = std::clamp(p.feedback, -0.9f, 0.9f);
    auto coefficient = [&](float lfo)
    {
        // The LFO sweeps evenly in octaves upwards from 180 Hz: to about 3.3 kHz at full depth,
        // while zero depth holds it at 180 Hz. The cap keeps the tangent below its pole at half
        // the sample rate.
        const float hz = std::min(kPhaserLowestHz * std::exp2(octaves * (0.5f + 0.5f * lfo)), highest);
        const float g = std::tan(piOverRate * hz);
        // Stays between -1 and 1 for any positive g, which keeps the all-passes stable; 180 Hz at
        // 48 kHz gives about -0.977.
        return (g - 1.0f) / (g + 1.0f);
    };
    // First-order all-passes in series, each with one stored value. Each turns the phase by 90
    // degrees at the swept frequency, so six make 540 and oppose the input there, which cuts a
    // notch once the two are summed.
    auto chain = [](float x, float a, std::array<float, kPhaserStages>& z)
    {
        for (auto& state : z)
        {
            const float y = a * x + state;
            state = x - a * y;
            x = y;
        }
        return x;
    };
    double ph = phase;
    float outL = lastL, outR = lastR;
    for (int i = 0; i < n; ++i)
    {
        const float aL = coefficient(std::sin(kTwoPiF * (float)ph));
        const float aR = coefficient(std::sin(kTwoPiF * ((float)ph + offset)));
        // The all-passes leave level unchanged, so the feedback limit of 0.9 alone keeps the loop
        // gain below one.
        outL = chain(left[i] + softLimit(fb * outL), aL, stageL);
        outR = chain(right[i] + softLimit(fb * outR), aR, stageR);
        const float m = fade.next();
        const float dry = 1.0f - m, wet = kSweepWetGain * m;
        left[i] = left[i] * dry + 0.5f * (left[i] + outL) * wet;
        right[i] = right[i] * dry + 0.5f * (right[i] + outR) * wet;
        ph = wrap(ph + inc);
    }
    phase = ph;
    lastL = outL;
    lastR = outR;
}

} // namespace pl::dsp
