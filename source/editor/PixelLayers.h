#pragma once

// Plain pixel loops for the spring's animated picture. The framework's
// renderer draws a picture pixel by pixel through its edge tables and clip
// regions; these loops work on whole rows of premultiplied ARGB pixels (the
// framework's in-memory layout), which the compiler turns into vector code,
// several times faster for the hundreds of soft particles drawn every frame.
// Message thread only, like every picture they touch.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace pl::pixels
{

// A writable window onto an ARGB image's pixels (4 bytes each).
struct Layer
{
    std::uint8_t* data = nullptr;
    int width = 0, height = 0, lineStride = 0;

    std::uint8_t* row(int y) const noexcept { return data + (std::ptrdiff_t)y * lineStride; }
};

// A writable window onto an opaque RGB image's pixels (3 bytes each: the
// colour bytes of an ARGB pixel, in the same order, without its alpha).
struct OpaqueLayer
{
    std::uint8_t* data = nullptr;
    int width = 0, height = 0, lineStride = 0;

    std::uint8_t* row(int y) const noexcept { return data + (std::ptrdiff_t)y * lineStride; }
};

// A software ARGB image of the given size, cleared, whose pixels Layer can
// reach directly (the platform's native image types may keep them elsewhere).
juce::Image makeImage(int width, int height);

// A software RGB image (3 bytes a pixel, no alpha) of the given size. The
// framework draws such an image by plain copies where an ARGB one is
// blended pixel by pixel, which is most of the cost of showing a picture
// that is opaque anyway.
juce::Image makeOpaqueImage(int width, int height);

// The pixels of an image made by makeImage. The BitmapData keeps them
// reachable while it lives.
Layer layerOf(juce::Image::BitmapData& bitmap);
OpaqueLayer opaqueLayerOf(juce::Image::BitmapData& bitmap); // of an image made by makeOpaqueImage

void clear(const Layer& dst);

// Copies src, of the same size, over dst (within area only, when given).
void copy(const Layer& dst, const Layer& src);
void copy(const Layer& dst, const Layer& src, juce::Rectangle<int> area);

// Draws src with its top-left corner at (x, y) of dst, source over, with
// the given opacity (0..1). Whatever falls outside dst is left out.
void blendOver(const Layer& dst, const Layer& src, int x, int y, float opacity);
void blendOver(const OpaqueLayer& dst, const Layer& src, int x, int y, float opacity);

// Draws src scaled up twice in both directions (bilinear, pixel centres
// aligned) over dst, source over, within area of dst. dst's size is at most
// twice src's.
void blendOverDoubled(const Layer& dst, const Layer& src, juce::Rectangle<int> area);

// The same over background (opaque, dst's size) into dst: in one pass what
// copying background to an ARGB picture, blending the doubled src over it
// and dropping the alpha would give, byte for byte, within area (and within
// twice src's size; dst's pixels outside are left as they are).
void composeDoubled(const OpaqueLayer& dst, const Layer& background, const Layer& src,
                    juce::Rectangle<int> area);

// An elliptical radial gradient, centre (cx, cy) and radii (rx, ry) in
// pixels, coloured from lut[0] at the centre to lut[255] at the rim; the
// pixels inside the ellipse are replaced, those outside left as they are.
void fillRadial(const Layer& dst, float cx, float cy, float rx, float ry,
                const std::array<juce::PixelARGB, 256>& lut);

} // namespace pl::pixels
