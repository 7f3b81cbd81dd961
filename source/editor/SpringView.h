#pragma once

// The big picture at the top of the editor: a hot spring seen from above,
// its coloured rings pulsing with the spectrum of the sound, steam rising
// from it and droplets thrown up while the geyser erupts, with the current
// patch's category, position and name written over it.
//
// The still parts (gradient, rings, rim strokes, vignette) are rendered once
// per size at twice the size; each tick re-renders only the spring itself,
// at half size, and each paint composes the frame with plain pixel loops
// (PixelLayers.h). Message thread only: it reads the processor's atomics, the
// engine's published values and output scope, and the current patch when
// the patch counter moves.

#include "editor/PixelLayers.h"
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
    // Advances the animation by dt seconds and repaints (every second call
    // while the spring is quiet).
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
    // No sound, no eruption, the caption settled: only the idle steam moves.
    bool isQuiet() const noexcept { return quiet; }
    // The name as the caption draws it: whole when it fits beside the tags
    // inside the view, else cut with an ellipsis that shows it goes on.
    juce::String getShownCaptionName() const;
    juce::StringArray getTags() const { return tags; }

private:
    void renderBackground();
    void renderOverlay();
    // Reads what the caption shows; true when any of it changed.
    bool readCaption();
    // Where the spring and the particles are, in the view's pixels.
    juce::Rectangle<int> movingArea() const;
    // The pixels the screen shows for this view, at the last paint's scale.
    int physicalWidth() const;
    int physicalHeight() const;
    void forgetPixels();
    // Composes the frame's pixels under shown (in the view's pixels).
    void composeFrame(juce::Rectangle<int> shown);
    // The particles whose pictures reach into within (in the target's pixels).
    void paintParticles(const pixels::Layer& half, juce::Rectangle<int> within);
    void paintDropletCores(const pixels::OpaqueLayer& full, juce::Rectangle<int> within);
    template <typename Target>
    static void drawSprite(const Target& target, juce::Rectangle<int> within, const juce::Image& sprite,
                           float centreX, float centreY, float alpha);
    const juce::Image& steamSprite(float size);
    const juce::Image& haloSprite(float halo);
    void paintCaption(juce::Graphics&) const;
    float tagsWidth() const;

    // The spring: an ellipse of radii 250 and 72 around the centre, in the
    // view's pixels, as the rim strokes of the background start there.
    static constexpr float kSpringRadius = 250.0f;
    static constexpr float kSpringSquash = 72.0f / 250.0f;

    PumicelightProcessor& processor;
    SpringSpectrum spectrum;
    SpringMotion motion;
    // background: the still picture at twice the view's size. The others
    // are in the screen's pixels (pixelScale of the view's): the background
    // scaled once to them, the overlay (the spring, re-rendered each tick)
    // and the layer (the overlay with the particles) at half of them, and
    // the frame composed of them all for each paint, opaque (no alpha), as
    // the screen takes it.
    juce::Image background, shownBackground, overlay, layer, frame;
    float pixelScale = 1.0f;
    static constexpr float kQuietFrameSeconds = 0.125f; // a quiet spring is shown this often
    float sinceQuietFrame = 0.0f;
    bool quiet = false;
    bool captionChanged = true;
    juce::Rectangle<int> lastMoving; // what the last tick asked to repaint
    std::array<juce::PixelARGB, 256> springColours{};

    // The particles' pictures, made on first use at the current scale: steam
    // by width in steps of kSteamSpriteStep, halos by radius in pixels, both
    // for the half-size layer, and the droplets' one speck.
    static constexpr float kSteamSpriteStep = 4.0f;
    static constexpr int kSteamSprites = 56; // wisps grow to about 170 pixels
    static constexpr int kHaloSprites = 32;  // halos grow to about 27 pixels
    std::array<juce::Image, kSteamSprites> steamSprites;
    std::array<juce::Image, kHaloSprites> haloSprites;
    juce::Image dropletCore;

    // What the caption shows, read on the tick.
    std::int64_t captionCounter = -1;
    int captionRefresh = 0;
    juce::String category, position, name;
    juce::StringArray tags;
    int section = 0;
};

} // namespace pl
