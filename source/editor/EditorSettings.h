#pragma once

// The editor's two preferences in the program's settings file ("editorScale",
// "keysVisible"), and the arithmetic of the window's scale: the design is
// 1440 x 920 logical pixels, shown whole at any scale from 0.7 to 1.6.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace pl
{

inline constexpr int kEditorWidth = 1440;
inline constexpr int kEditorHeight = 920;
inline constexpr double kEditorAspect = (double)kEditorWidth / (double)kEditorHeight;
// The on-screen keyboard, when shown, lies under the whole replica: the
// design grows by this much, so that the keys and the macros show together.
inline constexpr int kKeysRowHeight = 136;
inline constexpr int kEditorHeightWithKeys = kEditorHeight + kKeysRowHeight;
// Below 0.7 the small fonts of the replica's displays blur past reading.
inline constexpr float kMinEditorScale = 0.7f;
inline constexpr float kMaxEditorScale = 1.6f;

// The attribute's text, or `fallback` when the file, its root or the
// attribute is missing.
juce::String loadEditorSetting(const juce::String& key, const juce::String& fallback);
// Read-modify-write of one attribute; false when the file could not be written.
bool saveEditorSetting(const juce::String& key, const juce::String& value);

// The scale a new editor opens at: the saved one when there is one (above
// 0), else the largest that fits the display's area with room for the
// window's frame (40 pixels across, 90 down), never above 1; 1 without a
// display. Always clamped to 0.7-1.6 and rounded to three decimals.
float initialEditorScale(float savedScale, std::optional<juce::Rectangle<int>> displayArea);

// The scale, made smaller where a design `designHeight` high would not fit
// the display's area at it (with the room of initialEditorScale for the
// frame), never below 0.7: the window that grows by the keyboard's row stays
// on the screen.
float scaleFittingHeight(float scale, int designHeight, std::optional<juce::Rectangle<int>> displayArea);

// The window's size at a scale: round(1440 s) x round(920 s).
juce::Point<int> editorSize(float scale);

// What "editorScale" stores for a window this wide: width / 1440, three decimals.
juce::String editorScaleText(int windowWidth);

} // namespace pl
