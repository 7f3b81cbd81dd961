#include "surface/OfflineLink.h"

#include "patches/PrivateTempFolder.h"

namespace pl
{
namespace
{

class NoMidiPorts : public MidiPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> listInputs() override { return {}; }
    juce::Array<juce::MidiDeviceInfo> listOutputs() override { return {}; }
    // Even an identifier obtained elsewhere gets null, the interface's answer for a port that
    // cannot be opened.
    std::unique_ptr<Input> openInput(const juce::String&, juce::MidiInputCallback&) override
    {
        return nullptr;
    }
    std::unique_ptr<Output> openOutput(const juce::String&) override { return nullptr; }
};

} // namespace

std::shared_ptr<ControllerLink> makeOfflineLink()
{
    // A folder of this process's own: under one fixed name every tool
    // running at once shared it, and it outlived them for the next.
    auto folder = std::make_shared<PrivateTempFolder>("pumicelight-offline-link");
    auto* link = new ControllerLink(ControllerLink::Environment{
        std::make_shared<NoMidiPorts>(), [] { return (double)juce::Time::currentTimeMillis(); },
        folder->exists() ? folder->get() : juce::File(), false});
    return std::shared_ptr<ControllerLink>(link,
                                           [folder](ControllerLink* gone) mutable
                                           {
                                               delete gone;
                                               folder.reset(); // removes it
                                           });
}

} // namespace pl
