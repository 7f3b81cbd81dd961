/*
 * Computes the polyline of a filter's response. points() walks the frequencies from frequencyAt(),
 * takes the linear gain from magnitude(), converts it to decibels and maps that onto the area's
 * height. No state is kept between calls. A filter 2 type must go through filter1TypeOf() first,
 * because magnitude() expects filter 1 numbering.
 */
#include "editor/FilterCurve.h"

#include <algorithm>
#include <cmath>

namespace pl::filtercurve
{

int filter1TypeOf(int filter2Type)
{
    static constexpr int kMap[] = {1, 2, 3, 5, 6};
    // A type outside 0..4 takes the nearest end of the table.
    return kMap[std::clamp(filter2Type, 0, 4)];
}

float frequencyAt(int i)
{
    return 20.0f * std::pow(1000.0f, (float)i / (float)(kPoints - 1));
}

float magnitude(int type, float f, float fc, float q)
{
    const float x = f / std::max(fc, 20.0f);
    // l is the distance from the cutoff in octaves, and p is 0 there and negative on both sides.
    // The bump is therefore 2.6 q at the cutoff and almost gone an octave away.
    const float l = std::log2(x);
    const float p = -l * l;
    const float bump = 2.6f * q * std::exp(10.0f * p);
    switch (type)
    {
        case 0:
            return 1.0f / std::sqrt(std::pow(x, 8.0f) + 1.0f) + bump;
        case 1:
            return 1.0f / std::sqrt(std::pow(x, 4.0f) + 1.0f) + bump;
        case 2:
            return (q + 1.0f) * std::exp((1.5f + 8.0f * q) * p);
        case 3:
            return 1.0f / std::sqrt(std::pow(x, -4.0f) + 1.0f) + bump;
        case 4:
            return 1.0f / std::sqrt(std::pow(x, -8.0f) + 1.0f) + bump;
        case 5:
            return 1.0f - std::exp((3.0f + 20.0f * q) * p);
        case 6:
            return 1.0f + 1.5f * bump;
        case 7:
        {
            float m = 0.15f;
            for (const float k : {0.6f, 1.2f, 2.6f})
            {
                const float d = std::log2(f / (k * std::max(fc, 20.0f)));
                m += std::exp(-18.0f * d * d);
            }
            return m;
        }
        case 8:
        case 9:
        {
            const float u = type == 8 ? 0.45f : -0.45f;
            return 0.55f + u * std::cos(juce::MathConstants<float>::twoPi * x) * (q + 0.3f);
        }
        default:
            return 1.0f;
    }
}

std::array<juce::Point<float>, kPoints> points(juce::Rectangle<float> area, int type, float fc, float q)
{
    std::array<juce::Point<float>, kPoints> result;
    for (int i = 0; i < kPoints; ++i)
    {
        const float m = magnitude(type, frequencyAt(i), fc, q);
        // The sign is flipped because y grows downwards: a gain of 1 gives 0 and lands at 12 / 48,
        // a quarter of the height. The floor protects the logarithm, as type 5 reaches 0 at the
        // cutoff and type 8 can go below it.
        const float db = -20.0f * std::log10(std::max(m, 0.0001f));
        const float y = std::clamp(area.getHeight() * ((db + kTopDb) / kRangeDb), 0.0f, area.getHeight());
        result[(size_t)i] = {area.getX() + area.getWidth() * (float)i / (float)(kPoints - 1),
                             area.getY() + y};
    }
    return result;
}

} // namespace pl::filtercurve
