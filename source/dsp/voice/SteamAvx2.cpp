// Steam's eight-lane form, compiled for AVX2 (and without fused
// multiply-adds, which would round differently from the plain loop). Only
// called where the processor has AVX2 (Steam asks cpuHasAvx2 first). This
// file includes nothing but the kernel and its headers, so that no code
// compiled here for AVX2 can stand in for a shared function elsewhere.

#include "dsp/voice/SteamLanes.h"

namespace pl::dsp::steam
{

void runEightLanes(Group& group, int n) noexcept
{
    Lanes<xsimd::avx2>::run(group, n);
}

} // namespace pl::dsp::steam
