#pragma once

// The LP 24 ladder's arithmetic, for one channel (V a float: the plain form)
// or for a vector of channels, one a lane. Every lane does exactly the plain
// form's operations, in the same order and without fused multiply-adds, so a
// channel sounds the same, bit for bit, however it is run (the plain
// smaller-and-larger are written as the vector instructions behave, so even
// a NaN saturates alike). The filter runs four lanes with the instructions
// every x86-64 has, and LadderAvx2.cpp compiles the same code for eight
// lanes where the processor has AVX2; every function defined here has
// internal linkage, so that each instruction set's copy stays in its own
// file (Group is plain data).

#include "dsp/core/LaneSquare.h"

#include <xsimd/xsimd.hpp>

namespace pl::dsp::ladder
{

constexpr int kMaxLanes = 8;
constexpr float kFeedback = 4.1f; // just past 4, where a four-pole ladder starts to sing

// A group of channels' settings and states in plain arrays, lane j of every
// row being channel j.
struct Group
{
    alignas(32) float settings[5][kMaxLanes]; // LadderSettings, row by row
    alignas(32) float startG[kMaxLanes];
    alignas(32) float stepG[kMaxLanes];
    alignas(32) float loop[6][kMaxLanes]; // LadderLoop: r1..r4, the last y0 and G
    bool ramping = false;                 // any lane's cutoff moves
};

// Filters samples from .. from + length − 1 of each channel in place (from
// also places them in the block, for the cutoff's ramp). Lane j is
// channels[j]; lanes from `used` on run on silence and are not written.
void runFourLanes(Group& group, float* const* channels, int used, int from,
                  int length) noexcept; // any x86-64
void runEightLanes(Group& group, float* const* channels, int used, int from, int length) noexcept; // AVX2

namespace
{

// The smaller and larger of two values, lane by lane for vectors. For
// numbers the same as std::min and std::max; like the vector instructions,
// they give the second value when the first is NaN.
inline float lower(float a, float b) noexcept
{
    return a < b ? a : b;
}
inline float upper(float a, float b) noexcept
{
    return a > b ? a : b;
}
template <class A>
inline xsimd::batch<float, A> lower(xsimd::batch<float, A> a, xsimd::batch<float, A> b) noexcept
{
    return xsimd::min(a, b);
}
template <class A>
inline xsimd::batch<float, A> upper(xsimd::batch<float, A> a, xsimd::batch<float, A> b) noexcept
{
    return xsimd::max(a, b);
}

// Odd polynomial saturator: unity slope at 0, reaching ±1 with zero slope at ±3.
// Clamping first gives exactly ±1 beyond ±3 without a branch in the loop.
template <typename V> inline V saturate(V u) noexcept
{
    u = lower(upper(u, V(-3.0f)), V(3.0f));
    const V u2 = u * u;
    return u * (u2 + V(27.0f)) / (V(9.0f) * u2 + V(27.0f));
}

// Four trapezoidal one-poles in a loop, solved without a unit delay; the
// saturator sits where the feedback meets the input, so resonance past
// self-oscillation stays bounded.
//
// Each stage is y_i = G·y_(i-1) + s_i/(1 + g), so every stage output is
// G^i·y0 plus a sum of the old states, and each new state is
// s_i' = 2·G^i·y0 + r_i with r_i known before y0. The loop carries the
// states in that form (y0 and r of the sample before, with its G), so the
// feedback into the next sample splits into a part that waits for y0 and
// a part that does not: only one multiply-add and the saturator lie on
// the sample-to-sample dependency chain, the rest overlaps with it.
template <typename V> struct LadderSettings
{
    V k, invDrive, outGain, inputGain, feedbackGain;

    // Per channel: resonance and drive, clamped to 0..1.
    static void of(float resonance, float drive, float* out) noexcept
    {
        const float k = kFeedback * resonance;
        const float compensation = 1.0f + 0.5f * k; // keeps the passband from thinning as resonance rises
        const float driveGain = 1.0f + 7.0f * drive * drive;
        out[0] = k;
        out[1] = 1.0f / driveGain;
        out[2] = 0.9f + 0.4f * resonance;
        out[3] = driveGain * compensation;
        out[4] = driveGain * k;
    }
};

template <typename V> struct LadderCoefficients
{
    V inv, G, solve;

    static LadderCoefficients at(V g, V k) noexcept
    {
        const V inv = V(1.0f) / (V(1.0f) + g);
        const V G = g * inv;
        const V G2 = G * G;
        return {inv, G, V(1.0f) / (V(1.0f) + k * G2 * G2)}; // the feedback loop solved without a unit delay
    }
};

template <typename V> struct LadderLoop
{
    V r1, r2, r3, r4;
    V y0p = V(0.0f), Gp = V(0.0f); // with no y0 before, r_i holds the states themselves

    V step(const LadderSettings<V>& c, const LadderCoefficients<V>& co, V x) noexcept
    {
        const V inv = co.inv, G = co.G, solve = co.solve;
        const V G2 = G * G, G3 = G2 * G, G4 = G2 * G2;
        const V H = Gp, H2 = H * H, H3 = H2 * H, H4 = H2 * H2;
        const V y = y0p;

        // The feedback sum S = Σ G^(4-i)·s_i/(1 + g), split around y.
        const V waiting = V(2.0f) * inv * ((G3 * H + G2 * H2) + (G * H3 + H4));
        const V ready = inv * ((G3 * r1 + G2 * r2) + (G * r3 + r4));
        const V u =
            (c.inputGain * x - c.feedbackGain * ready) * solve - (c.feedbackGain * solve * waiting) * y;

        // The states themselves, off the chain.
        const V t1 = V(2.0f) * H * y + r1, t2 = V(2.0f) * H2 * y + r2;
        const V t3 = V(2.0f) * H3 * y + r3, t4 = V(2.0f) * H4 * y + r4;
        const V a1 = inv * t1, a2 = inv * t2, a3 = inv * t3, a4 = inv * t4;
        const V p2 = G * a1 + a2;
        const V p3 = G * p2 + a3;
        const V S = G * p3 + a4;

        const V y0 = saturate(u) * c.invDrive;

        r1 = V(2.0f) * a1 - t1;
        r2 = V(2.0f) * p2 - t2;
        r3 = V(2.0f) * p3 - t3;
        r4 = V(2.0f) * S - t4;
        y0p = y0;
        Gp = G;
        return c.outGain * (G4 * y0 + S);
    }

    // The four stage states the loop's form stands for.
    void states(V& s1, V& s2, V& s3, V& s4) const noexcept
    {
        const V y = y0p, H = Gp, H2 = H * H;
        s1 = V(2.0f) * H * y + r1;
        s2 = V(2.0f) * H2 * y + r2;
        s3 = V(2.0f) * H2 * H * y + r3;
        s4 = V(2.0f) * H2 * H2 * y + r4;
    }
};

template <typename V>
void runGroup(Group& group, float* const* channels, int used, int from, int length) noexcept
{
    constexpr int lanes = static_cast<int>(V::size);
    const auto load = [](const float* row) { return V::load_aligned(row); };
    const LadderSettings<V> c{load(group.settings[0]), load(group.settings[1]), load(group.settings[2]),
                              load(group.settings[3]), load(group.settings[4])};
    LadderLoop<V> loop{load(group.loop[0]), load(group.loop[1]), load(group.loop[2]),
                       load(group.loop[3]), load(group.loop[4]), load(group.loop[5])};
    const V startG = load(group.startG), stepG = load(group.stepG);
    const auto steady = LadderCoefficients<V>::at(startG, c.k);
    for (int i = 0; i < length; i += lanes)
    {
        // A square of samples: row j is channel j's next `lanes` samples
        // (silence past the end and in unused lanes).
        const int count = length - i < lanes ? length - i : lanes;
        V square[lanes];
        for (int lane = 0; lane < lanes; ++lane)
        {
            if (lane < used && count == lanes)
                square[lane] = V::load_unaligned(channels[lane] + from + i);
            else
            {
                alignas(32) float row[lanes] = {};
                for (int j = 0; lane < used && j < count; ++j)
                    row[j] = channels[lane][from + i + j];
                square[lane] = V::load_aligned(row);
            }
        }
        transpose(square);
        for (int j = 0; j < count; ++j)
        {
            const auto co =
                group.ramping ? LadderCoefficients<V>::at(startG + stepG * V((float)(from + i + j + 1)), c.k)
                              : steady;
            square[j] = loop.step(c, co, square[j]);
        }
        transpose(square);
        for (int lane = 0; lane < used; ++lane)
        {
            if (count == lanes)
                square[lane].store_unaligned(channels[lane] + from + i);
            else
            {
                alignas(32) float row[lanes];
                square[lane].store_aligned(row);
                for (int j = 0; j < count; ++j)
                    channels[lane][from + i + j] = row[j];
            }
        }
    }
    loop.r1.store_aligned(group.loop[0]);
    loop.r2.store_aligned(group.loop[1]);
    loop.r3.store_aligned(group.loop[2]);
    loop.r4.store_aligned(group.loop[3]);
    loop.y0p.store_aligned(group.loop[4]);
    loop.Gp.store_aligned(group.loop[5]);
}

} // namespace
} // namespace pl::dsp::ladder
