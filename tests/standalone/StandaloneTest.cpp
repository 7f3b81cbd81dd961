// The stand-alone's own parts that need no JACK server: its device types,
// the names of its JACK clients, and the settings dialog's line on where
// MIDI comes from. tests/jack/standalone_jack_check.sh plays it through a
// real server.

#include "standalone/JackDevice.h"
#include "standalone/StandaloneSettings.h"

#include <gtest/gtest.h>

namespace
{

TEST(StandaloneDevices, OurJackTypeTakesTheFrameworksPlaceUnderItsName)
{
    juce::OwnedArray<juce::AudioIODeviceType> framework, ours;
    juce::AudioDeviceManager().createAudioDeviceTypes(framework);
    pl::StandaloneDeviceManager().createAudioDeviceTypes(ours);

    ASSERT_EQ(ours.size(), framework.size());
    for (int i = 0; i < ours.size(); ++i)
    {
        EXPECT_EQ(ours[i]->getTypeName(), framework[i]->getTypeName());
        const bool isJack = ours[i]->getTypeName() == "JACK";
        EXPECT_EQ(dynamic_cast<pl::JackDeviceType*>(ours[i]) != nullptr, isJack) << ours[i]->getTypeName();
    }
    EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [](auto* t) { return t->getTypeName() == "JACK"; }));
}

TEST(StandaloneDevices, OurOwnClientsAreNeverOfferedAsDevices)
{
    struct Case
    {
        const char* name;
        bool ours;
    };
    for (const auto c :
         {Case{"Pumicelight", true}, Case{"Pumicelight-01", true}, Case{"Pumicelight-12", true},
          Case{"system", false}, Case{"Pumicelight-", false}, Case{"Pumicelight-out", false},
          Case{"Pumicelight 2", false}, Case{"jalv", false}, Case{"", false}})
        EXPECT_EQ(pl::JackDeviceType::isOurClient(c.name), c.ours) << '"' << c.name << '"';
}

TEST(StandaloneSettings, SaysWhereMidiComesFromWhenNoListShowsIt)
{
    const juce::String port = "Pumicelight:midi_in";
    struct Case
    {
        bool sequencer;
        juce::String jackPort;
        bool saysNoSequencer, namesThePort;
    };
    for (const auto& c : {Case{false, {}, true, false}, Case{false, port, true, true},
                          Case{true, port, false, true}, Case{true, {}, false, false}})
    {
        const auto text = pl::StandaloneSettings::midiNote(c.sequencer, c.jackPort);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.contains("no ALSA sequencer (/dev/snd/seq is missing)"), c.saysNoSequencer);
        EXPECT_EQ(text.contains("Under JACK, MIDI comes in through this program's JACK port " + port),
                  c.namesThePort);
        EXPECT_EQ(text.isEmpty(), !c.saysNoSequencer && !c.namesThePort);
    }
}

TEST(StandaloneSettings, TheDialogNamesTheMidiPortUnderJack)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    pl::StandaloneDeviceManager manager;
    manager.getAvailableDeviceTypes(); // no server here: no device opens
    manager.setCurrentAudioDeviceType("JACK", false);
    pl::StandaloneSettings dialog(manager, 0, 2);
    dialog.setSize(500, 550);
    dialog.setToRecommendedSize();
    EXPECT_TRUE(dialog.getNote().contains("JACK port Pumicelight:midi_in")) << dialog.getNote();
    EXPECT_GT(dialog.getHeight(), 0);
}

} // namespace
