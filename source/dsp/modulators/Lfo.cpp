/*
 * Steps a phase through one cycle per turn, turns it into the chosen shape's value, smooths that
 * and scales it by a fade-in. The caller derives the phase step from rateHz(), calls startNote()
 * or restart() when a note begins and tick() at each control step. The random shapes take fresh
 * values at each wrap, drawn from the generator the caller passes in.
 */
#include "dsp/modulators/Lfo.h"

#include "dsp/core/SineOfTurns.h"
#include "params/Choices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
// Smoothing time constant is 0.25·smooth² + 0.5 ms: fine control at the low
// end, a quarter second at full smoothing.
constexpr float kSmoothSquare = 0.25f;
constexpr float kSmoothFloor = 0.0005f;
} // namespace

float Lfo::rateHz(bool sync, float division, float freeRateHz, double bpm) noexcept
{
    if (!sync) return freeRateHz;
    // Four beats at 120 bpm: 2 beats a second / 4 = 0.5 Hz.
    return (float)((bpm / 60.0) / choice::divisionBeats(division));
}

void Lfo::reset() noexcept
{
    phase = 0.0;
    sh = prevRandom = nextRandom = 0.0f;
    smoothed = 0.0f;
    elapsed = 0.0f;
    output = 0.0f;
}

void Lfo::restart(float startPhase, Rng& rng) noexcept
{
    phase = std::clamp(startPhase, 0.0f, 1.0f);
    if (phase >= 1.0) phase = 0.0;
    prevRandom = rng.bipolar();
    sh = rng.bipolar();
    nextRandom = rng.bipolar();
    // The shape isn't known here, so the smoother starts on the sine; other shapes glide from
    // there unless smooth is 0.
    smoothed = sineOfTurns((float)phase);
    elapsed = 0.0f;
}

void Lfo::startNote(int mode, float notePhase, bool firstNoteOfSlot, Rng& rng) noexcept
{
    if (mode == kNote)
        restart(notePhase, rng);
    else if (mode == kFree && firstNoteOfSlot)
        restart(rng.uniform(), rng);
}

float Lfo::tick(float inc, int shape, float smooth, float dt, float delay, Rng& rng) noexcept
{
    double p = phase + (double)inc;
    if (p >= 1.0)
    {
        p -= std::floor(p);
        // The old goal becomes the new start, so the wander has no jump at the wrap.
        prevRandom = nextRandom;
        nextRandom = rng.bipolar();
        sh = rng.bipolar();
    }
    phase = p;

    const float ph = (float)p;
    float w;
    switch (shape)
    {
        case kTriangle:
            w = ph < 0.5f ? 4.0f * ph - 1.0f : 3.0f - 4.0f * ph;
            break;
        case kSawUp:
            w = 2.0f * ph - 1.0f;
            break;
        case kSawDown:
            w = 1.0f - 2.0f * ph;
            break;
        case kSquare:
            w = ph < 0.5f ? 1.0f : -1.0f;
            break;
        case kSampleHold:
            w = sh;
            break;
        case kWander:
            w = prevRandom + (nextRandom - prevRandom) * (0.5f - 0.5f * std::cos(kPi * ph));
            break;
        case kSine:
        default:
            w = sineOfTurns(ph);
            break;
    }

    // The smoothing's coefficient stands still while its time and the step do.
    if (!(smooth == smoothing.smooth && dt == smoothing.dt))
        smoothing = {
            smooth, dt,
            smooth <= 0.0f ? 1.0f : 1.0f - std::exp(-dt / (kSmoothSquare * smooth * smooth + kSmoothFloor))};
    // With smooth 0 the coefficient is 1 and w passes straight through; at 0.5 the time constant
    // is 0.063 s.
    smoothed += (w - smoothed) * smoothing.coefficient;

    elapsed += dt;
    float fade = 1.0f;
    if (delay > 0.0f)
    {
        // Squared below, the fade stands at 0.25 halfway through the delay.
        fade = std::clamp(elapsed / delay, 0.0f, 1.0f);
        fade *= fade;
    }
    output = smoothed * fade;
    return output;
}

} // namespace pl::dsp
