// The ladder's eight-lane form, compiled for AVX2 (and without fused
// multiply-adds, which would round differently from the plain form). Only
// called where the processor has AVX2 (the filter asks cpuHasAvx2 first).
// This file includes nothing but the kernel and xsimd, so that no code
// compiled here for AVX2 can stand in for a shared function elsewhere.

#include "dsp/filters/LadderKernel.h"

namespace pl::dsp::ladder
{

void runEightLanes(Group& group, float* const* channels, int used, int from, int length) noexcept
{
    runGroup<xsimd::batch<float, xsimd::avx2>>(group, channels, used, from, length);
}

} // namespace pl::dsp::ladder
