#include "editor/EditorSettings.h"

#include "processor/Settings.h"

#include <algorithm>

namespace pl
{
namespace
{
constexpr int kFrameRoomDown = 90; // a window frame's title bar and the desktop's panels
} // namespace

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
            scale =
                std::min({(float)(displayArea->getWidth() - 40) / (float)kEditorWidth,
                          (float)(displayArea->getHeight() - kFrameRoomDown) / (float)kEditorHeight, 1.0f});
    }
    // Kept to the three decimals the settings file stores, so a window opens
    // at the size it will be remembered at.
    scale = juce::jlimit(kMinEditorScale, kMaxEditorScale, scale);
    return (float)juce::roundToInt(scale * 1000.0f) / 1000.0f;
}

float scaleFittingHeight(float scale, int designHeight, std::optional<juce::Rectangle<int>> displayArea)
{
    if (!displayArea.has_value() || designHeight <= 0) return scale;
    const float fit = (float)(displayArea->getHeight() - kFrameRoomDown) / (float)designHeight;
    return std::max(kMinEditorScale,
                    std::min(scale, (float)juce::roundToInt(fit * 1000.0f - 0.5f) / 1000.0f));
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
