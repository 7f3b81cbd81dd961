#include "icon/AppIcon.h"

#include <algorithm>
#include <cmath>

namespace pl
{
namespace
{

// The editor's colours: its darkest panels, their edge, and the prism ramp
// from teal to gold with the accent in front.
const juce::Colour kBackground(0xff0f1013), kBackgroundLight(0xff17191d), kPanelEdge(0xff2a2d33);
const juce::Colour kFrameColours[] = {juce::Colour(0xff0f5f86), juce::Colour(0xff1f9aa8),
                                      juce::Colour(0xff2fbf71), juce::Colour(0xffb8d94a),
                                      juce::Colour(0xfff2c14e), juce::Colour(0xffffc93c)};
constexpr int kFrameColourCount = (int)std::size(kFrameColours);

// One cycle of the wave at morph position m: 0 a sine, 1 a saw of eight
// harmonics, each softened by a sigma factor so the saw's edge stays one clean
// stroke without the ripple a plain truncated series draws.
float wave(float phase, float m)
{
    const float pi = juce::MathConstants<float>::pi;
    constexpr int harmonics = 8;
    float saw = 0.0f;
    for (int k = 1; k <= harmonics; ++k)
    {
        const float x = pi * (float)k / (float)(harmonics + 1);
        saw += std::sin(2.0f * pi * (float)k * phase) / (float)k * std::sin(x) / x;
    }
    return (1.0f - m) * std::sin(2.0f * pi * phase) + m * 0.62f * saw;
}

juce::Path framePath(juce::Rectangle<float> box, float m)
{
    juce::Path path;
    const int steps = std::max(24, (int)box.getWidth());
    for (int i = 0; i <= steps; ++i)
    {
        const float phase = (float)i / (float)steps;
        const juce::Point<float> p(box.getX() + phase * box.getWidth(),
                                   box.getCentreY() - 0.5f * box.getHeight() * wave(phase, m));
        if (i == 0)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
    }
    return path;
}

} // namespace

juce::Image drawAppIcon(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    const float s = (float)size;

    // The tile leaves the margin desktops expect around an application icon.
    const auto tile = juce::Rectangle<float>(s, s).reduced(s / 16.0f);
    const float corner = tile.getWidth() * 0.2f;
    g.setGradientFill(juce::ColourGradient(kBackgroundLight, tile.getX(), tile.getY(), kBackground,
                                           tile.getX(), tile.getBottom(), false));
    g.fillRoundedRectangle(tile, corner);
    const float edge = std::max(1.0f, s / 64.0f);
    g.setColour(kPanelEdge);
    g.drawRoundedRectangle(tile.reduced(edge * 0.5f), corner, edge);

    // Small icons get three frames, larger ones six; each frame further back
    // sits up and to the right, as a wavetable display draws them.
    const int frames = size < 48 ? 3 : kFrameColourCount;
    // The frames together span the same part of the tile at every size.
    const float step = tile.getWidth() * 0.27f / (float)(frames - 1);
    const float line = std::max(1.25f, s / 30.0f);
    const auto front =
        juce::Rectangle<float>(tile.getX() + tile.getWidth() * 0.13f, tile.getY() + tile.getHeight() * 0.42f,
                               tile.getWidth() * 0.5f, tile.getHeight() * 0.38f);
    for (int f = 0; f < frames; ++f)
    {
        const int back = frames - 1 - f;
        const float m = (float)f / (float)(frames - 1);
        const int colour = kFrameColourCount - frames + f;
        const auto box = front.translated(step * (float)back, -step * (float)back * 0.8f);
        g.setColour(kFrameColours[colour].withMultipliedAlpha(back == 0 ? 1.0f : 0.55f + 0.45f * m));
        g.strokePath(framePath(box, m),
                     juce::PathStrokeType(back == 0 ? line * 1.35f : line, juce::PathStrokeType::curved,
                                          juce::PathStrokeType::rounded));
    }
    return image;
}

} // namespace pl
