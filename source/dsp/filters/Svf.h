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
    // V is a float, or a vector of channels, one a lane, each doing exactly
    // a float's operations.
    template <typename V> struct TapsOf
    {
        V v1, v2;
    };
    using Taps = TapsOf<float>;

    // One step of states s1, s2 with gain g and a1 = 1 / (1 + g·(g + k)).
    template <typename V> static TapsOf<V> step(V& s1, V& s2, V x, V g, V a1) noexcept
    {
        const V v1 = a1 * s1 + g * a1 * (x - s2);
        const V v2 = s2 + g * v1;
        s1 = V(2.0f) * v1 - s1;
        s2 = V(2.0f) * v2 - s2;
        return {v1, v2};
    }

    // A response from one step's input and taps.
    template <Response R, typename V> static V respond(V x, V v1, V v2, V k, V peakGain) noexcept
    {
        if constexpr (R == kLow)
            return v2;
        else if constexpr (R == kBand)
            return k * v1;
        else if constexpr (R == kHigh)
            return x - k * v1 - v2;
        else if constexpr (R == kNotch)
            return x - k * v1;
        else
            return x + peakGain * v1;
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
        return step(s1, s2, x, c.a1, c.a2, c.a3);
    }
    // The same for a vector of channels, each lane with products of its own.
    template <typename V> static TapsOf<V> step(V& s1, V& s2, V x, V a1, V a2, V a3) noexcept
    {
        const V v3 = x - s2;
        const V v1 = a1 * s1 + a2 * v3;
        const V v2 = s2 + a2 * s1 + a3 * v3;
        s1 = V(2.0f) * v1 - s1;
        s2 = V(2.0f) * v2 - s2;
        return {v1, v2};
    }

    // Runs n samples from in to out (which may be the same buffer). The
    // input passes through pre() first (a drive stage, or nothing). k is the
    // damping, peakGain the band's weight for kPeak.
    template <typename Pre>
    void run(Response response, float startG, float stepG, float k, float peakGain, int n, const float* in,
             float* out, Pre pre) noexcept
    {
        switch (response)
        {
            case kLow:
                return run<kLow>(startG, stepG, k, peakGain, n, in, out, pre);
            case kBand:
                return run<kBand>(startG, stepG, k, peakGain, n, in, out, pre);
            case kHigh:
                return run<kHigh>(startG, stepG, k, peakGain, n, in, out, pre);
            case kNotch:
                return run<kNotch>(startG, stepG, k, peakGain, n, in, out, pre);
            case kPeak:
            default:
                return run<kPeak>(startG, stepG, k, peakGain, n, in, out, pre);
        }
    }

private:
    template <Response R, typename Pre>
    void run(float startG, float stepG, float k, float peakGain, int n, const float* in, float* out,
             Pre pre) noexcept
    {
        float s1 = ic1, s2 = ic2;
        const auto sample = [&](int i, float g, float a1)
        {
            const float x = pre(in[i]);
            const auto [v1, v2] = step(s1, s2, x, g, a1);
            out[i] = respond<R>(x, v1, v2, k, peakGain);
        };
        if (stepG == 0.0f)
        {
            // A steady cutoff: the same a1 every sample, divided out once.
            const float a1 = 1.0f / (1.0f + startG * (startG + k));
            for (int i = 0; i < n; ++i)
                sample(i, startG, a1);
        }
        else
        {
            float g = startG;
            for (int i = 0; i < n; ++i)
            {
                g += stepG;
                sample(i, g, 1.0f / (1.0f + g * (g + k)));
            }
        }
        ic1 = s1;
        ic2 = s2;
    }
};

// The pre() of an undriven input.
struct PassThrough
{
    float operator()(float x) const noexcept { return x; }
};

} // namespace pl::dsp
