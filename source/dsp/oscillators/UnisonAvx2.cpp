// The oscillator's eight-lane form, compiled for AVX2 (and without fused
// multiply-adds, which would round differently from the plain form). Only
// called where the processor has AVX2. This file includes nothing but the
// kernel and xsimd, so that no code compiled here for AVX2 can stand in for
// a shared function elsewhere.

#include "dsp/oscillators/UnisonKernel.h"

namespace pl::dsp::unison
{

void renderEightLanes(Render& render) noexcept
{
    renderAnyMode<xsimd::batch<float, xsimd::avx2>>(render);
}

} // namespace pl::dsp::unison
