#include "surface/SystemMidiPorts.h"

#if JUCE_LINUX
#include <unistd.h>
#endif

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

// On Linux the framework reaches MIDI through the ALSA sequencer, and where
// there is none (a server, a container, many a JACK set-up) the library
// writes a line to the error stream at every attempt: the host's message
// pane fills with it as discovery looks for the controller. Without the
// device node nothing can be found anyway, so nothing is asked.
bool SystemMidiPorts::sequencerPresent()
{
#if JUCE_LINUX
    return access(kSequencerDevice, R_OK | W_OK) == 0;
#else
    return true;
#endif
}

juce::Array<juce::MidiDeviceInfo> SystemMidiPorts::listInputs()
{
    if (!sequencerPresent()) return {};
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> SystemMidiPorts::listOutputs()
{
    if (!sequencerPresent()) return {};
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiPorts::Input> SystemMidiPorts::openInput(const juce::String& identifier,
                                                             juce::MidiInputCallback& callback)
{
    if (!sequencerPresent()) return nullptr;
    auto port = juce::MidiInput::openDevice(identifier, &callback);
    if (port == nullptr) return nullptr;
    return std::make_unique<SystemInput>(std::move(port));
}

std::unique_ptr<MidiPorts::Output> SystemMidiPorts::openOutput(const juce::String& identifier)
{
    if (!sequencerPresent()) return nullptr;
    auto port = juce::MidiOutput::openDevice(identifier);
    if (port == nullptr) return nullptr;
    return std::make_unique<SystemOutput>(std::move(port));
}

} // namespace pl
