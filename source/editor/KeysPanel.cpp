/*
 * Draws a four-octave piano and plays it from the mouse and from a row of computer keys, both into
 * one MIDI keyboard state. The lowest visible key ties the parts together: the octave buttons move
 * it, and computer keys count semitones up from its C. Whoever owns the panel calls
 * updateComputerKeys when keys may have changed; it compares the keys held down with the table of
 * sounding notes and plays the differences.
 */
#include "editor/KeysPanel.h"

#include "editor/Theme.h"

#include <algorithm>

namespace pl
{
namespace
{
constexpr int kMargin = 14;
constexpr int kButtonWidth = 86;
constexpr int kGap = 10;
} // namespace

KeysPanel::KeysPanel(juce::MidiKeyboardState& keyboardState)
    : state(keyboardState), keyboard(keyboardState, *this)
{
    // A character's index is both its semitone and its slot in the sounding table, so the text and
    // the count have to agree.
    static_assert(std::char_traits<char>::length(kComputerKeys) == kNumComputerKeys);
    // Note 0 is valid, so -1 marks a silent key. The array has no initialiser of its own.
    sounding.fill(-1);
    keyboard.setScrollButtonsVisible(false);
    keyboard.setMidiChannel(kMidiChannel);
    // The panel plays the computer keys itself, from the editor's focus:
    // the keyboard neither maps them nor takes the focus from the editor.
    keyboard.clearKeyMappings();
    keyboard.setWantsKeyboardFocus(false);
    keyboard.setColour(juce::MidiKeyboardComponent::keyDownOverlayColourId, theme::sulfur.withAlpha(0.75f));
    keyboard.setColour(juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId,
                       theme::sulfur.withAlpha(0.25f));
    keyboard.setColour(juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour(0xff3a3d44));
    keyboard.setColour(juce::MidiKeyboardComponent::shadowColourId, juce::Colour(0x66000000));
    keyboard.setColour(juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour(0xffe3ded2));
    keyboard.setColour(juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour(0xff15171b));
    keyboard.setColour(juce::MidiKeyboardComponent::textLabelColourId, theme::textFaint);

    for (auto* button : {&down, &up})
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xff1f2227));
        button->setColour(juce::TextButton::textColourOffId, theme::text);
        button->setColour(juce::ComboBox::outlineColourId, theme::panelEdge);
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    down.onClick = [this] { setLowestKey(octaveDown(lowestKey)); };
    up.onClick = [this] { setLowestKey(octaveUp(lowestKey)); };
    addAndMakeVisible(keyboard);
    setLowestKey(kInitialLowestKey);
}

int KeysPanel::octaveDown(int lowest) noexcept
{
    return std::max(kLowestKeyMin, lowest - 12);
}

int KeysPanel::octaveUp(int lowest) noexcept
{
    // Clamping before adding keeps the result within 24 to 60: 48 gives 60, 60 stays 60, and 0
    // gives 24.
    return std::min(std::max(lowest, 12), 48) + 12;
}

void KeysPanel::setLowestKey(int note)
{
    // Clamps but does not round to a C; callers pass multiples of 12, as 29 white keys fill the
    // range only from a C.
    lowestKey = juce::jlimit(kLowestKeyMin, kLowestKeyMax, note);
    // Exactly the 29 white keys from the lowest C to the C four octaves up.
    keyboard.setAvailableRange(lowestKey, lowestKey + 48);
    keyboard.setLowestVisibleKey(lowestKey);
}

KeysPanel::Keyboard::Keyboard(juce::MidiKeyboardState& keyboardState, const KeysPanel& owner)
    : juce::MidiKeyboardComponent(keyboardState, horizontalKeyboard), panel(owner)
{
}

void KeysPanel::Keyboard::drawWhiteNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                        bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // A latched note is drawn as pressed without touching the keyboard state, so lighting it sends
    // no note.
    juce::MidiKeyboardComponent::drawWhiteNote(note, g, area, isDown || panel.showsLatched(note), isOver,
                                               lineColour, textColour);
}

void KeysPanel::Keyboard::drawBlackNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                        bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote(note, g, area, isDown || panel.showsLatched(note), isOver,
                                               noteFillColour);
}

void KeysPanel::showLatched(const NoteSet& notes)
{
    if (notes == latched) return;
    latched = notes;
    keyboard.repaint();
}

bool KeysPanel::showsLatched(int note) const noexcept
{
    // Note 69 is bit 5 of word 1. The range test comes first because other notes would index
    // outside the two words.
    return note >= 0 && note < 128 && ((latched[(size_t)(note / 64)] >> (note % 64)) & 1u) != 0;
}

bool KeysPanel::isComputerKey(const juce::KeyPress& key) noexcept
{
    const auto mods = key.getModifiers();
    // Shift is not tested, so Shift with A still counts as a key of the row.
    if (mods.isCommandDown() || mods.isAltDown() || mods.isCtrlDown()) return false;
    int code = key.getKeyCode();
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    // Excluding the space keeps the gap in the table from matching, and the upper limit keeps the
    // cast from turning a large key code such as 65633 into 'a'.
    return code > ' ' && code < 128 &&
           std::char_traits<char>::find(kComputerKeys, kNumComputerKeys, (char)code) != nullptr;
}

bool KeysPanel::updateComputerKeys()
{
    bool changed = false;
    for (size_t k = 0; k < (size_t)kNumComputerKeys; ++k)
    {
        if (kComputerKeys[k] == ' ') continue;
        const bool down = juce::KeyPress::isKeyCurrentlyDown(kComputerKeys[k]);
        // Acting on differences alone means a held key is not struck again at each call.
        if (down != (sounding[k] >= 0))
        {
            play(k, down);
            changed = true;
        }
    }
    return changed;
}

void KeysPanel::releaseComputerKeys()
{
    // Does not ask whether a key is still held; one that is sounds again at the next
    // updateComputerKeys.
    for (size_t k = 0; k < (size_t)kNumComputerKeys; ++k)
        if (sounding[k] >= 0) play(k, false);
}

void KeysPanel::play(size_t key, bool down)
{
    if (down)
    {
        // With the lowest key at 48, 'd' has index 4 and plays 52. The note is stored so that the
        // release matches it after an octave change.
        sounding[key] = juce::jlimit(0, 127, lowestKey / 12 * 12 + (int)key);
        state.noteOn(kMidiChannel, sounding[key], kComputerKeyVelocity);
    }
    else
    {
        state.noteOff(kMidiChannel, sounding[key], 0.0f);
        sounding[key] = -1;
    }
}

void KeysPanel::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1b1d22), 0.0f, 0.0f, juce::Colour(0xff111215),
                                           0.0f, bounds.getBottom(), false));
    g.fillRoundedRectangle(bounds, 12.0f);
    g.setColour(theme::panelEdge);
    g.drawRoundedRectangle(bounds, 12.0f, 1.0f);
}

void KeysPanel::resized()
{
    auto area = getLocalBounds().reduced(kMargin, 10);
    // 28 is both margins together, so a narrow panel shrinks the buttons instead of letting them
    // overrun it.
    const int buttonWidth = std::min(getWidth() - 28, kButtonWidth);
    auto buttons = area.removeFromLeft(buttonWidth);
    area.removeFromLeft(kGap);
    const int half = (buttons.getHeight() - 6) / 2;
    down.setBounds(buttons.removeFromTop(half));
    up.setBounds(buttons.removeFromBottom(half));
    keyboard.setBounds(area);
    keyboard.setKeyWidth((float)area.getWidth() / (float)kWhiteKeys);
    // Resizing can make the keyboard scroll itself, so the lowest key is set again last.
    keyboard.setLowestVisibleKey(lowestKey);
}

} // namespace pl
