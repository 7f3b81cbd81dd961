/*
 * Lays out the device selector with an optional note beneath it and keeps the component's height
 * matched to both. A change message from the device manager rebuilds the note; a different text or
 * visibility resizes the component, and resized() gives the note its strip at the bottom and the
 * selector the rest. When the selector changes its own height, childBoundsChanged() starts the
 * same resizing.
 */
#include "standalone/StandaloneSettings.h"

#include "standalone/JackDevice.h"
#include "surface/SystemMidiPorts.h"

namespace pl
{
namespace
{

constexpr int kMargin = 12;

} // namespace

StandaloneSettings::StandaloneSettings(juce::AudioDeviceManager& manager, int maxInputChannels,
                                       int maxOutputChannels)
    : deviceManager(manager),
      selector(manager, 0, maxInputChannels, 0, maxOutputChannels, true, false, true, false)
{
    setOpaque(true);
    addAndMakeVisible(selector);
    note.setJustificationType(juce::Justification::topLeft);
    note.setMinimumHorizontalScale(1.0f);
    addChildComponent(note);
    deviceManager.addChangeListener(this);
    updateNote();
}

StandaloneSettings::~StandaloneSettings()
{
    // Without this the manager would keep a pointer to a destroyed listener.
    deviceManager.removeChangeListener(this);
}

juce::String StandaloneSettings::midiNote(bool sequencerPresent, const juce::String& jackMidiPort)
{
    juce::StringArray lines;
    if (!sequencerPresent)
        lines.add("No MIDI input is listed: this system has no ALSA sequencer (" +
                  juce::String(SystemMidiPorts::kSequencerDevice) + " is missing).");
    if (jackMidiPort.isNotEmpty())
        lines.add("Under JACK, MIDI comes in through this program's JACK port " + jackMidiPort +
                  ": connect your keyboard to it in a patchbay (qpwgraph, QjackCtl, Carla).");
    return lines.joinIntoString("\n");
}

void StandaloneSettings::updateNote()
{
    juce::String port;
    // An open JACK device gives its port's name itself. With the JACK type chosen but no such
    // device open, the name is put together as client:port. Under other types it stays empty and
    // the note has no JACK line.
    if (auto* jack = dynamic_cast<JackDevice*>(deviceManager.getCurrentAudioDevice()))
        port = jack->getMidiPortName();
    else if (deviceManager.getCurrentAudioDeviceType() == JackDeviceType::kTypeName)
        port = juce::String(JackDeviceType::kClientName) + ":" + JackDeviceType::kMidiPortName;
    const auto text = midiNote(SystemMidiPorts::sequencerPresent(), port);
    if (text == note.getText() && note.isVisible() == text.isNotEmpty()) return;
    note.setText(text, juce::dontSendNotification);
    note.setVisible(text.isNotEmpty());
    setToRecommendedSize();
}

int StandaloneSettings::noteHeight() const
{
    if (note.getText().isEmpty()) return 0;
    // During construction the width can still be 0, and 0 - 24 is no width to wrap text in; the
    // floor of 100 keeps the measurement usable.
    const auto width = std::max(100, getWidth() - 2 * kMargin);
    juce::AttributedString text;
    text.append(note.getText(), note.getFont());
    juce::TextLayout layout;
    layout.createLayout(text, (float)width);
    return (int)std::ceil(layout.getHeight()) + 2 * kMargin;
}

void StandaloneSettings::setToRecommendedSize()
{
    setSize(getWidth(), selector.getHeight() + noteHeight());
}

void StandaloneSettings::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void StandaloneSettings::resized()
{
    // Setting the selector's bounds below calls childBoundsChanged(); the flag, restored on
    // leaving, keeps that from resizing the component again in the middle of its own layout.
    const juce::ScopedValueSetter<bool> scope(resizing, true);
    auto area = getLocalBounds();
    const auto noteArea = area.removeFromBottom(noteHeight());
    selector.setBounds(area);
    note.setBounds(noteArea.reduced(kMargin, 0).withTrimmedTop(kMargin / 2));
}

void StandaloneSettings::childBoundsChanged(juce::Component* child)
{
    if (!resizing && child == &selector) setToRecommendedSize();
}

void StandaloneSettings::changeListenerCallback(juce::ChangeBroadcaster*)
{
    updateNote();
}

} // namespace pl
