/*
 * Draws the endless encoder and turns mouse drags and wheel movement into single steps. Both
 * inputs collect distance in their own accumulator and pass whole steps to turn(), which drives
 * the controls and rotates the drawing together. A press that produced no step counts as a click
 * when it is released.
 */
#include "editor/Theme.h"
#include "editor/Widgets.h"

#include <cmath>

namespace pl
{

EncoderView::EncoderView(ReplicaControls& c) : controls(c)
{
    setSize(64, 64);
}

void EncoderView::turn(int direction)
{
    controls.encoder(direction);
    // The angle is never wrapped, as paint() uses it through sine and cosine.
    angle += kStepAngle * static_cast<float>(direction);
    ++repaintRequests;
    repaint();
}

void EncoderView::mouseDown(const juce::MouseEvent& e)
{
    // The claim comes before any step or click that this press can send.
    controls.claim();
    lastY = e.getPosition().y;
    dragAccumulator = 0.0f;
    moved = false;
}

void EncoderView::mouseDrag(const juce::MouseEvent& e)
{
    const int y = e.getPosition().y;
    dragAccumulator += static_cast<float>(lastY - y); // up turns forwards
    lastY = y;
    const auto step = static_cast<float>(kStepPixels);
    // One event can cover several steps, hence the loop. The remainder is kept with its sign, so
    // slow drags add up: if a step were 8 pixels, a 20-pixel move would give two steps and leave
    // 4.
    while (std::abs(dragAccumulator) >= step)
    {
        const int direction = dragAccumulator > 0.0f ? 1 : -1;
        turn(direction);
        dragAccumulator -= step * static_cast<float>(direction);
        moved = true;
    }
}

void EncoderView::mouseUp(const juce::MouseEvent&)
{
    // Movement shorter than one step leaves moved false, so a slightly shaky press still clicks.
    if (!moved) controls.encoderClick();
}

void EncoderView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A wheel's notch is one step, whatever size each platform gives its
    // delta (X11 sends 50/256 of a unit, which counted by size moved one or
    // two patches in turn). Only a trackpad's smooth scrolling is counted by
    // distance.
    if (!wheel.isSmooth)
    {
        if (wheel.deltaY != 0.0f) turn(wheel.deltaY > 0.0f ? 1 : -1);
        return;
    }
    // The fraction left over is carried to the next scroll event, so small deltas are not lost.
    wheelAccumulator += wheel.deltaY * kSmoothStepsPerUnit;
    while (std::abs(wheelAccumulator) >= 1.0f)
    {
        const int direction = wheelAccumulator > 0.0f ? 1 : -1;
        turn(direction);
        wheelAccumulator -= static_cast<float>(direction);
    }
}

void EncoderView::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The 4-pixel margin leaves room for the shadow: at 64 x 64 the radius is 28 and the shadow's
    // lower edge lands at 63.
    const float radius = std::min(bounds.getWidth(), bounds.getHeight()) * 0.5f - 4.0f;
    if (radius <= 2.0f) return;
    const float cx = bounds.getCentreX();
    const float cy = bounds.getCentreY() - 1.0f;
    const auto body = juce::Rectangle<float>(cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

    g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x8c)));
    g.fillEllipse(body.translated(0.0f, 3.0f).expanded(1.0f));

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3c3f46), cx, body.getY(),
                                           juce::Colour(0xff0f1012), cx, body.getBottom(), false));
    g.fillEllipse(body);

    // The knurl: 36 grooves round the rim, turning with the encoder.
    g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x73)));
    for (int k = 0; k < 36; ++k)
    {
        const float a = angle + juce::MathConstants<float>::twoPi * static_cast<float>(k) / 36.0f;
        const float s = std::sin(a);
        const float c = std::cos(a);
        // Sine for x and minus cosine for y put angle 0 at the top and turn clockwise as it grows,
        // since y points down. The dot below uses the same convention and so keeps step with the
        // grooves.
        g.drawLine(cx + 0.82f * radius * s, cy - 0.82f * radius * c, cx + 0.98f * radius * s,
                   cy - 0.98f * radius * c, 1.0f);
    }
    g.setColour(juce::Colour(0xff4c5058));
    g.drawEllipse(body.reduced(0.5f), 1.0f);

    const float cap = 0.55f * radius;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2e3137), cx, cy - cap, juce::Colour(0xff15161a),
                                           cx, cy + cap, false));
    g.fillEllipse(cx - cap, cy - cap, 2.0f * cap, 2.0f * cap);

    const float dot = 0.6f * cap;
    g.setColour(theme::sulfur);
    g.fillEllipse(cx + dot * std::sin(angle) - 2.5f, cy - dot * std::cos(angle) - 2.5f, 5.0f, 5.0f);
}

} // namespace pl
