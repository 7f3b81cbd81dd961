/*
 * Serves the replica widgets from one processor and its surface, through two copies held here. The
 * patch identity is as old as the last update(), while the display frames are renewed on demand
 * inside copyFrame(). Pot, macro and parameter indices checked here give a neutral result or do
 * nothing when out of range.
 */
#include "editor/ProcessorReplica.h"

#include "params/Params.h"

#include <cstring>

namespace pl
{

ProcessorReplica::ProcessorReplica(PumicelightProcessor& p) : processor(p), surface(p.getSurface())
{
    // Fills currentCopy at once, so names are there before the first tick.
    update();
}

void ProcessorReplica::update()
{
    currentCopy = processor.current();
}

void ProcessorReplica::copyFrame(int display, std::uint8_t* destination, std::size_t bytes) const
{
    // All sixteen frames come in one copy; a publication between reading the
    // counter and copying only makes the copy newer than its counter says.
    if (const auto now = surface.getFrameCounter(); !copied || now != copiedAt)
    {
        surface.copyFrames(frames);
        copiedAt = now;
        // Without this flag, a counter still at 0 would match copiedAt's initial 0 and the zeroed
        // frames would be served.
        copied = true;
    }
    // Display -1 reads as display 0; destination bytes past kFrameBytes stay unwritten.
    std::memcpy(destination, frames[(size_t)juce::jlimit(0, kNumDisplays - 1, display)].data(),
                std::min(bytes, (std::size_t)Surface::kFrameBytes));
}

int ProcessorReplica::potPosition(int pot) const
{
    if (pot < 0 || pot >= kNumPots) return -1;
    return surface.potRecord(pot).position.load();
}

juce::String ProcessorReplica::macroName(int macro) const
{
    if (macro < 0 || macro >= kNumMacros) return {};
    return currentCopy.macroNames[(size_t)macro];
}

float ProcessorReplica::parameterValue(int index) const
{
    if (index < 0 || index >= kNumParams) return 0.0f;
    return processor.getValue(index);
}

void ProcessorReplica::setParameterValue(int index, float plainValue)
{
    if (index >= 0 && index < kNumParams) processor.setValue(index, plainValue, true);
}

juce::RangedAudioParameter* ProcessorReplica::parameter(int index) const
{
    if (index < 0 || index >= kNumParams) return nullptr;
    return processor.parameters.getParameter(params()[(size_t)index].id);
}

// Pair with endGesture() on the same index, as JUCE expects balanced gestures.
void ProcessorReplica::beginGesture(int index)
{
    if (auto* p = parameter(index)) p->beginChangeGesture();
}

void ProcessorReplica::endGesture(int index)
{
    if (auto* p = parameter(index)) p->endChangeGesture();
}

void ProcessorReplica::claim()
{
    surface.getLink().claim(surface);
}

} // namespace pl
