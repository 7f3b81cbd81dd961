#pragma once

// What the host tells the engine about time, once per block.

namespace pl::dsp
{

struct HostInfo
{
    double bpm = 120.0;       // the engine uses 120 when this is not above 1
    double ppqPosition = 0.0; // host position in quarter notes
    bool isPlaying = false;

    double tempo() const noexcept { return bpm > 1.0 ? bpm : 120.0; }
};

} // namespace pl::dsp
