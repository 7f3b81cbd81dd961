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
    history.fill(0.0f);
    write = 0;
}

void Decimator::process(const float* in, float* out, int numOutput) noexcept
{
    int w = write;
    for (int i = 0; i < numOutput; ++i)
    {
        // Read both inputs first: `in` and `out` may alias.
        const float x0 = in[2 * i], x1 = in[2 * i + 1];
        history[(size_t)w] = history[(size_t)(w + kTaps)] = x0;
        w = w + 1 == kTaps ? 0 : w + 1;
        history[(size_t)w] = history[(size_t)(w + kTaps)] = x1;
        w = w + 1 == kTaps ? 0 : w + 1;

        // The window history[w .. w + 78] runs from oldest to newest.
        const float* window = history.data() + w;
        float acc = centreTap * window[kCentre];
        for (size_t k = 0; k < pairTaps.size(); ++k)
        {
            const int offset = 2 * (int)k + 1;
            acc += pairTaps[k] * (window[kCentre - offset] + window[kCentre + offset]);
        }
        out[i] = acc;
    }
    write = w;
}

} // namespace pl::dsp
