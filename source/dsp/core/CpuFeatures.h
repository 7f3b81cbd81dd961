#pragma once

// What the processor the program runs on can do beyond what every x86-64
// has. The release build targets any x86-64; the few loops that gain from
// wider vectors carry a second copy for them and choose by this.

namespace pl::dsp
{

// Eight-float vectors (AVX2). Asked once when the program loads, so the
// audio thread's calls wait on nothing.
bool cpuHasAvx2() noexcept;
// Sixteen-float vectors and their instructions on eight (AVX-512 F and VL).
bool cpuHasAvx512() noexcept;

} // namespace pl::dsp
