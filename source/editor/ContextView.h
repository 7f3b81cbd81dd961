#pragma once

// The panel beside the spring that explains the section the controller is
// on: the section's name and page, and a small live diagram of it (the
// oscillator's wavetable, the Steam's band, the Spring's partials, the
// filter curves, the matrix, the LFO shapes, the arpeggiator, the effects).
//
// Message thread only. It paints straight from the processor's atomics (the
// parameter values and the engine's published values) and the surface's
// section and page, which take no lock; only the wavetable slices are kept,
// one set per oscillator, computed when the oscillator's wave changes, a
// note of what the last paint read and the picture it drew, so that a still
// diagram costs nothing.

#include "editor/WavetableSlices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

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

    // Whether a paint now would draw something other than the last one did:
    // the section or page moved, a value the diagram was drawn from reads
    // differently, or the diagram moves with the animation time. The editor
    // repaints the panel only then.
    bool isOutOfDate() const;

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
    // Every value a diagram is drawn from is read through these, so that
    // the paint can note what it read (see isOutOfDate).
    float value(int param) const;
    float live(const std::atomic<float>& published) const;
    // A published value as the diagram shows it: rounded to a step of
    // quantum, so that a value the picture cannot tell apart (a morph within
    // the same whole percent) does not draw the panel again.
    float live(const std::atomic<float>& published, float quantum) const;
    int live(const std::atomic<int>& published) const;
    float now() const;
    // Draws the panel into picture, noting what it read.
    void paintPicture(juce::Graphics&);
    void drawPicture(juce::Graphics&) const;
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

    // What the last paint read, in the order it read it. A read has one
    // source: a parameter (param >= 0) or a published value.
    struct Read
    {
        int param = -1;
        const std::atomic<float>* published = nullptr;
        const std::atomic<int>* publishedInt = nullptr;
        float value = 0.0f;
        float quantum = 0.0f; // > 0: the value is noted rounded to a step of this
    };
    static float rounded(float value, float quantum);
    float note(Read read) const;
    mutable std::vector<Read> reads;
    mutable bool readTime = false, painting = false;
    int paintedSection = -1, paintedPage = -1;
    juce::Image picture; // the last paint, opaque, in the screen's pixels
    std::array<WavetableSlices, 2> slices;
};

} // namespace pl
