#include "dsp/filters/Filter2.h"

#include "dsp/core/Control.h"

#include <array>

namespace pl::dsp
{

namespace
{
// Slightly less resonant at the top than filter 1: this one has no drive to
// tame a peak.
constexpr float kDampingTop = 2.0f;
constexpr float kDampingRange = 1.94f;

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

void Filter2::process(int type, float cutoffHz, float resonance, int n, const float* in, float* out) noexcept
{
    if (n <= 0) return;
    const float r = clampUnit(resonance);
    const float k = kDampingTop - kDampingRange * r;
    const auto block = ramp.next(cutoffHz, n);
    const auto response = kResponses[(size_t)(type >= 0 && type < kNumTypes ? type : kLp12)];
    svf.run(response, block.startG, block.stepG, k, (1.0f + 4.0f * r) * k, n, in, out, PassThrough{});
}

} // namespace pl::dsp
