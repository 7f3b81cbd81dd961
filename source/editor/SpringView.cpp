#include "editor/SpringView.h"

#include "editor/PixelLayers.h"
#include "editor/Theme.h"
#include "params/ParamIds.h"
#include "patches/Categories.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

#include <algorithm>
#include <cmath>

namespace pl
{
namespace
{
constexpr int kCaptionX = 20, kCaptionY = 16, kCaptionHeight = 90;
constexpr float kNameFontHeight = 40.0f;
constexpr float kTagFontHeight = 9.5f, kTagPadding = 14.0f, kTagGap = 6.0f;
constexpr float kCaptionRightMargin = 24.0f;
// The caption's identity is read again now and then even without a patch
// change, so that a rename or a new user patch shows.
constexpr int kCaptionRefreshTicks = 30;

// A filled circle of the given radius in the middle of a picture just large enough.
juce::Image disc(float radius, juce::Colour colour)
{
    const int side = 2 * (int)std::ceil(radius) + 2;
    auto image = pixels::makeImage(side, side);
    juce::Graphics g(image);
    const float c = 0.5f * (float)side;
    g.setColour(colour);
    g.fillEllipse(c - radius, c - radius, 2.0f * radius, 2.0f * radius);
    return image;
}

} // namespace

SpringView::SpringView(PumicelightProcessor& p) : processor(p)
{
    setOpaque(true);
    readCaption();
}

juce::Rectangle<int> SpringView::getCaptionArea() const
{
    return {kCaptionX, kCaptionY, juce::roundToInt(0.6f * (float)getWidth()), kCaptionHeight};
}

void SpringView::resized()
{
    motion.setArea((float)getWidth(), (float)getHeight());
    renderBackground();
    renderOverlay();
}

void SpringView::renderBackground()
{
    shownBackground = {};
    const float w = (float)getWidth(), h = (float)getHeight();
    if (w <= 0.0f || h <= 0.0f)
    {
        background = {};
        return;
    }
    background = juce::Image(juce::Image::RGB, 2 * getWidth(), 2 * getHeight(), false);
    juce::Graphics g(background);
    g.addTransform(juce::AffineTransform::scale(2.0f));

    // 1. The ground, dark at the top.
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xff07090c), 0.0f, 0.0f, juce::Colour(0xff15171a), 0.0f, h, false));
    g.fillRect(0.0f, 0.0f, w, h);

    // 2. Fourteen wobbly rings around the spring, like contour lines.
    const juce::Point<float> c{0.47f * w, 0.66f * h};
    const auto ringColour = juce::Colour(0xff9fb4c8);
    for (int i = 0; i < 14; ++i)
    {
        const float r = 120.0f + 34.0f * (float)i;
        juce::Path ring;
        for (int j = 0; j <= 120; ++j)
        {
            const float theta = juce::MathConstants<float>::twoPi * (float)j / 120.0f;
            const float k = 1.0f + 0.07f * std::sin(3.0f * theta + 0.9f * (float)i) +
                            0.05f * std::sin(7.0f * theta + 1.7f * (float)i);
            const juce::Point<float> pt{c.x + r * std::cos(theta) * 1.9f * k,
                                        c.y + r * std::sin(theta) * 0.55f * k};
            if (j == 0)
                ring.startNewSubPath(pt);
            else
                ring.lineTo(pt);
        }
        ring.closeSubPath();
        const bool bright = i % 5 == 0;
        g.setColour(ringColour.withAlpha(bright ? 0.16f : 0.07f));
        g.strokePath(ring, juce::PathStrokeType(bright ? 1.2f : 0.8f));
    }

    // 3. Mineral streaks running off the rim; seeded, so the same every run.
    juce::Random random(1872);
    for (int n = 0; n < 260; ++n)
    {
        const float a = juce::MathConstants<float>::twoPi * random.nextFloat();
        const float length = 30.0f + 110.0f * random.nextFloat();
        const juce::Point<float> start{c.x + 250.0f * std::cos(a), c.y + 72.0f * std::sin(a)};
        const juce::Point<float> end{c.x + std::cos(a) * (250.0f + 1.9f * length),
                                     c.y + std::sin(a) * (72.0f + 0.55f * length)};
        const juce::Point<float> control{(start.x + end.x) * 0.5f + 14.0f * (random.nextFloat() - 0.5f),
                                         (start.y + end.y) * 0.5f + 6.0f * (random.nextFloat() - 0.5f)};
        const float width = 1.0f + 2.5f * random.nextFloat();
        const float hue = 0.72f + 0.2f * random.nextFloat();
        const float alpha = 0.1f + 0.1f * random.nextFloat();
        juce::Path streak;
        streak.startNewSubPath(start);
        streak.quadraticTo(control, end);
        g.setGradientFill(juce::ColourGradient(theme::prism(hue).withAlpha(alpha), start,
                                               theme::prism(0.95f).withAlpha(0.0f), end, false));
        g.strokePath(
            streak, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // 4. The vignette over everything.
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0.4f * w, 0.6f * h,
                                           juce::Colours::black.withAlpha((juce::uint8)0xa6), 0.0f, 0.0f,
                                           true));
    g.fillRect(0.0f, 0.0f, w, h);
}

void SpringView::renderOverlay()
{
    // Half the pixels the screen shows, so at a scale other than 1 the
    // spring is as sharp as at 1.
    const int ow = std::max(1, (physicalWidth() + 1) / 2), oh = std::max(1, (physicalHeight() + 1) / 2);
    if (!overlay.isValid() || overlay.getWidth() != ow || overlay.getHeight() != oh)
        overlay = pixels::makeImage(ow, oh);
    juce::Image::BitmapData bitmap(overlay, juce::Image::BitmapData::readWrite);
    const auto layer = pixels::layerOf(bitmap);
    pixels::clear(layer);

    // The spring is coloured by one radial gradient from the middle to the rim.
    juce::ColourGradient gradient;
    const auto& bands = spectrum.levels();
    const float clock = motion.getClock();
    for (int i = 0; i < SpringSpectrum::kBands; ++i)
    {
        const float band = bands[(size_t)i];
        const float at =
            std::clamp((float)i / 8.0f + 0.01f * band + 0.003f * std::sin(0.7f * clock + (float)i * 1.3f),
                       0.001f, 0.99f);
        // Clearer water in the middle, thinner mats towards the rim.
        const float t = (float)i / 8.0f;
        gradient.addColour(
            at,
            theme::prism(t).withMultipliedBrightness(0.85f + 0.35f * band).withAlpha(0.86f - 0.4f * t * t));
    }
    // The rim melts into the ground.
    gradient.addColour(1.0, theme::prism(1.0f).withAlpha(0.0f));
    gradient.addColour(
        0.0, theme::prism(0.0f).withMultipliedBrightness(0.85f + 0.35f * bands[0]).withAlpha(0.86f));
    gradient.createLookupTable(springColours.data(), (int)springColours.size());

    const float toOverlay = 0.5f * pixelScale;
    const auto c = motion.getCentre() * toOverlay;
    pixels::fillRadial(layer, c.x, c.y, kSpringRadius * toOverlay, kSpringRadius * kSpringSquash * toOverlay,
                       springColours);
}

bool SpringView::readCaption()
{
    const auto oldCategory = category, oldPosition = position, oldName = name;
    const auto oldTags = tags;
    const int oldSection = section;
    const auto counter = processor.getPatchCounter();
    if (counter != captionCounter || ++captionRefresh >= kCaptionRefreshTicks)
    {
        captionCounter = counter;
        captionRefresh = 0;
        const auto current = processor.current();
        const int cat = juce::jlimit(0, kNumCategories - 1, current.category);
        category = juce::String(kCategoryNames[(size_t)cat]).toUpperCase();
        const int size = processor.getLibrary().count(cat);
        position = current.index >= 0 ? juce::String(current.index + 1) + " / " + juce::String(size)
                                      : juce::String();
        name = current.name;
    }

    juce::StringArray now;
    if (processor.isComparing())
        now.add("COMPARE");
    else if (processor.isModified())
        now.add("EDIT");
    if (processor.engine.display.hold.load(std::memory_order_relaxed)) now.add("HOLD");
    if (processor.getValue(pid::arp_on) > 0.5f) now.add("ARP");
    tags = now;
    section = juce::jlimit(0, 8, processor.getSurface().getSection());
    return category != oldCategory || position != oldPosition || name != oldName || tags != oldTags ||
           section != oldSection;
}

void SpringView::tick(float dt)
{
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    auto& engine = processor.engine;
    spectrum.update(engine.scope, dt);

    SpringMotion::Inputs in;
    in.outputLevel = engine.display.level.load(std::memory_order_relaxed);
    in.geyser = engine.display.geyserOutput.load(std::memory_order_relaxed);
    in.steam = processor.getValue(pid::st_on) > 0.5f ? processor.getValue(pid::st_level) : 0.0f;
    in.patchCounter = processor.getPatchCounter();
    motion.step(dt, in);

    captionChanged = readCaption() || captionChanged;
    // A quiet spring (no sound, no eruption, the caption settled: only the
    // slow steam of an idle spring, rising about a pixel in a twentieth of
    // a second) is shown eight times a second, which its drift allows, and
    // an idle window then costs a fraction of a moving one.
    quiet = motion.getActivity() < 0.002f && motion.getGeyser() < 0.002f && motion.getDroplets().empty() &&
            motion.getCaptionFade() > 0.99f;
    sinceQuietFrame += dt;
    if (quiet && sinceQuietFrame < kQuietFrameSeconds) return;
    sinceQuietFrame = 0.0f;
    renderOverlay();

    // Only what moves is painted again: the spring and the particles where
    // they are now and where they were, and the caption while it changes.
    auto moving = movingArea();
    if (captionChanged || motion.getCaptionFade() < 0.999f)
        moving = moving.getUnion(getLocalBounds().withHeight(kCaptionY + kCaptionHeight));
    captionChanged = false;
    repaint(moving.getUnion(lastMoving));
    lastMoving = moving;
}

juce::Rectangle<int> SpringView::movingArea() const
{
    // The doubled layer spreads each of its pixels over its neighbours: a
    // margin of a few pixels covers that and the sprites' rounding.
    constexpr float kMargin = 4.0f;
    const auto c = motion.getCentre();
    auto area = juce::Rectangle<float>(c.x - kSpringRadius, c.y - kSpringRadius * kSpringSquash,
                                       2.0f * kSpringRadius, 2.0f * kSpringRadius * kSpringSquash);
    for (const auto& p : motion.getSteam())
    {
        const float w = p.size + kSteamSpriteStep; // the sprite's bucket rounds up by at most a step
        area = area.getUnion({p.x - 0.5f * w, p.y - 0.3f * w, w, 0.6f * w});
    }
    for (const auto& p : motion.getDroplets())
    {
        const float r = std::max(0.22f * p.size + 1.0f, 2.0f);
        area = area.getUnion({p.x - r, p.y - r, 2.0f * r, 2.0f * r});
    }
    return area.expanded(kMargin).getSmallestIntegerContainer().getIntersection(getLocalBounds());
}

int SpringView::physicalWidth() const
{
    return std::max(1, juce::roundToInt(pixelScale * (float)getWidth()));
}

int SpringView::physicalHeight() const
{
    return std::max(1, juce::roundToInt(pixelScale * (float)getHeight()));
}

void SpringView::paint(juce::Graphics& g)
{
    if (!background.isValid())
    {
        g.fillAll(theme::bg);
        return;
    }
    // The picture is composed in the pixels the screen shows and copied
    // once, so that nothing is resampled on every frame.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (std::abs(scale - pixelScale) > 1.0e-4f)
    {
        pixelScale = scale;
        forgetPixels();
    }
    composeFrame(g.getClipBounds());
    g.drawImageTransformed(frame,
                           juce::AffineTransform::scale((float)getWidth() / (float)frame.getWidth(),
                                                        (float)getHeight() / (float)frame.getHeight()));
    paintCaption(g);
}

void SpringView::forgetPixels()
{
    shownBackground = {};
    steamSprites = {};
    haloSprites = {};
    dropletCore = {};
    renderOverlay();
}

void SpringView::composeFrame(juce::Rectangle<int> shown)
{
    const int pw = physicalWidth(), ph = physicalHeight();
    if (!shownBackground.isValid() || shownBackground.getWidth() != pw || shownBackground.getHeight() != ph)
    {
        // Scaling the double-size background down on every frame cost more
        // than the rest of the frame together: it is scaled once per size.
        shownBackground = pixels::makeImage(pw, ph);
        juce::Graphics g(shownBackground);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(background, 0, 0, pw, ph, 0, 0, background.getWidth(), background.getHeight());
    }
    if (!frame.isValid() || frame.getWidth() != pw || frame.getHeight() != ph)
        frame = pixels::makeOpaqueImage(pw, ph);
    if (!overlay.isValid() || overlay.getWidth() != (pw + 1) / 2 || overlay.getHeight() != (ph + 1) / 2)
        renderOverlay();
    if (!layer.isValid() || layer.getWidth() != overlay.getWidth() ||
        layer.getHeight() != overlay.getHeight())
        layer = pixels::makeImage(overlay.getWidth(), overlay.getHeight());

    // Only the pixels this paint shows are composed (the framework clips
    // the paint to what was asked to repaint).
    const auto area = (shown.toFloat() * pixelScale)
                          .getSmallestIntegerContainer()
                          .expanded(2)
                          .getIntersection(frame.getBounds());
    // The layer's pixels under it, with the neighbours the doubling reads.
    const auto halfArea = juce::Rectangle<int>::leftTopRightBottom(
        area.getX() / 2 - 1, area.getY() / 2 - 1, area.getRight() / 2 + 2, area.getBottom() / 2 + 2);

    // The half-size layer: the spring, then the steam and the droplets'
    // halos, all soft enough that half the pixels show them as well.
    {
        juce::Image::BitmapData overlayBits(overlay, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData layerBits(layer, juce::Image::BitmapData::readWrite);
        const auto half = pixels::layerOf(layerBits);
        pixels::copy(half, pixels::layerOf(overlayBits), halfArea);
        paintParticles(half, halfArea);
    }
    juce::Image::BitmapData frameBits(frame, juce::Image::BitmapData::readWrite);
    juce::Image::BitmapData backgroundBits(shownBackground, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData layerBits(layer, juce::Image::BitmapData::readOnly);
    const auto full = pixels::opaqueLayerOf(frameBits);
    pixels::composeDoubled(full, pixels::layerOf(backgroundBits), pixels::layerOf(layerBits), area);
    paintDropletCores(full, area);
}

void SpringView::paintParticles(const pixels::Layer& half, juce::Rectangle<int> within)
{
    const float toLayer = 0.5f * pixelScale;
    // Steam: soft pale wisps that swell in and fade out over their life.
    for (const auto& p : motion.getSteam())
    {
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float alpha = 0.11f * std::sin(juce::MathConstants<float>::pi * life);
        if (alpha <= 0.002f) continue;
        drawSprite(half, within, steamSprite(p.size), p.x * toLayer, p.y * toLayer, alpha);
    }
    // Droplets: a faint halo here, the bright speck in the full-size frame;
    // both fade as the droplet falls away.
    for (const auto& p : motion.getDroplets())
    {
        const float fadeOut = 1.0f - std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        if (fadeOut <= 0.002f) continue;
        drawSprite(half, within, haloSprite(0.22f * p.size), p.x * toLayer, p.y * toLayer, fadeOut);
    }
}

void SpringView::paintDropletCores(const pixels::OpaqueLayer& full, juce::Rectangle<int> within)
{
    if (motion.getDroplets().empty()) return;
    if (!dropletCore.isValid())
    {
        // A speck 3.2 pixels across at scale 1.
        dropletCore = disc(1.6f * pixelScale, juce::Colour(0xfff2fbff).withAlpha(0.85f));
    }
    for (const auto& p : motion.getDroplets())
    {
        const float fadeOut = 1.0f - std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        if (fadeOut <= 0.002f) continue;
        drawSprite(full, within, dropletCore, p.x * pixelScale, p.y * pixelScale, fadeOut);
    }
}

template <typename Target>
void SpringView::drawSprite(const Target& target, juce::Rectangle<int> within, const juce::Image& sprite,
                            float x, float y, float alpha)
{
    const juce::Rectangle<int> at(juce::roundToInt(x - 0.5f * (float)sprite.getWidth()),
                                  juce::roundToInt(y - 0.5f * (float)sprite.getHeight()), sprite.getWidth(),
                                  sprite.getHeight());
    if (!at.intersects(within)) return; // not shown by this paint
    juce::Image::BitmapData bits(sprite, juce::Image::BitmapData::readOnly);
    pixels::blendOver(target, pixels::layerOf(bits), at.getX(), at.getY(), alpha);
}

const juce::Image& SpringView::steamSprite(float size)
{
    // Sizes in steps of kSteamSpriteStep pixels; a wisp grows by less than a
    // step in a few frames, so the steps do not show.
    const int bucket = std::clamp(juce::roundToInt(size / kSteamSpriteStep), 1, kSteamSprites - 1);
    auto& sprite = steamSprites[(size_t)bucket];
    if (sprite.isValid()) return sprite;

    const float width = kSteamSpriteStep * (float)bucket * 0.5f * pixelScale, height = 0.6f * width;
    sprite = pixels::makeImage((int)std::ceil(width) + 2, (int)std::ceil(height) + 2);
    juce::Graphics g(sprite);
    const juce::Point<float> c(0.5f * (float)sprite.getWidth(), 0.5f * (float)sprite.getHeight());
    const juce::Colour colour(0xffdfe8ee);
    g.addTransform(juce::AffineTransform::scale(1.0f, 0.6f, c.x, c.y));
    juce::ColourGradient soft(colour, c, colour.withAlpha(0.0f), c.translated(0.5f * width, 0.0f), true);
    soft.addColour(0.55, colour);
    g.setGradientFill(soft);
    g.fillEllipse(c.x - 0.5f * width, c.y - 0.5f * width, width, width);
    return sprite;
}

const juce::Image& SpringView::haloSprite(float halo)
{
    const int bucket = std::clamp(juce::roundToInt(halo), 2, kHaloSprites - 1);
    auto& sprite = haloSprites[(size_t)bucket];
    if (sprite.isValid()) return sprite;

    sprite = disc((float)bucket * 0.5f * pixelScale, theme::prism(0.3f).withAlpha(0.18f));
    return sprite;
}

float SpringView::tagsWidth() const
{
    const auto tagFont = theme::font(kTagFontHeight, true);
    float width = 0.0f;
    for (const auto& tag : tags)
        width += tagFont.getStringWidthFloat(tag) + kTagPadding + kTagGap;
    return width;
}

juce::String SpringView::getShownCaptionName() const
{
    const auto nameFont = theme::light(kNameFontHeight);
    const float room = (float)getWidth() - (float)kCaptionX - 8.0f - kCaptionRightMargin -
                       (tags.isEmpty() ? 0.0f : 16.0f + tagsWidth());
    if (nameFont.getStringWidthFloat(name) <= room) return name;
    const juce::String mark = juce::String::charToString((juce::juce_wchar)0x2026);
    juce::String kept = name;
    while (kept.isNotEmpty() && nameFont.getStringWidthFloat(kept.trimEnd() + mark) > room)
        kept = kept.dropLastCharacters(1);
    return kept.trimEnd() + mark;
}

void SpringView::paintCaption(juce::Graphics& g) const
{
    const float alpha = std::min(1.2f * motion.getCaptionFade(), 1.0f);
    if (alpha <= 0.0f) return;
    const float x = (float)kCaptionX + 8.0f;
    const float y = (float)kCaptionY + 10.0f;

    const auto titleFont = theme::kerned(theme::font(11.0f, true), 0.18f);
    g.setFont(titleFont);
    g.setColour(theme::section(section).withAlpha((juce::uint8)0xe6).withMultipliedAlpha(alpha));
    g.drawSingleLineText(category + "   " + position, (int)x, (int)(y + 11.0f));

    const auto nameFont = theme::light(kNameFontHeight);
    g.setFont(nameFont);
    g.setColour(theme::text.withMultipliedAlpha(alpha));
    const float nameBaseline = y + 18.0f + nameFont.getAscent();
    const auto shown = getShownCaptionName();
    g.drawSingleLineText(shown, (int)x, (int)nameBaseline);

    // The status tags, after the name.
    const auto tagFont = theme::font(kTagFontHeight, true);
    g.setFont(tagFont);
    float tx = x + nameFont.getStringWidthFloat(shown) + 16.0f;
    const float th = 18.0f;
    const float ty = nameBaseline - 0.5f * nameFont.getAscent() - 0.5f * th;
    for (const auto& tag : tags)
    {
        const float tw = tagFont.getStringWidthFloat(tag) + kTagPadding;
        g.setColour(theme::sulfur.withAlpha((juce::uint8)0x2e).withMultipliedAlpha(alpha));
        g.fillRoundedRectangle(tx, ty, tw, th, 4.0f);
        g.setColour(theme::sulfur.withMultipliedAlpha(alpha));
        g.drawText(tag, juce::Rectangle<float>(tx, ty, tw, th), juce::Justification::centred, false);
        tx += tw + kTagGap;
    }
}

void SpringView::mouseUp(const juce::MouseEvent& event)
{
    if (getCaptionArea().contains(event.getPosition()) && onCaptionClick) onCaptionClick();
}

} // namespace pl
