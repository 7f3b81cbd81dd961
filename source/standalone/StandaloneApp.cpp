// The stand-alone application: the framework's stand-alone window hosting one
// processor, with the application identity and the wrapper's own settings
// file (device setup, saved state, window position), playing through our
// device manager (its JACK device with a MIDI port) and settings dialog.

#include "standalone/JackDevice.h"
#include "standalone/StandaloneSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

// The build's mended copy of the window, found first on the include path
// (cmake/MendJuceStandalone.cmake): it names the two classes above.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{

class PumicelightApplication : public juce::JUCEApplication
{
public:
    PumicelightApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Pumicelight";
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = {};
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        properties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return "Pumicelight"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        const auto background =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<juce::StandaloneFilterWindow>(getApplicationName(), background,
                                                                properties.getUserSettings(), false);
        window->setVisible(true);
    }

    void shutdown() override
    {
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr) window->pluginHolder->savePluginState();
        quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new PumicelightApplication();
}
