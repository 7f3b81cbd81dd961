#pragma once

// The processor as its controller surface sees it: each call of the
// surface's host interface forwarded to the processor, its engine or the
// settings. The processor owns one for as long as its surface lives.

#include "surface/SurfaceHost.h"

namespace pl
{

class PumicelightProcessor;

class ProcessorSurfaceHost final : public SurfaceHost
{
public:
    explicit ProcessorSurfaceHost(PumicelightProcessor& processor) : processor(processor) {}

    float value(int param) const override;
    void setValue(int param, float plainValue) override;
    void setNormalised(int param, float position, bool gesture) override;
    Sound sound() const override;
    int patchCount(int category) const override;
    juce::String patchName(int category, int index) const override;
    bool isHighQuality() const override;
    bool isComparing() const override;
    bool isModified() const override;
    const dsp::EngineDisplay& engineDisplay() const override;
    bool isHolding() const override;
    void setHold(bool on) override;
    void panic() override;
    void requestEruption() override;

    void loadPatch(int category, int index) override;
    void initPatch() override;
    void mutate(float amount) override;
    bool saveCurrentAsUser(const juce::String& name, bool overwrite) override;
    void setHighQuality(bool on) override;
    void setCompare(bool on) override;
    void undo() override;
    void redo() override;

    int storedTakeover() const override;
    void storeTakeover(int mode) override;

private:
    PumicelightProcessor& processor;
};

} // namespace pl
