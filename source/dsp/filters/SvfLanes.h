#pragma once

// Up to eight channels' state-variable filters at once, one channel a lane of
// two four-lane vectors run side by side. Each sample of a channel waits on
// its previous one through the whole step, so one channel alone leaves the
// processor idle on that chain; eight share its wait. Every lane does exactly
// the plain filter's operations in the same order (Svf::step and
// Svf::respond, instantiated for vectors), so a channel sounds the same, bit
// for bit, however it is run. It runs with the instructions every x86-64
// has, the two vectors' chains overlapping.

#include "dsp/core/LaneSquare.h"
#include "dsp/filters/CutoffRamp.h"
#include "dsp/filters/Svf.h"

#include <xsimd/xsimd.hpp>

namespace pl::dsp::svf
{

constexpr int kLanes = 8;

// A group's settings and states, lane j being channel j.
struct Group
{
    alignas(16) float k[kLanes];
    alignas(16) float peakGain[kLanes];
    alignas(16) float startG[kLanes];
    alignas(16) float stepG[kLanes];
    alignas(16) float s1[kLanes];
    alignas(16) float s2[kLanes];

    // Lane `lane` runs a filter in `state` with damping k and the cutoff's block.
    void set(int lane, float damping, float peak, const CutoffRamp::Block& block, const Svf& state) noexcept
    {
        k[lane] = damping;
        peakGain[lane] = peak;
        startG[lane] = block.startG;
        stepG[lane] = block.stepG;
        s1[lane] = state.ic1;
        s2[lane] = state.ic2;
    }
    // The lanes from `used` on run lane 0's settings on silence.
    void silence(int used) noexcept
    {
        for (int lane = used; lane < kLanes; ++lane)
        {
            k[lane] = k[0];
            peakGain[lane] = peakGain[0];
            startG[lane] = startG[0];
            stepG[lane] = 0.0f;
            s1[lane] = s2[lane] = 0.0f;
        }
    }
    // Lane `lane`'s states after a run, back into its filter.
    void store(int lane, Svf& state) const noexcept
    {
        state.ic1 = s1[lane];
        state.ic2 = s2[lane];
    }
};

namespace
{

using Four = xsimd::batch<float, xsimd::sse2>;
constexpr int kFour = static_cast<int>(Four::size);
static_assert(kLanes == 2 * kFour);

// Filters n samples of each channel in place with response R; lanes from
// `used` on run on silence and are not written. Halves is how many of the
// two vectors hold used lanes.
template <Svf::Response R, int Halves>
void runHalves(Group& group, float* const* channels, int used, int n) noexcept
{
    // Any lane's cutoff moving makes every lane work out its a1 each sample:
    // a lane whose g stands still gets the same bits either way.
    bool ramping = false;
    for (int lane = 0; lane < used; ++lane)
        ramping = ramping || group.stepG[lane] != 0.0f;
    Four k[Halves], peakGain[Halves], g[Halves], stepG[Halves], a1[Halves], s1[Halves], s2[Halves];
    for (int h = 0; h < Halves; ++h)
    {
        const int at = h * kFour;
        k[h] = Four::load_aligned(group.k + at);
        peakGain[h] = Four::load_aligned(group.peakGain + at);
        g[h] = Four::load_aligned(group.startG + at);
        stepG[h] = Four::load_aligned(group.stepG + at);
        s1[h] = Four::load_aligned(group.s1 + at);
        s2[h] = Four::load_aligned(group.s2 + at);
        // A steady cutoff: the same a1 every sample, divided out once.
        a1[h] = Four(1.0f) / (Four(1.0f) + g[h] * (g[h] + k[h]));
    }
    for (int i = 0; i < n; i += kFour)
    {
        // Squares of samples: row j of half h is channel 4h + j's next four
        // samples (silence past the end and in unused lanes).
        const int count = n - i < kFour ? n - i : kFour;
        Four square[Halves][kFour];
        for (int h = 0; h < Halves; ++h)
        {
            for (int row = 0; row < kFour; ++row)
            {
                const int lane = h * kFour + row;
                if (lane < used && count == kFour)
                    square[h][row] = Four::load_unaligned(channels[lane] + i);
                else
                {
                    alignas(16) float samples[kFour] = {};
                    for (int j = 0; lane < used && j < count; ++j)
                        samples[j] = channels[lane][i + j];
                    square[h][row] = Four::load_aligned(samples);
                }
            }
            transpose(square[h]);
        }
        for (int j = 0; j < count; ++j)
            for (int h = 0; h < Halves; ++h)
            {
                if (ramping)
                {
                    g[h] += stepG[h];
                    a1[h] = Four(1.0f) / (Four(1.0f) + g[h] * (g[h] + k[h]));
                }
                const Four x = square[h][j];
                const auto taps = Svf::step(s1[h], s2[h], x, g[h], a1[h]);
                square[h][j] = Svf::respond<R>(x, taps.v1, taps.v2, k[h], peakGain[h]);
            }
        for (int h = 0; h < Halves; ++h)
        {
            transpose(square[h]);
            for (int row = 0; row < kFour; ++row)
            {
                const int lane = h * kFour + row;
                if (lane >= used) break;
                if (count == kFour)
                    square[h][row].store_unaligned(channels[lane] + i);
                else
                {
                    alignas(16) float samples[kFour];
                    square[h][row].store_aligned(samples);
                    for (int j = 0; j < count; ++j)
                        channels[lane][i + j] = samples[j];
                }
            }
        }
    }
    for (int h = 0; h < Halves; ++h)
    {
        s1[h].store_aligned(group.s1 + h * kFour);
        s2[h].store_aligned(group.s2 + h * kFour);
    }
}

template <Svf::Response R> void runResponse(Group& group, float* const* channels, int used, int n) noexcept
{
    if (used <= kFour)
        runHalves<R, 1>(group, channels, used, n);
    else
        runHalves<R, 2>(group, channels, used, n);
}

// The group's channels (at most kLanes) through response `response`.
inline void run(Svf::Response response, Group& group, float* const* channels, int used, int n) noexcept
{
    switch (response)
    {
        case Svf::kLow:
            return runResponse<Svf::kLow>(group, channels, used, n);
        case Svf::kBand:
            return runResponse<Svf::kBand>(group, channels, used, n);
        case Svf::kHigh:
            return runResponse<Svf::kHigh>(group, channels, used, n);
        case Svf::kNotch:
            return runResponse<Svf::kNotch>(group, channels, used, n);
        case Svf::kPeak:
        default:
            return runResponse<Svf::kPeak>(group, channels, used, n);
    }
}

} // namespace
} // namespace pl::dsp::svf
