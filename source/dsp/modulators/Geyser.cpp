#include "dsp/modulators/Geyser.h"

#include "params/Choices.h"

#include <algorithm>
#include <cmath>

namespace pl::dsp
{

namespace
{
constexpr float kMinInterval = 0.05f;
constexpr float kMinDuration = 0.02f;
constexpr float kMinIrregularFactor = 0.15f;
constexpr float kMinRequestedDrain = 0.2f;
constexpr float kOutputFadeRate = 30.0f; // after an eruption the output dies away in about 33 ms
// Float control-step lengths sum to an interval with a relative error near
// 1e-7; pressure this close to full counts as full.
constexpr double kFullPressure = 1.0 - 1.0e-6;
constexpr float kIntervalChange = 0.000001f;
constexpr float kVoiceSpread = 0.32f; // per-voice geysers drift apart even without irregularity
constexpr float kVoiceStartPressure = 0.9f;
} // namespace

Geyser::Settings Geyser::Settings::fromSnapshot(const Snapshot& s, double bpm) noexcept
{
    Settings settings;
    settings.mode = std::clamp((int)std::lround(s[pid::gy_trig]), (int)kAuto, (int)kManual);
    settings.interval = s[pid::gy_sync] >= 0.5f ? (float)(choice::divisionBeats(s[pid::gy_div]) * 60.0 / bpm)
                                                : s[pid::gy_interval];
    settings.irregularity = s[pid::gy_irreg];
    settings.burst = s[pid::gy_burst];
    settings.shape = s[pid::gy_shape];
    settings.turbulence = s[pid::gy_turb];
    return settings;
}

void Geyser::reset() noexcept
{
    erupting = false;
    pressure = 0.0;
    output = 0.0f;
    elapsed = 0.0f;
    duration = 1.0f;
    height = 1.0f;
    drain = 1.0f;
    irregularFactor = 1.0f;
    lastIntervalSetting = kDefaultInterval;
    interval = kDefaultInterval;
    turbulenceSmoothed = turbulenceTarget = turbulencePhase = 0.0f;
}

void Geyser::startVoice(const Settings& settings, bool geyserOn, Rng& rng) noexcept
{
    reset();
    if (settings.mode == kAutoVoice) pressure = kVoiceStartPressure * rng.uniform();
    irregularFactor = std::max(1.0f + kVoiceSpread * rng.bipolar(), kMinIrregularFactor);
    lastIntervalSetting = kDefaultInterval;
    interval = kDefaultInterval * irregularFactor;
    turbulenceTarget = rng.bipolar();
    if (settings.mode == kNote && geyserOn) erupt(settings, rng);
}

void Geyser::erupt(const Settings& settings, Rng& rng) noexcept
{
    beginEruption(settings, std::max((float)pressure, kMinRequestedDrain), rng);
}

void Geyser::beginEruption(const Settings& s, float drainFrom, Rng& rng) noexcept
{
    erupting = true;
    elapsed = 0.0f;
    duration = s.burst * (1.0f + 0.5f * s.irregularity * rng.bipolar());
    height = 1.0f + 0.35f * s.irregularity * rng.bipolar();
    drain = drainFrom;
}

void Geyser::tick(float dt, const Settings& settings, float rateMul, Rng& rng) noexcept
{
    if (erupting)
        flow(dt, settings, rng);
    else
        build(dt, settings, rateMul, rng);
}

void Geyser::build(float dt, const Settings& s, float rateMul, Rng& rng) noexcept
{
    // A new interval setting applies from this step on, keeping this
    // geyser's own irregular factor.
    if (std::abs(s.interval - lastIntervalSetting) > kIntervalChange)
    {
        lastIntervalSetting = s.interval;
        interval = s.interval * irregularFactor;
    }
    pressure += (double)dt * (double)rateMul / (double)std::max(interval, kMinInterval);
    output *= 1.0f - std::min(kOutputFadeRate * dt, 1.0f);
    if (pressure >= kFullPressure)
    {
        // In "NOTE" and "MANUAL" mode a full geyser waits for a request.
        pressure = 1.0;
        if (s.mode == kAuto || s.mode == kAutoVoice) beginEruption(s, 1.0f, rng);
    }
}

void Geyser::flow(float dt, const Settings& s, Rng& rng) noexcept
{
    elapsed += dt;
    const float d = elapsed / std::max(duration, kMinDuration);
    if (d >= 1.0f)
    {
        erupting = false;
        irregularFactor = std::max(1.0f + 0.8f * s.irregularity * rng.bipolar(), kMinIrregularFactor);
        lastIntervalSetting = s.interval;
        interval = s.interval * irregularFactor;
        pressure = 0.0;
        output = 0.0f;
        return;
    }

    // Rise quickly to the peak at fraction f of the burst, then fall away;
    // a higher shape moves the peak later and softens the tail.
    const float f = 0.02f + 0.45f * s.shape;
    const float rise = std::pow(std::min(d / f, 1.0f), 0.6f);
    const float fall = d < f ? 1.0f : std::pow((1.0f - d) / (1.0f - f), 1.5f - s.shape);

    // Turbulence: a smoothed random walk whose pace rises with the amount.
    const float rate = 8.0f + 22.0f * s.turbulence;
    turbulencePhase += dt * rate;
    if (turbulencePhase >= 1.0f)
    {
        turbulencePhase -= std::floor(turbulencePhase);
        turbulenceTarget = rng.bipolar();
    }
    turbulenceSmoothed += (turbulenceTarget - turbulenceSmoothed) * std::min(3.0f * dt * rate, 1.0f);

    pressure = (double)((1.0f - d) * drain);
    const float wobble =
        1.0f - 0.65f * s.turbulence + 0.65f * s.turbulence * (0.5f + 0.5f * turbulenceSmoothed);
    output = std::clamp(rise * fall * height * wobble, 0.0f, kMaxOutput);
}

} // namespace pl::dsp
