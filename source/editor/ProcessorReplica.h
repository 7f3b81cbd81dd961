#pragma once

// The replica widgets' two interfaces (Replica.h) over a real processor and
// its surface: every call forwards to the surface's controls or to the
// processor's parameters, the same ones the hardware reaches.

#include "editor/Replica.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

namespace pl
{

class ProcessorReplica : public ReplicaFrames, public ReplicaControls
{
public:
    explicit ProcessorReplica(PumicelightProcessor& processor);

    // Takes a fresh copy of the current patch's identity (name, category,
    // macro names); the editor calls it once per tick, so thirty knobs do
    // not each take the processor's lock.
    void update();
    const PumicelightProcessor::Current& current() const noexcept { return currentCopy; }

    // ReplicaFrames
    std::uint64_t frameCounter() const noexcept override { return surface.getFrameCounter(); }
    void copyFrame(int display, std::uint8_t* destination, std::size_t bytes) const override;

    // ReplicaControls
    int potTarget(int pot) const override { return surface.potTarget(pot); }
    float potNorm(int pot) const override { return surface.potNorm(pot); }
    int potPosition(int pot) const override;
    int takeoverMode() const override { return surface.getTakeover(); }
    int currentPage() const override { return surface.getPage(); }
    juce::String patchName() const override { return currentCopy.name; }
    int patchCategory() const override { return currentCopy.category; }
    juce::String macroName(int macro) const override;
    float parameterValue(int parameter) const override;
    void setParameterValue(int parameter, float plainValue) override;
    void beginGesture(int parameter) override;
    void endGesture(int parameter) override;
    void claim() override;
    void guiSetPot(int pot, float normalised, bool gesture) override
    {
        surface.guiSetPot(pot, normalised, gesture);
    }
    void encoder(int steps) override { surface.encoder(steps); }
    void encoderClick() override { surface.encoderClick(); }
    void button(int number, bool down) override { surface.button(number, down); }

private:
    juce::RangedAudioParameter* parameter(int index) const;

    PumicelightProcessor& processor;
    Surface& surface;
    PumicelightProcessor::Current currentCopy;
    mutable Surface::Frames frames{};
    mutable std::uint32_t copiedAt = 0;
    mutable bool copied = false;
};

} // namespace pl
