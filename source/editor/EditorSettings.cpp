#include "editor/EditorSettings.h"

#include "processor/Settings.h"

#include <algorithm>

namespace pl
{

juce::String loadEditorSetting(const juce::String& key, const juce::String& fallback)
{
    return Settings::get().getString(key, fallback);
}

bool saveEditorSetting(const juce::String& key, const juce::String& value)
{
    return Settings::get().set(key, value);
}

float initialEditorScale(float savedScale, std::optional<juce::Rectangle<int>> displayArea)
{
    float scale = savedScale;
    if (!(scale > 0.0f)) // also a saved text that was not a number
    {
        scale = 1.0f;
        if (displayArea.has_value())
            scale = std::min({(float)(displayArea->getWidth() - 40) / (float)kEditorWidth,
                              (float)(displayArea->getHeight() - 90) / (float)kEditorHeight, 1.0f});
    }
    // Kept to the three decimals the settings file stores, so a window opens
    // at the size it will be remembered at.
    scale = juce::jlimit(kMinEditorScale, kMaxEditorScale, scale);
    return (float)juce::roundToInt(scale * 1000.0f) / 1000.0f;
}

juce::Point<int> editorSize(float scale)
{
    return {juce::roundToInt((float)kEditorWidth * scale), juce::roundToInt((float)kEditorHeight * scale)};
}

juce::String editorScaleText(int windowWidth)
{
    return juce::String((double)windowWidth / (double)kEditorWidth, 3);
}

} // namespace pl
