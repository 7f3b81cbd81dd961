#pragma once

// 4-point cubic (Catmull-Rom) interpolation between x0 and x1, a fraction f
// of the way from x0, with one neighbour either side. Written once for a
// float and for a vector of them (each lane the same operations in the same
// order), so that every delay read rounds alike however wide it runs.

namespace pl::dsp
{

template <typename V> inline V catmullRom(V newer, V x0, V x1, V older, V f) noexcept
{
    const V half(0.5f);
    const V c1 = half * (x1 - newer);
    const V c2 = newer - V(2.5f) * x0 + V(2.0f) * x1 - half * older;
    const V c3 = half * (older - newer) + V(1.5f) * (x0 - x1);
    return ((c3 * f + c2) * f + c1) * f + x0;
}

} // namespace pl::dsp
