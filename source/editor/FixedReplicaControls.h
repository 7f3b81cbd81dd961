#pragma once

// Replica controls that answer from values they hold and do nothing when
// driven: what the editor's preview tool and benchmark put behind the
// replica's widgets instead of a surface and a processor, and what the
// widgets' tests build their recording fake on (they override the
// operations). Not part of the program itself.

#include "editor/Replica.h"
#include "params/Params.h"

#include <array>

namespace pl
{

class FixedReplicaControls : public ReplicaControls
{
public:
    std::array<int, kNumPots> targets{};
    std::array<float, kNumPots> norms{};
    std::array<int, kNumPots> positions{};
    std::array<float, kNumParams> values{};
    int takeover = 1; // SCALE
    int page = 0;
    int category = 0;
    juce::String patch;
    std::array<juce::String, kNumMacros> macros{};

    // No pot has a target or a known position; every parameter is at its default.
    FixedReplicaControls()
    {
        targets.fill(kNoTarget);
        norms.fill(0.0f);
        positions.fill(-1);
        for (int i = 0; i < kNumParams; ++i)
            values[(size_t)i] = params()[(size_t)i].defaultValue;
    }

    // A target on a pot, and for a parameter its value following the pot.
    void assign(int pot, int target, float normalised)
    {
        targets[(size_t)pot] = target;
        norms[(size_t)pot] = normalised;
        if (target >= 0) values[(size_t)target] = fromNormalised(params()[(size_t)target], normalised);
    }

    int potTarget(int pot) const override { return targets[(size_t)pot]; }
    float potNorm(int pot) const override { return norms[(size_t)pot]; }
    int potPosition(int pot) const override { return positions[(size_t)pot]; }
    int takeoverMode() const override { return takeover; }
    int currentPage() const override { return page; }
    juce::String patchName() const override { return patch; }
    int patchCategory() const override { return category; }
    juce::String macroName(int macro) const override { return macros[(size_t)macro]; }
    float parameterValue(int parameter) const override { return values[(size_t)parameter]; }

    void setParameterValue(int, float) override {}
    void beginGesture(int) override {}
    void endGesture(int) override {}
    void claim() override {}
    void guiSetPot(int, float, bool) override {}
    void encoder(int) override {}
    void encoderClick() override {}
    void button(int, bool) override {}
};

} // namespace pl
