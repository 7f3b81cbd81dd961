#pragma once

// The trapezoidal (zero-delay feedback) state-variable filter core shared by
// both filters: two integrator states, a per-sample g that may ramp, and the
// five responses taken from the same step.

namespace pl::dsp
{

struct Svf
{
    enum Response : int
    {
        kLow,
        kBand, // k·v1: unity gain at the centre whatever the damping
        kHigh,
        kNotch,
        kPeak // x plus a scaled band, a bell at the cutoff
    };

    float ic1 = 0.0f, ic2 = 0.0f;

    void reset() noexcept { ic1 = ic2 = 0.0f; }

    // What one step gives: v1 (the band before its k) and v2 (the low-pass).
    struct Taps
    {
        float v1, v2;
    };

    // One step of states s1, s2 with gain g and a1 = 1 / (1 + g·(g + k)).
    static Taps step(float& s1, float& s2, float x, float g, float a1) noexcept
    {
        const float v1 = a1 * s1 + g * a1 * (x - s2);
        const float v2 = s2 + g * v1;
        s1 = 2.0f * v1 - s1;
        s2 = 2.0f * v2 - s2;
        return {v1, v2};
    }

    // The step's products for a gain that holds still across a block.
    struct Fixed
    {
        float a1, a2, a3;
        static Fixed of(float g, float k) noexcept
        {
            const float a1 = 1.0f / (1.0f + g * (g + k));
            const float a2 = g * a1;
            return {a1, a2, g * a2};
        }
    };

    // The same step with those products taken once. Its low-pass comes out
    // as s2 + a2·s1 + a3·(x − s2), which rounds unlike s2 + g·v1: a filter
    // keeps to one of the two forms, or its sound moves in the last bit.
    static Taps step(float& s1, float& s2, float x, const Fixed& c) noexcept
    {
        const float v3 = x - s2;
        const float v1 = c.a1 * s1 + c.a2 * v3;
        const float v2 = s2 + c.a2 * s1 + c.a3 * v3;
        s1 = 2.0f * v1 - s1;
        s2 = 2.0f * v2 - s2;
        return {v1, v2};
    }

    // Runs n samples from in to out (which may be the same buffer). The
    // input passes through pre() first (a drive stage, or nothing). k is the
    // damping, peakGain the band's weight for kPeak.
    template <Response R, typename Pre>
    void run(float startG, float stepG, float k, float peakGain, int n, const float* in, float* out,
             Pre pre) noexcept
    {
        float s1 = ic1, s2 = ic2, g = startG;
        for (int i = 0; i < n; ++i)
        {
            g += stepG;
            const float x = pre(in[i]);
            const float a1 = 1.0f / (1.0f + g * (g + k));
            const auto [v1, v2] = step(s1, s2, x, g, a1);
            if constexpr (R == kLow)
                out[i] = v2;
            else if constexpr (R == kBand)
                out[i] = k * v1;
            else if constexpr (R == kHigh)
                out[i] = x - k * v1 - v2;
            else if constexpr (R == kNotch)
                out[i] = x - k * v1;
            else
                out[i] = x + peakGain * v1;
        }
        ic1 = s1;
        ic2 = s2;
    }

    template <typename Pre>
    void run(Response response, float startG, float stepG, float k, float peakGain, int n, const float* in,
             float* out, Pre pre) noexcept
    {
        switch (response)
        {
            case kLow:
                run<kLow>(startG, stepG, k, peakGain, n, in, out, pre);
                break;
            case kBand:
                run<kBand>(startG, stepG, k, peakGain, n, in, out, pre);
                break;
            case kHigh:
                run<kHigh>(startG, stepG, k, peakGain, n, in, out, pre);
                break;
            case kNotch:
                run<kNotch>(startG, stepG, k, peakGain, n, in, out, pre);
                break;
            case kPeak:
            default:
                run<kPeak>(startG, stepG, k, peakGain, n, in, out, pre);
                break;
        }
    }
};

// The pre() of an undriven input.
struct PassThrough
{
    float operator()(float x) const noexcept { return x; }
};

} // namespace pl::dsp
