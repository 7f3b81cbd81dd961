/*
 * Runs one state-variable filter per channel, turning type and resonance into a response, damping
 * and peak gain once per block, while the cutoff ramp supplies a gain that moves per sample. Ramp
 * and filter state carry over between blocks, so a channel's blocks must arrive in order.
 */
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

// Indexed by the type number, so the order must follow the Type enumerators.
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
        // An out-of-range type falls back to low-pass. Resonance 1 gives k = 0.06 and peakGain = 5
        // · 0.06 = 0.3; resonance 0 gives 2 for both.
        return {kResponses[(size_t)(type >= 0 && type < Filter2::kNumTypes ? type : Filter2::kLp12)], k,
                (1.0f + 4.0f * r) * k};
    }
};
} // namespace

void Filter2::process(int type, float cutoffHz, float resonance, int n, const float* in, float* out) noexcept
{
    // Leaves before the ramp advances; otherwise an empty block would use up the cutoff move and
    // the next one would step.
    if (n <= 0) return;
    const auto c = Settings::of(type, resonance);
    const auto block = ramp.next(cutoffHz, n);
    svf.run(c.response, block.startG, block.stepG, c.k, c.peakGain, n, in, out, PassThrough{});
}

void Filter2::processStereo(Filter2& left, Filter2& right, int type, float cutoffHz, float resonance, int n,
                            float* samplesL, float* samplesR) noexcept
{
    if (n <= 0) return;
    const auto c = Settings::of(type, resonance);
    const auto blockL = left.ramp.next(cutoffHz, n);
    const auto blockR = right.ramp.next(cutoffHz, n);
    // The ramps can differ despite the shared cutoff, for instance when just one channel was
    // reset.
    if (blockL.startG == blockR.startG && blockL.stepG == blockR.stepG)
        Svf::runPair(left.svf, right.svf, c.response, blockL.startG, blockL.stepG, c.k, c.peakGain, n,
                     samplesL, samplesL, samplesR, samplesR, PassThrough{});
    else
    {
        left.svf.run(c.response, blockL.startG, blockL.stepG, c.k, c.peakGain, n, samplesL, samplesL,
                     PassThrough{});
        right.svf.run(c.response, blockR.startG, blockR.stepG, c.k, c.peakGain, n, samplesR, samplesR,
                      PassThrough{});
    }
}

} // namespace pl::dsp
