#pragma once

// The big picture at the top of the editor: a hot spring seen from above,
// its coloured rings pulsing with the spectrum of the sound, steam rising
// from it and droplets thrown up while the geyser erupts, with the current
// patch's category, position and name written over it.
//
// The still parts (gradient, rings, rim strokes, vignette) are rendered once
// per size at twice the size; each tick re-renders only the spring itself,
// at half size. Message thread only: it reads the processor's atomics, the
// engine's published values and output scope, and the current patch when
// the patch counter moves.

#include "editor/SpringMotion.h"
#include "editor/SpringSpectrum.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace pl
{

class PumicelightProcessor;

class SpringView : public juce::Component
{
public:
    explicit SpringView(PumicelightProcessor& processor);

    void resized() override;
    // Advances the animation by dt seconds and repaints.
    void tick(float dt);
    void paint(juce::Graphics&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // Called for a click inside the caption area.
    std::function<void()> onCaptionClick;

    // Where a click opens the browser: under the caption, 0.6 of the width, 90 high.
    juce::Rectangle<int> getCaptionArea() const;

    const SpringMotion& getMotion() const noexcept { return motion; }
    const SpringSpectrum& getSpectrum() const noexcept { return spectrum; }
    const juce::Image& getBackground() const noexcept { return background; }
    juce::String getCaptionTitle() const { return category; }
    juce::String getCaptionName() const { return name; }
    juce::StringArray getTags() const { return tags; }

private:
    void renderBackground();
    void renderOverlay();
    void readCaption();
    void paintBackground(juce::Graphics&);
    void paintSpring(juce::Graphics&) const;
    juce::Rectangle<int> springBox() const; // the spring's box in the overlay's pixels
    void paintParticles(juce::Graphics&);
    static void drawSprite(juce::Graphics&, const juce::Image& sprite, float centreX, float centreY,
                           float alpha);
    const juce::Image& steamSprite(float size);
    const juce::Image& dropletSprite(float halo);

    // The spring: an ellipse of 250 by 72 (half that in the overlay's pixels).
    static constexpr float kSpringRadius = 125.0f;
    static constexpr float kSpringSquash = 72.0f / 250.0f;
    void paintCaption(juce::Graphics&) const;

    PumicelightProcessor& processor;
    SpringSpectrum spectrum;
    SpringMotion motion;
    juce::Image background, overlay;
    juce::Image shownBackground; // the background at the pixels last painted

    // The particles' pictures, made on first use: steam by width in steps of
    // kSteamSpriteStep, droplets by halo radius in pixels.
    static constexpr float kSteamSpriteStep = 4.0f;
    static constexpr int kSteamSprites = 56;   // wisps grow to about 170 pixels
    static constexpr int kDropletSprites = 32; // halos grow to about 27 pixels
    std::array<juce::Image, kSteamSprites> steamSprites;
    std::array<juce::Image, kDropletSprites> dropletSprites;

    // What the caption shows, read on the tick.
    std::int64_t captionCounter = -1;
    int captionRefresh = 0;
    juce::String category, position, name;
    juce::StringArray tags;
    int section = 0;
};

} // namespace pl
