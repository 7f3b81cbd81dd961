#pragma once

// The panel beside the spring that explains the section the controller is
// on: the section's name and page, and a small live diagram of it (the
// oscillator's wavetable, the Steam's band, the Spring's partials, the
// filter curves, the matrix, the LFO shapes, the arpeggiator, the effects).
//
// Message thread only. It paints straight from the processor's atomics (the
// parameter values and the engine's published values) and the surface's
// section and page, which take no lock; only the wavetable slices are kept,
// one set per oscillator, computed when the oscillator's wave changes.

#include "editor/WavetableSlices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace pl
{

class PumicelightProcessor;

class ContextView : public juce::Component
{
public:
    explicit ContextView(PumicelightProcessor& processor);

    // The animation time, which the editor's timer moves on.
    void advance(float dt);
    float getTime() const noexcept { return time; }

    void paint(juce::Graphics&) override;

    // Filter 1 (which = 0) or filter 2 (which = 1) as a response curve over
    // the area: dashed, or filled under a solid line.
    void drawFilter(juce::Graphics&, juce::Rectangle<float> area, int which, juce::Colour colour,
                    bool dashed) const;
    // One LFO's row: the label, two cycles of its shape and a dot at its
    // current value (-1..1).
    void drawMotion(juce::Graphics&, juce::Rectangle<float> row, const juce::String& label, int shapeParam,
                    juce::Colour colour, float value) const;

    // The inputs drawFilter uses: type (as a filter-1 type), cutoff and resonance.
    struct FilterInputs
    {
        int type;
        float cutoff, resonance;
    };
    FilterInputs filterInputs(int which) const;

    const WavetableSlices& getSlices(int oscillator) const { return slices[(size_t)oscillator]; }

    // The area under the header that the section's diagram fills.
    juce::Rectangle<float> diagramArea() const;

private:
    float value(int param) const;
    void paintOscillator(juce::Graphics&, juce::Rectangle<float>, int oscillator);
    void paintSteam(juce::Graphics&, juce::Rectangle<float>) const;
    void paintSpring(juce::Graphics&, juce::Rectangle<float>) const;
    void paintFilters(juce::Graphics&, juce::Rectangle<float>) const;
    void paintMatrix(juce::Graphics&, juce::Rectangle<float>) const;
    void paintMotion(juce::Graphics&, juce::Rectangle<float>) const;
    void paintArp(juce::Graphics&, juce::Rectangle<float>) const;
    void paintEffects(juce::Graphics&, juce::Rectangle<float>) const;

    PumicelightProcessor& processor;
    float time = 0.0f;
    std::array<WavetableSlices, 2> slices;
};

} // namespace pl
