// The oscillator's eight-lane form once more, compiled for AVX-512 (and
// without fused multiply-adds, which would round differently from the plain
// form): the same lanes, with near reads from a window of 32 floats instead
// of 16, so that fewer of them gather. Only called where the processor has
// AVX-512 F and VL. This file includes nothing but the kernel and xsimd, so
// that no code compiled here for AVX-512 can stand in for a shared function
// elsewhere.

#include "dsp/oscillators/UnisonKernel.h"

namespace pl::dsp::unison
{

void renderEightLanesWide(Render& render) noexcept
{
    renderAnyMode<xsimd::batch<float, xsimd::avx2>>(render);
}

} // namespace pl::dsp::unison
