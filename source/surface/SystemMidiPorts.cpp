/*
 * Puts the framework's MIDI devices behind the MidiPorts interface: the lists pass straight
 * through, and opening wraps a device in an object that owns it and closes it when destroyed. A
 * null result means the device did not open, so callers must test for it before they use the port.
 */
#include "surface/SystemMidiPorts.h"

namespace pl
{
namespace
{

class SystemInput : public MidiPorts::Input
{
public:
    explicit SystemInput(std::unique_ptr<juce::MidiInput> port) : port(std::move(port)) {}
    ~SystemInput() override { port->stop(); }
    void start() override { port->start(); }
    void stop() override { port->stop(); }

private:
    std::unique_ptr<juce::MidiInput> port;
};

class SystemOutput : public MidiPorts::Output
{
public:
    explicit SystemOutput(std::unique_ptr<juce::MidiOutput> port) : port(std::move(port)) {}
    void sendNow(const juce::MidiMessage& message) override { port->sendMessageNow(message); }

private:
    std::unique_ptr<juce::MidiOutput> port;
};

} // namespace

juce::Array<juce::MidiDeviceInfo> SystemMidiPorts::listInputs()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> SystemMidiPorts::listOutputs()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiPorts::Input> SystemMidiPorts::openInput(const juce::String& identifier,
                                                             juce::MidiInputCallback& callback)
{
    // The device keeps the callback's address, so the callback must outlive the returned input. No
    // message arrives until start() is called on that input.
    auto port = juce::MidiInput::openDevice(identifier, &callback);
    if (port == nullptr) return nullptr;
    return std::make_unique<SystemInput>(std::move(port));
}

std::unique_ptr<MidiPorts::Output> SystemMidiPorts::openOutput(const juce::String& identifier)
{
    auto port = juce::MidiOutput::openDevice(identifier);
    if (port == nullptr) return nullptr;
    return std::make_unique<SystemOutput>(std::move(port));
}

} // namespace pl
