#pragma once

// Keeps the audio callback inside its time budget by capping polyphony rather
// than degrading the sound: above 75 % load the limit drops to the voices now
// sounding (never below 2); below 50 % it grows back by one voice for every
// 100 ms of audio, up to the engine's maximum.

#include <algorithm>

namespace pl
{

class VoiceGovernor
{
public:
    static constexpr int kMaxLimit = 32;
    static constexpr int kMinLimit = 2;
    static constexpr double kHighLoad = 0.75;
    static constexpr double kLowLoad = 0.5;
    static constexpr double kGrowEveryMs = 100.0;

    // One audio block: its smoothed load, the voices sounding, its length in
    // milliseconds and whether the host renders offline. Returns the new limit.
    int update(double load, int activeVoices, double blockMs, bool offline) noexcept
    {
        if (offline)
            limit = kMaxLimit;
        else if (load > kHighLoad)
            limit = std::max(kMinLimit, std::min(activeVoices, limit));
        else if (load < kLowLoad && limit < kMaxLimit)
        {
            ++counter;
            if (blockMs * counter > kGrowEveryMs)
            {
                ++limit;
                counter = 0;
            }
        }
        return limit;
    }

    int currentLimit() const noexcept { return limit; }

private:
    int limit = kMaxLimit;
    int counter = 0;
};

} // namespace pl
