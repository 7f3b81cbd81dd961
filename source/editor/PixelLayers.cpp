#include "editor/PixelLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pl::pixels
{
namespace
{

// The loops below run over every pixel the spring's frame shows, sixty
// times a second. Where the processor has AVX2 they run in its 32-byte
// vectors and its byte shuffles, which also take the three-byte pixels of
// the opaque frame (plain x86-64 has no byte shuffle, and a loop over such
// pixels stays scalar); elsewhere in plain x86-64 vectors. Each entry point
// is compiled once for each (chosen when the program loads), with all it
// calls inlined into it so that the helpers are compiled for each too.
//
// ThreadSanitizer instruments the function that picks a clone, and the
// loader calls that function while it relocates the program, before the
// sanitizer's runtime is up: the program would crash before main. Its
// builds therefore take the plain x86-64 form alone. Clang refuses to
// combine clones with flatten; it inlines the small helpers below into each
// clone by itself (a callee built for fewer features may go into a caller
// built for more), so its builds keep the clones and drop the flatten.
#if defined(__SANITIZE_THREAD__)
#define PL_PIXEL_LOOPS __attribute__((flatten))
#elif defined(__clang__)
#define PL_PIXEL_LOOPS __attribute__((target_clones("avx2", "default")))
#else
#define PL_PIXEL_LOOPS __attribute__((target_clones("avx2", "default"), flatten))
#endif

// Source over for one row of n pixels: dst = src·o + dst·(1 − alpha(src)·o),
// with o in 0..256 and every product in 16 bits. The result never exceeds
// 255: a premultiplied channel is at most its alpha a, and
// a + floor(d·(256 − a)/256) ≤ 255 for every d ≤ 255. The destination has
// 4 bytes a pixel (ARGB) or 3 (opaque RGB: the same colour bytes in the same
// order, no alpha, and blending over opaque pixels leaves them opaque).
template <int DstStride>
inline void blendRow(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, int n, unsigned o)
{
    for (int i = 0; i < n; ++i)
    {
        const unsigned a = (s[4 * i + 3] * o) >> 8;
        const unsigned keep = 256u - a;
        for (int c = 0; c < DstStride; ++c)
            d[DstStride * i + c] =
                (std::uint8_t)(((s[4 * i + c] * o) >> 8) + ((d[DstStride * i + c] * keep) >> 8));
    }
}

static_assert((int)juce::PixelRGB::indexB == (int)juce::PixelARGB::indexB &&
                  (int)juce::PixelRGB::indexG == (int)juce::PixelARGB::indexG &&
                  (int)juce::PixelRGB::indexR == (int)juce::PixelARGB::indexR,
              "the colour bytes of the two pixel formats are in different orders");

template <int DstStride>
void blendOverAt(std::uint8_t* dst, int dstWidth, int dstHeight, int dstLineStride, const Layer& src, int x,
                 int y, float opacity)
{
    const unsigned o = (unsigned)juce::jlimit(0, 256, juce::roundToInt(opacity * 256.0f));
    if (o == 0) return;
    const int left = std::max(0, -x), right = std::min(src.width, dstWidth - x);
    const int top = std::max(0, -y), bottom = std::min(src.height, dstHeight - y);
    if (left >= right) return;
    for (int sy = top; sy < bottom; ++sy)
        blendRow<DstStride>(dst + (std::ptrdiff_t)(y + sy) * dstLineStride + DstStride * (x + left),
                            src.row(sy) + 4 * left, right - left, o);
}

// Calls row(Y, pixels) for each row Y of area with src doubled (bilinear,
// pixel centres aligned): pixels holds the row's ARGB pixels from column 0,
// of which those from area's left edge are set. Returns without calling when
// area lies outside twice src's size.
template <typename Row> void forEachDoubledRow(const Layer& src, juce::Rectangle<int> area, Row&& row)
{
    if (src.width <= 0 || src.height <= 0) return;
    area = area.getIntersection({0, 0, 2 * src.width, 2 * src.height});
    if (area.isEmpty()) return;
    const int w = area.getRight();
    // Destination pixel X samples the source at X/2 − 1/4: an even X takes
    // 3/4 of source pixel X/2 and 1/4 of the one before it, an odd X 3/4 of
    // (X−1)/2 and 1/4 of the one after (clamped at the edges); rows alike.
    // One row widened in 16 bits, each channel four times its value.
    // Room for the whole widened source row, of which the first w are used.
    std::vector<std::uint16_t> wideA((size_t)src.width * 8), wideB((size_t)src.width * 8);
    std::vector<std::uint8_t> out((size_t)w * 4);
    const auto widen = [&](int sy, std::vector<std::uint16_t>& wide)
    {
        const std::uint8_t* __restrict s = src.row(std::clamp(sy, 0, src.height - 1));
        std::uint16_t* __restrict out = wide.data();
        const int last = src.width - 1;
        // The first and last source pixels have no neighbour outside: they
        // stand in for it.
        const auto pair = [&](int i, int before, int after)
        {
            for (int c = 0; c < 4; ++c)
            {
                out[8 * i + c] = (std::uint16_t)(3 * s[4 * i + c] + s[4 * before + c]);
                out[8 * i + 4 + c] = (std::uint16_t)(3 * s[4 * i + c] + s[4 * after + c]);
            }
        };
        pair(0, 0, std::min(1, last));
        for (int i = 1; i < last; ++i)
            pair(i, i - 1, i + 1);
        if (last > 0) pair(last, last - 1, last);
    };
    int widenedNear = -2, widenedFar = -2;
    const int left = area.getX();
    for (int Y = area.getY(); Y < area.getBottom(); ++Y)
    {
        const int near = Y >> 1;
        const int far = std::clamp((Y & 1) ? near + 1 : near - 1, 0, src.height - 1);
        // Adjacent rows share source rows: widen each once.
        if (widenedNear != near)
        {
            if (widenedFar == near)
            {
                std::swap(wideA, wideB);
                std::swap(widenedNear, widenedFar);
            }
            else
            {
                widen(near, wideA);
                widenedNear = near;
            }
        }
        if (widenedFar != far)
        {
            widen(far, wideB);
            widenedFar = far;
        }
        for (size_t i = 4 * (size_t)left; i < (size_t)w * 4; ++i)
            out[i] = (std::uint8_t)((3u * wideA[i] + wideB[i] + 8u) >> 4);
        row(Y, out.data());
    }
}

// Whether any of n ARGB pixels is not fully transparent. Every pixel is
// looked at: without an early exit the loop runs in vectors, and a row's
// first shown pixel is usually far from its start.
bool anyShown(const std::uint8_t* pixels, int n)
{
    std::uint8_t alphas = 0;
    for (int i = 0; i < n; ++i)
        alphas |= pixels[4 * i + 3];
    return alphas != 0;
}

} // namespace

juce::Image makeImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, std::max(1, width), std::max(1, height), true,
                       juce::SoftwareImageType());
}

juce::Image makeOpaqueImage(int width, int height)
{
    return juce::Image(juce::Image::RGB, std::max(1, width), std::max(1, height), true,
                       juce::SoftwareImageType());
}

Layer layerOf(juce::Image::BitmapData& bitmap)
{
    jassert(bitmap.pixelStride == 4);
    return {bitmap.data, bitmap.width, bitmap.height, bitmap.lineStride};
}

void clear(const Layer& dst)
{
    for (int y = 0; y < dst.height; ++y)
        std::memset(dst.row(y), 0, (size_t)dst.width * 4);
}

void copy(const Layer& dst, const Layer& src)
{
    copy(dst, src, {0, 0, dst.width, dst.height});
}

void copy(const Layer& dst, const Layer& src, juce::Rectangle<int> area)
{
    area = area.getIntersection({0, 0, std::min(dst.width, src.width), std::min(dst.height, src.height)});
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::memcpy(dst.row(y) + 4 * area.getX(), src.row(y) + 4 * area.getX(), (size_t)area.getWidth() * 4);
}

OpaqueLayer opaqueLayerOf(juce::Image::BitmapData& bitmap)
{
    jassert(bitmap.pixelFormat == juce::Image::RGB && bitmap.pixelStride == 3);
    return {bitmap.data, bitmap.width, bitmap.height, bitmap.lineStride};
}

PL_PIXEL_LOOPS void blendOver(const Layer& dst, const Layer& src, int x, int y, float opacity)
{
    blendOverAt<4>(dst.data, dst.width, dst.height, dst.lineStride, src, x, y, opacity);
}

PL_PIXEL_LOOPS void blendOver(const OpaqueLayer& dst, const Layer& src, int x, int y, float opacity)
{
    blendOverAt<3>(dst.data, dst.width, dst.height, dst.lineStride, src, x, y, opacity);
}

PL_PIXEL_LOOPS void blendOverDoubled(const Layer& dst, const Layer& src, juce::Rectangle<int> area)
{
    // Within dst and within twice src: the doubled row holds no more.
    area = area.getIntersection(
        {0, 0, std::min(dst.width, 2 * src.width), std::min(dst.height, 2 * src.height)});
    const int left = area.getX(), span = area.getWidth();
    forEachDoubledRow(src, area,
                      [&](int Y, const std::uint8_t* doubled)
                      {
                          // Rows the layer leaves clear cost no blending.
                          if (anyShown(doubled + 4 * left, span))
                              blendRow<4>(dst.row(Y) + 4 * left, doubled + 4 * left, span, 256);
                      });
}

PL_PIXEL_LOOPS void composeDoubled(const OpaqueLayer& dst, const Layer& background, const Layer& src,
                                   juce::Rectangle<int> area)
{
    // Within dst, the background and twice src: the doubled row holds no more.
    area = area.getIntersection({0, 0, std::min({dst.width, background.width, 2 * src.width}),
                                 std::min({dst.height, background.height, 2 * src.height})});
    const int left = area.getX(), span = area.getWidth();
    forEachDoubledRow(src, area,
                      [&](int Y, const std::uint8_t* doubledRow)
                      {
                          std::uint8_t* __restrict d = dst.row(Y) + 3 * left;
                          const std::uint8_t* __restrict b = background.row(Y) + 4 * left;
                          const std::uint8_t* __restrict s = doubledRow + 4 * left;
                          if (!anyShown(s, span))
                          {
                              for (int i = 0; i < span; ++i)
                                  for (int c = 0; c < 3; ++c)
                                      d[3 * i + c] = b[4 * i + c];
                              return;
                          }
                          for (int i = 0; i < span; ++i)
                          {
                              const unsigned keep = 256u - s[4 * i + 3];
                              for (int c = 0; c < 3; ++c)
                                  d[3 * i + c] = (std::uint8_t)(s[4 * i + c] + ((b[4 * i + c] * keep) >> 8));
                          }
                      });
}

PL_PIXEL_LOOPS void fillRadial(const Layer& dst, float cx, float cy, float rx, float ry,
                               const std::array<juce::PixelARGB, 256>& lut)
{
    if (rx <= 0.0f || ry <= 0.0f) return;
    const int top = std::max(0, (int)std::floor(cy - ry)),
              bottom = std::min(dst.height, (int)std::ceil(cy + ry) + 1);
    const int left = std::max(0, (int)std::floor(cx - rx)),
              right = std::min(dst.width, (int)std::ceil(cx + rx) + 1);
    for (int y = top; y < bottom; ++y)
    {
        const float dy = ((float)y + 0.5f - cy) / ry;
        auto* d = reinterpret_cast<juce::PixelARGB*>(dst.row(y));
        for (int x = left; x < right; ++x)
        {
            const float dx = ((float)x + 0.5f - cx) / rx;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r < 1.0f) d[x] = lut[(size_t)std::min(255, (int)(r * 255.0f))];
        }
    }
}

} // namespace pl::pixels
