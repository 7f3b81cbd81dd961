#pragma once

// The look of the few framework widgets the editor uses as they are (text
// editors, scroll bars, tooltips, popup menus), in the theme's colours.
// Everything else the editor draws itself.

#include <juce_gui_basics/juce_gui_basics.h>

namespace pl
{

class PumicelightLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PumicelightLookAndFeel();

    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    // Beside the pointer, on the side towards the middle of the parent, and
    // always inside the parent.
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
};

} // namespace pl
