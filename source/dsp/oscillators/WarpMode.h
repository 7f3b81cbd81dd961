#pragma once

namespace pl::dsp
{

// How an oscillator bends the phase it reads its table at.
enum class WarpMode : int
{
    Off = 0,
    Bend = 1,
    Pwm = 2,
    Mirror = 3,
    Sync = 4,
    Fm = 5,
    Ring = 6
};

} // namespace pl::dsp
