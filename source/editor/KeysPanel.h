#pragma once

// The pop-up on-screen keyboard: a keyboard on the processor's keyboard
// state (its notes join the audio callback's MIDI), with "OCT -" and "OCT +"
// to move the visible range an octave at a time between lowest keys 24 and
// 60. While it shows, the computer keys a w s e d f t g y h u j o l p ; play
// semitones 0-11 and 13-16 from the lowest visible C, wherever the editor's
// keyboard focus is (the editor hands them on): a click on the keys never has
// to come first. K is the editor's shortcut that hides the keyboard, so the
// C between plays from the mouse only.

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <cstdint>

namespace pl
{

class KeysPanel : public juce::Component
{
public:
    static constexpr int kLowestKeyMin = 24;
    static constexpr int kLowestKeyMax = 60;
    static constexpr int kInitialLowestKey = 48;
    static constexpr int kWhiteKeys = 29;
    static constexpr int kMidiChannel = 1;
    // Semitone i from the lowest visible C; a space is a key left to the shortcuts.
    static constexpr const char* kComputerKeys = "awsedftgyhuj olp;";
    static constexpr float kComputerKeyVelocity = 1.0f; // as a click on a key

    explicit KeysPanel(juce::MidiKeyboardState& state);

    // The lowest visible key after "OCT -" and "OCT +" from a given one.
    static int octaveDown(int lowest) noexcept;
    static int octaveUp(int lowest) noexcept;

    int getLowestKey() const noexcept { return lowestKey; }
    void setLowestKey(int note);

    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }

    // The notes HOLD keeps sounding (bit n % 64 of word n / 64), lit like
    // pressed keys; repaints only when they changed.
    using NoteSet = std::array<std::uint64_t, 2>;
    void showLatched(const NoteSet& notes);
    bool showsLatched(int note) const noexcept;
    juce::TextButton& getOctaveDownButton() noexcept { return down; }
    juce::TextButton& getOctaveUpButton() noexcept { return up; }

    // The computer keys: whether a key press is one of them, and sounding
    // those held down now and releasing those let go (true when any
    // changed). A key sounds the note it pressed until it is let go, even
    // when the octave moves meanwhile.
    static bool isComputerKey(const juce::KeyPress& key) noexcept;
    bool updateComputerKeys();
    void releaseComputerKeys();

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    static constexpr int kNumComputerKeys = 17;
    void play(size_t key, bool down);

    // The framework's keyboard, drawing the latched notes down as well.
    class Keyboard : public juce::MidiKeyboardComponent
    {
    public:
        Keyboard(juce::MidiKeyboardState& state, const KeysPanel& owner);
        void drawWhiteNote(int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                           juce::Colour lineColour, juce::Colour textColour) override;
        void drawBlackNote(int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                           juce::Colour noteFillColour) override;

    private:
        const KeysPanel& panel;
    };

    std::array<int, kNumComputerKeys> sounding; // the note each computer key holds, -1 for none
    juce::MidiKeyboardState& state;
    NoteSet latched{};
    int lowestKey = kInitialLowestKey;
    Keyboard keyboard;
    juce::TextButton down{"OCT -"}, up{"OCT +"};
};

} // namespace pl
