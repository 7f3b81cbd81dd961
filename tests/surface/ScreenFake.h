#pragma once

// A stand-in for what the screens look up: parameter values in a snapshot
// the test sets, patch counts per category, made-up patch names, and a
// wavetable frame that is one sine cycle (or a frame given by the test).

#include "params/Params.h"
#include "patches/Categories.h"
#include "surface/ScreenModel.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace pl::test
{

class FakeSources : public ScreenSources
{
public:
    FakeSources() : values(defaultSnapshot()), sine(257)
    {
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = (float)std::sin(6.283185307179586 * (double)i / 256.0);
    }

    float value(int param) const override { return values[param]; }

    juce::String format(int param, float plainValue, bool compact) const override
    {
        if (formatText) return formatText(param, plainValue, compact);
        return ScreenSources::format(param, plainValue, compact);
    }

    int patchCount(int category) const override
    {
        return category >= 0 && category < kNumCategories ? counts[(size_t)category] : 0;
    }

    juce::String patchName(int category, int index) const override
    {
        if (index < 0 || index >= patchCount(category)) return {};
        return "Patch " + juce::String(category) + "-" + juce::String(index);
    }

    const float* waveFrame(int table, int frame) const override
    {
        ++frameCalls;
        if (frames) return frames(table, frame);
        return sine.data();
    }

    Snapshot values;
    std::array<int, kNumCategories> counts{};
    std::function<const float*(int, int)> frames;             // optional: the test's frames
    std::function<juce::String(int, float, bool)> formatText; // optional: the test's value texts
    mutable int frameCalls = 0;

private:
    std::vector<float> sine;
};

} // namespace pl::test
