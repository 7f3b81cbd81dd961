#pragma once

// The MIDI ports the controller link reaches the device through. The system's
// ports (SystemMidiPorts, the framework's MidiInput and MidiOutput) are what
// the program runs on; tests and tools plug in a device model instead, since
// most machines that build the program have no MIDI ports at all.
//
// Threads: listing and opening happen on the message thread (the link's
// discovery); an open Output's send is called from the surface threads, one
// at a time (the link serialises them); an open Input delivers messages to
// its callback on its own thread between start() and stop().

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace pl
{

class MidiPorts
{
public:
    // An open input port. Destroying it closes the port; stop() returns only
    // once no callback is running any more.
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    // An open output port; destroying it closes the port.
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual void sendNow(const juce::MidiMessage& message) = 0;
    };

    virtual ~MidiPorts() = default;

    virtual juce::Array<juce::MidiDeviceInfo> listInputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> listOutputs() = 0;

    // Null when the port cannot be opened (gone, busy).
    virtual std::unique_ptr<Input> openInput(const juce::String& identifier,
                                             juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<Output> openOutput(const juce::String& identifier) = 0;
};

} // namespace pl
