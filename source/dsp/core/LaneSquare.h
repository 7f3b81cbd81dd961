#pragma once

// Squares of lanes × lanes floats, rows into columns, for the loops that run
// one channel a vector lane: each channel's run of samples becomes a run of
// frames, one sample of every channel each, and back. Internal linkage, as
// in the kernels that include it: each instruction set's copy stays in its
// own file.

#include <xsimd/xsimd.hpp>

namespace pl::dsp
{
namespace
{

inline void transpose(xsimd::batch<float, xsimd::sse2> (&r)[4]) noexcept
{
    __m128 r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3];
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    r[0] = r0, r[1] = r1, r[2] = r2, r[3] = r3;
}

#ifdef __AVX2__
inline void transpose(xsimd::batch<float, xsimd::avx2> (&r)[8]) noexcept
{
    __m256 t[8], u[8];
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4)
    {
        u[i] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int i = 0; i < 4; ++i)
    {
        r[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
    }
}
#endif

} // namespace
} // namespace pl::dsp
