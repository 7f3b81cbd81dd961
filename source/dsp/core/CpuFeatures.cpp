/*
 * Runs the AVX2 check once and serves the stored answer.
 */
#include "dsp/core/CpuFeatures.h"

namespace pl::dsp
{

namespace
{
// Reads false to any static initialiser that runs before this one.
const bool hasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
} // namespace

bool cpuHasAvx2() noexcept
{
    return hasAvx2;
}

} // namespace pl::dsp
