#pragma once

// The stand-alone's Audio/MIDI settings dialog: the framework's device
// selector, and under it a line saying where MIDI comes from when the list
// of MIDI inputs cannot show it: a system without the ALSA sequencer lists
// no MIDI input at all, and under JACK the notes come through the client's
// own MIDI port, which no list shows.

#include <juce_audio_utils/juce_audio_utils.h>

namespace pl
{

class StandaloneSettings : public juce::Component, private juce::ChangeListener
{
public:
    StandaloneSettings(juce::AudioDeviceManager& deviceManager, int maxInputChannels, int maxOutputChannels);
    ~StandaloneSettings() override;

    // The line for a system with or without the sequencer, under JACK
    // (through the named MIDI port) or another device type; empty when the
    // list says it all.
    static juce::String midiNote(bool sequencerPresent, const juce::String& jackMidiPort);

    juce::String getNote() const { return note.getText(); }
    void setToRecommendedSize();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void updateNote();
    int noteHeight() const;

    juce::AudioDeviceManager& deviceManager;
    juce::AudioDeviceSelectorComponent selector;
    juce::Label note;
    bool resizing = false;
};

} // namespace pl
