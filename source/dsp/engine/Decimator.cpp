#include "dsp/engine/Decimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{
namespace
{

constexpr double kKaiserBeta = 8.0;

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    const double quarterSquare = 0.25 * x * x;
    for (int k = 1; k < 64 && term > 1e-12 * sum; ++k)
    {
        term *= quarterSquare / ((double)k * (double)k);
        sum += term;
    }
    return sum;
}

std::array<float, Decimator::kTaps> designTaps()
{
    constexpr int centre = Decimator::kCentre;
    std::array<double, Decimator::kTaps> h{};
    double sum = 0.0;
    for (int i = 0; i < Decimator::kTaps; ++i)
    {
        const int m = i - centre;
        const double x = 0.5 * std::numbers::pi * m;
        // sin(πm/2) vanishes at even m; write those zeros exactly rather than as rounding noise.
        const double ideal = m == 0 ? 0.5 : (m % 2 == 0 ? 0.0 : 0.5 * std::sin(x) / x);
        const double r = (double)m / centre;
        const double window =
            besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(kKaiserBeta);
        h[(size_t)i] = ideal * window;
        sum += h[(size_t)i];
    }
    std::array<float, Decimator::kTaps> taps{};
    for (int i = 0; i < Decimator::kTaps; ++i)
        taps[(size_t)i] = (float)(h[(size_t)i] / sum); // unity gain at DC
    return taps;
}

} // namespace

const std::array<float, Decimator::kTaps>& Decimator::taps()
{
    static const auto designed = designTaps();
    return designed;
}

Decimator::Decimator()
{
    const auto& h = taps();
    centreTap = h[kCentre];
    for (size_t k = 0; k < pairTaps.size(); ++k)
        pairTaps[k] = h[(size_t)kCentre + 2 * k + 1];
}

void Decimator::reset()
{
    even.fill(0.0f);
    odd.fill(0.0f);
}

void Decimator::process(const float* in, float* out, int numOutput) noexcept
{
    for (int from = 0; from < numOutput; from += kRun)
    {
        const int count = std::min(kRun, numOutput - from);
        // The run's input first: `in` and `out` may alias, and no output
        // reaches back to input a later run has not read yet.
        for (int i = 0; i < count; ++i)
        {
            even[(size_t)(kEvenReach + i)] = in[2 * (from + i)];
            odd[(size_t)(kOddReach + i)] = in[2 * (from + i) + 1];
        }
        // Output i: the centre tap on even[i], then pair k on the odd
        // samples 20 + k outputs back and 19 − k outputs back ... ahead,
        // added in the filter's own order, lane by lane.
        float acc[kRun];
        for (int i = 0; i < count; ++i)
            acc[i] = centreTap * even[(size_t)i];
        for (int k = 0; k < (int)pairTaps.size(); ++k)
        {
            const float tap = pairTaps[(size_t)k];
            const float* older = odd.data() + (kCentre / 2 - k);
            const float* newer = odd.data() + (kCentre / 2 + 1 + k);
            for (int i = 0; i < count; ++i)
                acc[i] += tap * (older[i] + newer[i]);
        }
        std::copy_n(acc, count, out + from);
        // What the next run reaches back to.
        std::copy_n(even.begin() + count, kEvenReach, even.begin());
        std::copy_n(odd.begin() + count, kOddReach, odd.begin());
    }
}

} // namespace pl::dsp
