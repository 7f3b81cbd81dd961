/*
 * Filters a channel through one state-variable filter, alone in process() or in vector lanes in
 * processMany(). Both paths take response, damping and peak gain from Settings::of and the cutoff
 * from the filter's own ramp. The ramp and filter state carry over from block to block, so
 * prepare() comes first and reset() breaks that continuity.
 */
#include "dsp/filters/Filter2.h"

#include "dsp/core/Control.h"
#include "dsp/filters/SvfLanes.h"

#include <array>

namespace pl::dsp
{

namespace
{
// Slightly less resonant at the top than filter 1: this one has no drive to
// tame a peak.
constexpr float kDampingTop = 2.0f;
// Damping runs from 2.0 at resonance 0 to 0.06 at 1, where filter 1 reaches 0.04.
constexpr float kDampingRange = 1.94f;

// Indexed directly by type, so the order must follow the enum's values.
constexpr std::array<Svf::Response, Filter2::kNumTypes> kResponses = {Svf::kLow, Svf::kBand, Svf::kHigh,
                                                                      Svf::kNotch, Svf::kPeak};
} // namespace

void Filter2::prepare(float sampleRate) noexcept
{
    ramp.prepare(sampleRate);
    reset();
}

void Filter2::reset() noexcept
{
    ramp.reset();
    svf.reset();
}

namespace
{
struct Settings
{
    Svf::Response response;
    float k, peakGain;

    static Settings of(int type, float resonance) noexcept
    {
        const float r = clampUnit(resonance);
        const float k = kDampingTop - kDampingRange * r;
        // A type out of range falls back to LP 12, keeping the table index valid. At resonance
        // 0.5, k is 1.03 and the peak gain 3 · 1.03 = 3.09.
        return {kResponses[(size_t)(type >= 0 && type < Filter2::kNumTypes ? type : Filter2::kLp12)], k,
                (1.0f + 4.0f * r) * k};
    }
};
} // namespace

void Filter2::process(int type, float cutoffHz, float resonance, int n, const float* in, float* out) noexcept
{
    if (n <= 0) return;
    const auto c = Settings::of(type, resonance);
    const auto block = ramp.next(cutoffHz, n);
    svf.run(c.response, block.startG, block.stepG, c.k, c.peakGain, n, in, out, PassThrough{});
}

void Filter2::processMany(const Job* jobs, int count, int n) noexcept
{
    if (n <= 0) return;
    svf::Group group;
    for (int first = 0; first < count;)
    {
        // The lanes of a group share a response: a group ends early where
        // the next channel's differs.
        const Svf::Response response = Settings::of(jobs[first].type, 0.0f).response;
        float* samples[svf::kLanes] = {};
        int used = 0;
        for (; used < svf::kLanes && first + used < count; ++used)
        {
            const Job& job = jobs[first + used];
            const auto c = Settings::of(job.type, job.resonance);
            // Leaves before ramp.next, so this channel's ramp advances only once, in the next
            // group. The first job always matches itself, so used is at least 1 and the outer loop
            // moves on.
            if (c.response != response) break;
            group.set(used, c.k, c.peakGain, job.filter->ramp.next(job.cutoffHz, n), job.filter->svf);
            samples[used] = job.samples;
        }
        group.silence(used);
        svf::run(response, group, samples, used, n);
        for (int lane = 0; lane < used; ++lane)
            group.store(lane, jobs[first + lane].filter->svf);
        first += used;
    }
}

} // namespace pl::dsp
