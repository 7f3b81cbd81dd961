#pragma once

// The pop-up on-screen keyboard: a keyboard on the processor's keyboard
// state (its notes join the audio callback's MIDI), with "OCT -" and "OCT +"
// to move the visible range an octave at a time between lowest keys 24 and
// 60. While the keyboard has the focus the computer keys
// a w s e d f t g y h u j k o l p ; play semitones 0-16 from the lowest
// visible C.

#include <juce_audio_utils/juce_audio_utils.h>

namespace pl
{

class KeysPanel : public juce::Component
{
public:
    static constexpr int kLowestKeyMin = 24;
    static constexpr int kLowestKeyMax = 60;
    static constexpr int kInitialLowestKey = 48;
    static constexpr int kWhiteKeys = 29;
    static constexpr const char* kComputerKeys = "awsedftgyhujkolp;";

    explicit KeysPanel(juce::MidiKeyboardState& state);

    // The lowest visible key after "OCT -" and "OCT +" from a given one.
    static int octaveDown(int lowest) noexcept;
    static int octaveUp(int lowest) noexcept;

    int getLowestKey() const noexcept { return lowestKey; }
    void setLowestKey(int note);

    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    juce::TextButton& getOctaveDownButton() noexcept { return down; }
    juce::TextButton& getOctaveUpButton() noexcept { return up; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    int lowestKey = kInitialLowestKey;
    juce::MidiKeyboardComponent keyboard;
    juce::TextButton down{"OCT -"}, up{"OCT +"};
};

} // namespace pl
