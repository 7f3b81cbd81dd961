/*
 * Builds a controller link over a port set that is always empty and returns it in a shared pointer
 * whose deleter also removes the scratch folder.
 */
#include "surface/OfflineLink.h"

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
    // This only picks an unused name, adding a number if the plain one exists; it creates nothing.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("pumicelight-offline-link", "", false);
    auto* link = new ControllerLink(
        ControllerLink::Environment{std::make_shared<NoMidiPorts>(),
                                    [] { return (double)juce::Time::currentTimeMillis(); }, folder, false});
    return std::shared_ptr<ControllerLink>(link,
                                           [folder](ControllerLink* gone)
                                           {
                                               // The link goes first, so files its destructor may
                                               // still touch are removed with the folder.
                                               delete gone;
                                               folder.deleteRecursively();
                                           });
}

} // namespace pl
