#pragma once

// The response curves the FILTER panel draws: not the filters' exact
// responses but a readable sketch of each type's shape around its cutoff,
// from 20 Hz to 20 kHz and +12 dB down to -36 dB.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace pl::filtercurve
{

inline constexpr int kPoints = 201;
inline constexpr float kTopDb = 12.0f;
inline constexpr float kRangeDb = 48.0f;

// Filter 2's five types drawn as the filter-1 type of the same shape:
// LP 12, BP 12, HP 12, NOTCH, PEAK.
int filter1TypeOf(int filter2Type);

// The sketch's magnitude (linear) at f for a filter-1 type (0..9), cutoff fc
// and resonance q (0..1).
float magnitude(int type, float f, float fc, float q);

// Point i's frequency: 20 Hz · 1000^(i / 200).
float frequencyAt(int i);

// The curve's 201 points inside the area.
std::array<juce::Point<float>, kPoints> points(juce::Rectangle<float> area, int type, float fc, float q);

} // namespace pl::filtercurve
