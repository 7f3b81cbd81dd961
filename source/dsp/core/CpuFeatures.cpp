/*
 * Caches two processor feature checks during static initialisation; a call made before that reads
 * false.
 */
#include "dsp/core/CpuFeatures.h"

namespace pl::dsp
{

namespace
{
const bool hasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
const bool hasAvx512 = []
{
    __builtin_cpu_init();
    // F alone lacks the eight-float forms, which VL adds.
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}();
} // namespace

bool cpuHasAvx2() noexcept
{
    return hasAvx2;
}

bool cpuHasAvx512() noexcept
{
    return hasAvx512;
}

} // namespace pl::dsp
