// The spring's pixel loops against the framework's own drawing of the same
// pictures: source over with an opacity, clipped at every edge, and the
// doubled layer; within a step or two of rounding per channel.

#include "editor/PixelLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace pl::test
{
namespace
{

// A soft disc on a clear background, premultiplied as the sprites are.
juce::Image softDisc(int side, juce::Colour colour)
{
    auto image = pixels::makeImage(side, side);
    juce::Graphics g(image);
    const float c = 0.5f * (float)side;
    juce::ColourGradient soft(colour, c, c, colour.withAlpha(0.0f), (float)side, c, true);
    g.setGradientFill(soft);
    g.fillEllipse(0.0f, 0.0f, (float)side, (float)side);
    return image;
}

// A busy opaque ground: a gradient with a few stripes.
juce::Image ground(int width, int height)
{
    auto image = pixels::makeImage(width, height);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff203040), 0.0f, 0.0f, juce::Colour(0xffe0c080),
                                           (float)width, (float)height, false));
    g.fillAll();
    g.setColour(juce::Colour(0xff102010));
    for (int x = 0; x < width; x += 7)
        g.fillRect(x, 0, 2, height);
    return image;
}

int largestChannelDifference(const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            most = std::max({most, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                             std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
        }
    return most;
}

TEST(PixelLayers, BlendOverMatchesTheFrameworkAtEveryEdgeAndOpacity)
{
    const auto sprite = softDisc(40, juce::Colour(0xffdfe8ee));
    struct Case
    {
        int x, y;
        float opacity;
    };
    // Inside, over each edge and corner, wholly outside, and the opacities
    // from faint to full.
    const Case cases[] = {{30, 20, 1.0f}, {30, 20, 0.11f},  {-15, 10, 0.5f}, {90, 10, 0.8f},  {40, -25, 0.3f},
                          {40, 55, 1.0f}, {-20, -20, 1.0f}, {95, 60, 0.6f},  {200, 10, 1.0f}, {10, 10, 0.0f}};
    for (const auto& c : cases)
    {
        auto ours = ground(120, 80), theirs = ground(120, 80);
        {
            juce::Image::BitmapData dst(ours, juce::Image::BitmapData::readWrite);
            juce::Image::BitmapData src(sprite, juce::Image::BitmapData::readOnly);
            pixels::blendOver(pixels::layerOf(dst), pixels::layerOf(src), c.x, c.y, c.opacity);
        }
        {
            juce::Graphics g(theirs);
            g.setOpacity(c.opacity);
            g.drawImageAt(sprite, c.x, c.y);
        }
        EXPECT_LE(largestChannelDifference(ours, theirs), 2) << c.x << "," << c.y << " at " << c.opacity;
    }
}

TEST(PixelLayers, TheDoubledLayerLandsWhereTheFrameworksScaledDrawingPutsIt)
{
    // A half-size layer with a disc off centre, drawn twice as large over
    // the ground: the same picture as the framework's smooth scaling, and
    // the ground untouched where the layer is clear.
    auto half = pixels::makeImage(60, 40);
    {
        juce::Graphics g(half);
        g.drawImageAt(softDisc(24, juce::Colour(0xff6fd0c0).withAlpha(0.8f)), 8, 6);
    }
    auto ours = ground(120, 80), theirs = ground(120, 80);
    const auto untouched = ground(120, 80);
    {
        juce::Image::BitmapData dst(ours, juce::Image::BitmapData::readWrite);
        juce::Image::BitmapData src(half, juce::Image::BitmapData::readOnly);
        pixels::blendOverDoubled(pixels::layerOf(dst), pixels::layerOf(src), {0, 0, 120, 80});
    }
    {
        juce::Graphics g(theirs);
        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        g.drawImageTransformed(half, juce::AffineTransform::scale(2.0f));
    }
    // Bilinear filters differ in how they weigh the edges: a few steps.
    EXPECT_LE(largestChannelDifference(ours, theirs), 6);
    const auto clear = juce::Rectangle<int>(90, 0, 30, 80);
    EXPECT_EQ(largestChannelDifference(ours.getClippedImage(clear), untouched.getClippedImage(clear)), 0);
    EXPECT_GT(largestChannelDifference(ours.getClippedImage({16, 12, 48, 48}),
                                       untouched.getClippedImage({16, 12, 48, 48})),
              40)
        << "the disc is there, twice its size";

    // Limited to an area: the same pixels inside it, none outside.
    auto part = ground(120, 80);
    const juce::Rectangle<int> area(30, 25, 21, 17);
    {
        juce::Image::BitmapData dst(part, juce::Image::BitmapData::readWrite);
        juce::Image::BitmapData src(half, juce::Image::BitmapData::readOnly);
        pixels::blendOverDoubled(pixels::layerOf(dst), pixels::layerOf(src), area);
    }
    EXPECT_EQ(largestChannelDifference(part.getClippedImage(area), ours.getClippedImage(area)), 0);
    for (const auto outside : {juce::Rectangle<int>(0, 0, 120, 25), juce::Rectangle<int>(0, 42, 120, 38),
                               juce::Rectangle<int>(0, 25, 30, 17), juce::Rectangle<int>(51, 25, 69, 17)})
        EXPECT_EQ(largestChannelDifference(part.getClippedImage(outside), untouched.getClippedImage(outside)),
                  0);
}

// The opaque picture the screen takes is the ARGB composition without its
// alpha, byte for byte: the doubled layer over the ground in one pass, then
// a sprite over that, against copying, blending and dropping the alpha.
TEST(PixelLayers, TheOpaqueCompositionIsTheArgbOneWithoutItsAlpha)
{
    auto half = pixels::makeImage(60, 40);
    {
        juce::Graphics g(half);
        g.drawImageAt(softDisc(24, juce::Colour(0xff6fd0c0).withAlpha(0.8f)), 8, 6);
    }
    const auto sprite = softDisc(12, juce::Colour(0xfff2fbff));
    const auto background = ground(120, 80);
    for (const auto area : {juce::Rectangle<int>(0, 0, 120, 80), juce::Rectangle<int>(13, 9, 41, 30),
                            juce::Rectangle<int>(100, 70, 40, 40)})
    {
        auto argb = ground(120, 80);
        auto opaque = pixels::makeOpaqueImage(120, 80);
        {
            juce::Image::BitmapData dst(argb, juce::Image::BitmapData::readWrite);
            juce::Image::BitmapData src(half, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData speck(sprite, juce::Image::BitmapData::readOnly);
            pixels::blendOverDoubled(pixels::layerOf(dst), pixels::layerOf(src), area);
            pixels::blendOver(pixels::layerOf(dst), pixels::layerOf(speck), 30, 20, 0.7f);

            juce::Image::BitmapData out(opaque, juce::Image::BitmapData::readWrite);
            juce::Image::BitmapData ground(background, juce::Image::BitmapData::readOnly);
            pixels::composeDoubled(pixels::opaqueLayerOf(out), pixels::layerOf(ground), pixels::layerOf(src),
                                   area);
            pixels::blendOver(pixels::opaqueLayerOf(out), pixels::layerOf(speck), 30, 20, 0.7f);
        }
        // Outside the area the opaque picture was never composed.
        const auto shown = area.getIntersection({0, 0, 120, 80});
        int mismatches = 0;
        for (int y = shown.getY(); y < shown.getBottom(); ++y)
            for (int x = shown.getX(); x < shown.getRight(); ++x)
                if (argb.getPixelAt(x, y).getARGB() != opaque.getPixelAt(x, y).getARGB()) ++mismatches;
        EXPECT_EQ(mismatches, 0) << area.toString();
    }
}

TEST(PixelLayers, FillRadialColoursFromTheCentreToTheRimAndLeavesTheRest)
{
    std::array<juce::PixelARGB, 256> lut{};
    for (int i = 0; i < 256; ++i)
        lut[(size_t)i] = juce::PixelARGB(255, (juce::uint8)(255 - i), 0, (juce::uint8)i);
    auto image = pixels::makeImage(100, 40);
    {
        juce::Image::BitmapData bits(image, juce::Image::BitmapData::readWrite);
        pixels::fillRadial(pixels::layerOf(bits), 50.0f, 20.0f, 40.0f, 10.0f, lut);
    }
    EXPECT_GT(image.getPixelAt(50, 20).getRed(), 240) << "the centre takes the first colour";
    EXPECT_GT(image.getPixelAt(88, 20).getBlue(), 200) << "near the rim, the last";
    EXPECT_EQ(image.getPixelAt(50, 5).getAlpha(), 0) << "above the ellipse: untouched";
    EXPECT_EQ(image.getPixelAt(95, 20).getAlpha(), 0) << "beyond its rim: untouched";
    EXPECT_EQ(image.getPixelAt(30, 24).getAlpha(), 255) << "inside, off the axes";
}

} // namespace
} // namespace pl::test
