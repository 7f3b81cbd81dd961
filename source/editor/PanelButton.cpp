/*
 * Draws a rounded button with an LED, a label and an optional hint line, and turns mouse presses
 * into either a callback or a numbered button event on the controls. refresh() polls isLit and
 * stores the answer in lit, which paint() reads, so painting never runs the callback. A press acts
 * at once in mouseDown(); mouseUp() ends the pressed look and, on the numbered route, sends the
 * matching release.
 */
#include "editor/Theme.h"
#include "editor/Widgets.h"

#include <algorithm>

namespace pl
{

PanelButton::PanelButton(ReplicaControls& c, int n, const juce::String& l, const juce::String& h)
    : controls(c), number(n), label(l), hint(h), accent(theme::sulfur)
{
    // A hint adds a second line of text, so the starting height grows from 26 to 34.
    setSize(96, hint.isEmpty() ? 26 : 34);
}

void PanelButton::setAccent(juce::Colour colour)
{
    if (colour != accent)
    {
        accent = colour;
        requestRepaint();
    }
}

void PanelButton::refresh()
{
    // Without an isLit callback the button counts as unlit.
    const bool now = isLit ? isLit() : false;
    if (now != lit)
    {
        lit = now;
        requestRepaint();
    }
}

void PanelButton::requestRepaint()
{
    ++repaintRequests;
    repaint();
}

void PanelButton::paint(juce::Graphics& g)
{
    // Inset by half a pixel so that a one-pixel outline, centred on this edge, stays inside the
    // component.
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    const float corner = std::min(bounds.getHeight() * 0.5f, 9.0f);
    const auto top = pressed ? juce::Colour(0xff1a1c20) : theme::buttonTop;
    const auto bottom = pressed ? juce::Colour(0xff22252a) : theme::buttonBottom;
    g.setGradientFill(
        juce::ColourGradient(top, 0.0f, bounds.getY(), bottom, 0.0f, bounds.getBottom(), false));
    g.fillRoundedRectangle(bounds, corner);

    const float ledX = 11.0f;
    // 0.29 is half of the label band's 0.58 share below, which centres the LED on the label, not
    // on the whole button.
    const float ledY = hint.isEmpty() ? bounds.getCentreY() : bounds.getY() + bounds.getHeight() * 0.29f;
    if (lit)
    {
        g.setColour(accent.withAlpha(static_cast<juce::uint8>(0x1f)));
        g.fillRoundedRectangle(bounds, corner);
        // The LED's glow: a soft disc fading out around the dot.
        g.setGradientFill(juce::ColourGradient(accent.withAlpha(0.55f), ledX, ledY, accent.withAlpha(0.0f),
                                               ledX + 9.0f, ledY, true));
        g.fillEllipse(ledX - 9.0f, ledY - 9.0f, 18.0f, 18.0f);
        g.setColour(accent.withAlpha(static_cast<juce::uint8>(0xe6)));
        g.drawRoundedRectangle(bounds, corner, 1.3f);
    }
    else
    {
        g.setColour(juce::Colour(0xff3a3d44));
        g.drawRoundedRectangle(bounds, corner, 1.0f);
    }
    g.setColour(lit ? accent : juce::Colour(0xff3b3e45));
    g.fillEllipse(ledX - 2.5f, ledY - 2.5f, 5.0f, 5.0f);

    auto font = theme::font(10.5f, true);
    font.setExtraKerningFactor(0.18f);
    const auto textArea = getLocalBounds().withTrimmedLeft(21).withTrimmedRight(4);
    // At a height of 34 the label gets round(19.72) = 20 pixels and the hint the remaining 14.
    const auto labelArea =
        hint.isEmpty() ? textArea : textArea.withHeight(juce::roundToInt(textArea.getHeight() * 0.58f));
    g.setFont(font);
    g.setColour(lit ? theme::text : theme::text.withAlpha(static_cast<juce::uint8>(0xcc)));
    g.drawText(label, labelArea,
               hint.isEmpty() ? juce::Justification::centredLeft : juce::Justification::bottomLeft, true);
    if (hint.isNotEmpty())
    {
        g.setFont(theme::font(kHintHeight, false));
        g.setColour(lit ? theme::text.withAlpha(static_cast<juce::uint8>(0xb2)) : theme::textDim);
        g.drawText(hint, textArea.withTrimmedTop(labelArea.getHeight()), juce::Justification::topLeft, true);
    }
}

void PanelButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    controls.claim();
    if (onClick)
        onClick();
    else if (number > 0)
        controls.button(number, true);
    requestRepaint();
}

void PanelButton::mouseUp(const juce::MouseEvent&)
{
    pressed = false;
    // Mirrors the condition in mouseDown(): with an onClick, or without a positive number, no
    // release is sent.
    if (!onClick && number > 0) controls.button(number, false);
    requestRepaint();
}

} // namespace pl
