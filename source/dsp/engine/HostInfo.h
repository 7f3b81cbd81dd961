#pragma once

// What the host tells the engine about time, once per block.

#include "dsp/core/Control.h"

#include <cmath>

namespace pl::dsp
{

struct HostInfo
{
    static constexpr double kDefaultBpm = kFallbackBpm;
    static constexpr double kMaxBpm = 999.0;
    static constexpr double kMaxPosition = 1.0e9; // quarter notes; far beyond any song

    double bpm = kDefaultBpm; // the engine uses 120 when this is not above 1
    double ppqPosition = 0.0; // host position in quarter notes
    bool isPlaying = false;

    double tempo() const noexcept { return usableTempo(bpm); }

    // The transport as the engine may trust it, whatever a host reported: a
    // tempo that is not a finite number above 1 BPM becomes 120 and a faster
    // one is held at 999; a position that is not finite starts from 0 and
    // one beyond a billion quarter notes is held there, where a double still
    // resolves a sample. Without this an infinite tempo or a NaN position
    // turned every beat-synced clock into NaN for the rest of the session.
    HostInfo sanitised() const noexcept
    {
        HostInfo safe = *this;
        safe.bpm = std::isfinite(bpm) && bpm > 1.0 ? std::fmin(bpm, kMaxBpm) : kDefaultBpm;
        safe.ppqPosition =
            std::isfinite(ppqPosition) ? std::fmax(-kMaxPosition, std::fmin(ppqPosition, kMaxPosition)) : 0.0;
        return safe;
    }
};

} // namespace pl::dsp
