#pragma once

// What the controller surface needs from the processor it belongs to, and
// nothing more: the parameters it reads and sets, the sound it names on its
// screens, the engine's published values and its three requests (hold,
// panic, eruption), the patch operations it posts, and the one setting it
// keeps. The processor implements it; the surface never sees the processor
// itself, so that the surface's library stands below the processor's.
//
// Threads: the reads, the parameter setters and the engine's requests are
// called from the surface, MIDI input and message threads and must be safe
// from any of them; the patch operations only ever run on the message thread
// (the surface posts them there).

#include "dsp/engine/EngineDisplay.h"
#include "params/ParamIds.h"

#include <juce_core/juce_core.h>

#include <array>

namespace pl
{

class SurfaceHost
{
public:
    // The identity of the sound being played, as the screens show it.
    struct Sound
    {
        juce::String name;
        int category = 0;
        int index = -1; // position inside the category, -1 for none
        std::array<juce::String, kNumMacros> macroNames;
    };

    virtual ~SurfaceHost() = default;

    // Any thread.
    virtual float value(int param) const = 0;                                // plain value
    virtual void setValue(int param, float plainValue) = 0;                  // one gesture
    virtual void setNormalised(int param, float position, bool gesture) = 0; // 0-1
    virtual Sound sound() const = 0;
    virtual int patchCount(int category) const = 0;
    virtual juce::String patchName(int category, int index) const = 0;
    virtual bool isHighQuality() const = 0;
    virtual bool isComparing() const = 0;
    virtual bool isModified() const = 0;
    virtual const dsp::EngineDisplay& engineDisplay() const = 0;
    virtual bool isHolding() const = 0;
    virtual void setHold(bool on) = 0;
    virtual void panic() = 0;
    virtual void requestEruption() = 0;

    // Message thread only.
    virtual void loadPatch(int category, int index) = 0;
    virtual void initPatch() = 0;
    virtual void mutate(float amount) = 0;
    virtual bool saveCurrentAsUser(const juce::String& name, bool overwrite) = 0;
    virtual void setHighQuality(bool on) = 0;
    virtual void setCompare(bool on) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;

    // The takeover mode kept for every instance (0 JUMP, 1 SCALE, 2 PICKUP).
    // Any thread: the stored copy is written on the message thread, later
    // when called from elsewhere.
    virtual int storedTakeover() const = 0;
    virtual void storeTakeover(int mode) = 0;
};

} // namespace pl
