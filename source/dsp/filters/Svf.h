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
    template <typename Pre>
    void run(Response response, float startG, float stepG, float k, float peakGain, int n, const float* in,
             float* out, Pre pre) noexcept
    {
        Svf* filters[1] = {this};
        const float* ins[1] = {in};
        float* outs[1] = {out};
        runSideBySide(filters, response, startG, stepG, k, peakGain, n, ins, outs, pre);
    }

    // Two channels with the same settings (a stereo pair), one sample of each
    // in turn. Each channel's states wait on its previous sample; two chains
    // side by side keep the processor busy while one waits. Every channel
    // gets exactly the operations it would alone.
    template <typename Pre>
    static void runPair(Svf& first, Svf& second, Response response, float startG, float stepG, float k,
                        float peakGain, int n, const float* inFirst, float* outFirst, const float* inSecond,
                        float* outSecond, Pre pre) noexcept
    {
        Svf* filters[2] = {&first, &second};
        const float* ins[2] = {inFirst, inSecond};
        float* outs[2] = {outFirst, outSecond};
        runSideBySide(filters, response, startG, stepG, k, peakGain, n, ins, outs, pre);
    }

private:
    template <Response R, int C, typename Pre>
    static void runSideBySide(Svf* (&filters)[C], float startG, float stepG, float k, float peakGain, int n,
                              const float* (&in)[C], float* (&out)[C], Pre pre) noexcept
    {
        float s1[C], s2[C];
        for (int c = 0; c < C; ++c)
            s1[c] = filters[c]->ic1, s2[c] = filters[c]->ic2;
        const auto sample = [&](int i, float g, float a1)
        {
            for (int c = 0; c < C; ++c)
            {
                const float x = pre(in[c][i]);
                const auto [v1, v2] = step(s1[c], s2[c], x, g, a1);
                if constexpr (R == kLow)
                    out[c][i] = v2;
                else if constexpr (R == kBand)
                    out[c][i] = k * v1;
                else if constexpr (R == kHigh)
                    out[c][i] = x - k * v1 - v2;
                else if constexpr (R == kNotch)
                    out[c][i] = x - k * v1;
                else
                    out[c][i] = x + peakGain * v1;
            }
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
        for (int c = 0; c < C; ++c)
            filters[c]->ic1 = s1[c], filters[c]->ic2 = s2[c];
    }

    template <int C, typename Pre>
    static void runSideBySide(Svf* (&filters)[C], Response response, float startG, float stepG, float k,
                              float peakGain, int n, const float* (&in)[C], float* (&out)[C],
                              Pre pre) noexcept
    {
        switch (response)
        {
            case kLow:
                return runSideBySide<kLow>(filters, startG, stepG, k, peakGain, n, in, out, pre);
            case kBand:
                return runSideBySide<kBand>(filters, startG, stepG, k, peakGain, n, in, out, pre);
            case kHigh:
                return runSideBySide<kHigh>(filters, startG, stepG, k, peakGain, n, in, out, pre);
            case kNotch:
                return runSideBySide<kNotch>(filters, startG, stepG, k, peakGain, n, in, out, pre);
            case kPeak:
            default:
                return runSideBySide<kPeak>(filters, startG, stepG, k, peakGain, n, in, out, pre);
        }
    }
};

// The pre() of an undriven input.
struct PassThrough
{
    float operator()(float x) const noexcept { return x; }
};

} // namespace pl::dsp
