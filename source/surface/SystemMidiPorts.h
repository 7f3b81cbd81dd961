#pragma once

// The system's MIDI ports through the framework's MidiInput and MidiOutput:
// the ports the program finds the controller on. Threads as for MidiPorts.

#include "surface/MidiPorts.h"

namespace pl
{

class SystemMidiPorts : public MidiPorts
{
public:
    // The ALSA sequencer's device node, through which the framework finds
    // every system MIDI port on Linux, and whether this system has it.
    static constexpr const char* kSequencerDevice = "/dev/snd/seq";
    static bool sequencerPresent();

    juce::Array<juce::MidiDeviceInfo> listInputs() override;
    juce::Array<juce::MidiDeviceInfo> listOutputs() override;
    std::unique_ptr<Input> openInput(const juce::String& identifier,
                                     juce::MidiInputCallback& callback) override;
    std::unique_ptr<Output> openOutput(const juce::String& identifier) override;
};

} // namespace pl
