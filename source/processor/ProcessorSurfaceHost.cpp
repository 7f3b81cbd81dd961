/*
 * Carries a controller surface's reads and commands to the processor. The object holds a reference
 * and no state, so the processor must outlive it. Parameter, patch and compare calls go through
 * the processor's own methods, undo and redo through its undo manager, while hold, panic and
 * eruption are flags set directly on its engine. The takeover mode bypasses the processor and
 * lives in the shared settings file.
 */
#include "processor/ProcessorSurfaceHost.h"

#include "processor/PluginProcessor.h"
#include "processor/Settings.h"
#include "surface/SurfaceTables.h"

#include <juce_events/juce_events.h>

namespace pl
{
namespace
{

constexpr const char* kTakeoverKey = "takeover";

} // namespace

float ProcessorSurfaceHost::value(int param) const
{
    return processor.getValue(param);
}

void ProcessorSurfaceHost::setValue(int param, float plainValue)
{
    processor.setValue(param, plainValue);
}

void ProcessorSurfaceHost::setNormalised(int param, float position, bool gesture)
{
    processor.setNormalised(param, position, gesture);
}

SurfaceHost::Sound ProcessorSurfaceHost::sound() const
{
    // One snapshot supplies all four fields, so they come from the same call rather than from
    // separate queries that a patch load could fall between.
    const auto identity = processor.current();
    return {identity.name, identity.category, identity.index, identity.macroNames};
}

int ProcessorSurfaceHost::patchCount(int category) const
{
    return processor.getLibrary().count(category);
}

juce::String ProcessorSurfaceHost::patchName(int category, int index) const
{
    return processor.getLibrary().name(category, index);
}

bool ProcessorSurfaceHost::isHighQuality() const
{
    return processor.isHighQuality();
}

bool ProcessorSurfaceHost::isComparing() const
{
    return processor.isComparing();
}

bool ProcessorSurfaceHost::isModified() const
{
    return processor.isModified();
}

const dsp::EngineDisplay& ProcessorSurfaceHost::engineDisplay() const
{
    return processor.engine.display;
}

bool ProcessorSurfaceHost::isHolding() const
{
    return processor.engine.hold.load();
}

void ProcessorSurfaceHost::setHold(bool on)
{
    processor.engine.hold = on;
}

void ProcessorSurfaceHost::panic()
{
    processor.engine.panic = true;
}

void ProcessorSurfaceHost::requestEruption()
{
    processor.engine.eruptionRequest = true;
}

void ProcessorSurfaceHost::loadPatch(int category, int index)
{
    processor.loadPatch(category, index);
}

void ProcessorSurfaceHost::initPatch()
{
    processor.initPatch();
}

void ProcessorSurfaceHost::mutate(float amount)
{
    processor.mutate(amount);
}

bool ProcessorSurfaceHost::saveCurrentAsUser(const juce::String& name, bool overwrite)
{
    return processor.saveCurrentAsUser(name, overwrite);
}

void ProcessorSurfaceHost::setHighQuality(bool on)
{
    processor.setHighQuality(on);
}

void ProcessorSurfaceHost::setCompare(bool on)
{
    processor.setCompare(on);
}

void ProcessorSurfaceHost::undo()
{
    processor.undoManager.undo();
}

void ProcessorSurfaceHost::redo()
{
    processor.undoManager.redo();
}

int ProcessorSurfaceHost::storedTakeover() const
{
    // The mode is stored as text and a missing key counts as "1". Text that is not a number parses
    // as 0, and the clamp then brings any stray value between kTakeoverJump and kTakeoverPickup.
    const int mode = Settings::get().getString(kTakeoverKey, "1").getIntValue();
    return juce::jlimit(kTakeoverJump, kTakeoverPickup, mode);
}

void ProcessorSurfaceHost::storeTakeover(int mode)
{
    // The settings file is the message thread's to write; from elsewhere the
    // write waits for it (and still happens if this processor is gone by then).
    auto write = [mode] { Settings::get().set(kTakeoverKey, juce::String(mode)); };
    // On the message thread the write is done before this returns; from another thread,
    // storedTakeover() may still give the old mode for a while.
    if (juce::MessageManager::existsAndIsCurrentThread())
        write();
    else
        juce::MessageManager::callAsync(write);
}

} // namespace pl
