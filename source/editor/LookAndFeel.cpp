/*
 * Colours and draws the framework's own widgets. The constructor stores theme colours under the
 * framework's colour ids; the two text editor methods read them back through the editor when they
 * paint, while the scroll bar and tooltip methods take theirs straight from the theme. For a tip
 * the framework first asks getTooltipBounds() for a box and then has drawTooltip() fill it, so the
 * two must agree on font and padding.
 */
#include "editor/LookAndFeel.h"

#include "editor/Theme.h"

#include <algorithm>

namespace pl
{
namespace
{

// Shared by fills and outlines, so an outline follows the curve of the box under it.
constexpr float kCorner = 6.0f;
// Used both to measure a tip and to draw it; with two different heights the measured box would no
// longer fit the text.
constexpr float kTooltipTextHeight = 13.0f;

} // namespace

PumicelightLookAndFeel::PumicelightLookAndFeel()
{
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff0d0e11));
    setColour(juce::TextEditor::textColourId, theme::text);
    // The cast picks the overload that takes alpha as 0 to 255; a bare int would be ambiguous with
    // the float one. 0x59 is 89 of 255, about 35 percent.
    setColour(juce::TextEditor::highlightColourId, theme::sulfur.withAlpha(static_cast<juce::uint8>(0x59)));
    setColour(juce::TextEditor::highlightedTextColourId, theme::text);
    setColour(juce::CaretComponent::caretColourId, theme::sulfur);
    setColour(juce::TextEditor::outlineColourId, theme::panelEdge);
    setColour(juce::TextEditor::focusedOutlineColourId,
              theme::sulfur.withAlpha(static_cast<juce::uint8>(0xcc)));
    setColour(juce::ScrollBar::thumbColourId, theme::text.withAlpha(static_cast<juce::uint8>(0x40)));
    setColour(juce::PopupMenu::backgroundColourId, theme::bg2);
    setColour(juce::PopupMenu::textColourId, theme::text);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, theme::sulfur);
    setColour(juce::PopupMenu::highlightedTextColourId, theme::text);
    setColour(juce::TooltipWindow::backgroundColourId, theme::bg2);
    setColour(juce::TooltipWindow::textColourId, theme::text);
}

void PumicelightLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                                      juce::TextEditor& editor)
{
    // Asked through the editor, so a colour set on that one editor wins over the constructor's.
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), kCorner);
}

void PumicelightLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                                   juce::TextEditor& editor)
{
    const bool focused = editor.hasKeyboardFocus(true);
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    // Inset by half a pixel so that a 1 px stroke falls on whole pixels: at width 100 the line
    // runs from 0.5 to 99.5 and covers 0 to 100.
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f,
                           kCorner, focused ? 1.4f : 1.0f);
}

void PumicelightLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int x, int y, int width,
                                           int height, bool isScrollbarVertical, int thumbStartPosition,
                                           int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Only the thumb, as a pill; no track.
    const auto alpha = static_cast<juce::uint8>(isMouseDown ? 0x73 : (isMouseOver ? 0x59 : 0x33));
    // Two pixels come off on either side across the bar, so a bar 8 px thick gets a 4 px pill.
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<int>(x + 2, thumbStartPosition, width - 4, thumbSize)
                           : juce::Rectangle<int>(thumbStartPosition, y + 2, thumbSize, height - 4);
    // A bar 4 px thick or less leaves nothing to draw.
    if (thumb.isEmpty()) return;
    g.setColour(theme::text.withAlpha(alpha));
    const auto area = thumb.toFloat();
    g.fillRoundedRectangle(area, std::min(area.getWidth(), area.getHeight()) * 0.5f);
}

juce::Rectangle<int> PumicelightLookAndFeel::getTooltipBounds(const juce::String& tipText,
                                                              juce::Point<int> screenPos,
                                                              juce::Rectangle<int> parentArea)
{
    // drawTooltip() insets the text by 10 px left and right; 22 rather than 20 leaves a little
    // room for rounding.
    const int width =
        juce::roundToInt(theme::font(kTooltipTextHeight, false).getStringWidthFloat(tipText)) + 22;
    const int height = std::min(26, parentArea.getHeight());
    // In a parent 1000 px wide, a 122 px tip for a pointer at 700 starts at 700 - 122 - 12 = 566
    // and ends 12 px short of the pointer; for a pointer at 100 it starts at 118.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - width - 12 : screenPos.x + 18;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - 34 : screenPos.y + 14;
    // A box wider than the parent is cut to the parent's width so it still fits.
    return juce::Rectangle<int>(x, y, width, height).constrainedWithin(parentArea);
}

void PumicelightLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    g.setColour(theme::bg2);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, kCorner);
    g.setColour(theme::sulfur.withAlpha(static_cast<juce::uint8>(0x80)));
    g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, kCorner, 1.0f);
    g.setColour(theme::text);
    g.setFont(theme::font(kTooltipTextHeight, false));
    // A box cut down to a narrow parent can be under 20 px wide, hence the floor of 0; text that
    // does not fit ends in an ellipsis.
    g.drawText(text, juce::Rectangle<int>(10, 0, std::max(width - 20, 0), height),
               juce::Justification::centredLeft, true);
}

} // namespace pl
