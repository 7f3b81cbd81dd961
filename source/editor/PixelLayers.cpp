#include "editor/PixelLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pl::pixels
{
namespace
{

// Source over for one row of n pixels: dst = src·o + dst·(1 − alpha(src)·o),
// with o in 0..256 and every product in 16 bits. The result never exceeds
// 255: a premultiplied channel is at most its alpha a, and
// a + floor(d·(256 − a)/256) ≤ 255 for every d ≤ 255.
inline void blendRow(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, int n, unsigned o)
{
    for (int i = 0; i < n; ++i)
    {
        const unsigned a = (s[4 * i + 3] * o) >> 8;
        const unsigned keep = 256u - a;
        for (int c = 0; c < 4; ++c)
            d[4 * i + c] = (std::uint8_t)(((s[4 * i + c] * o) >> 8) + ((d[4 * i + c] * keep) >> 8));
    }
}

} // namespace

juce::Image makeImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, std::max(1, width), std::max(1, height), true,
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

void blendOver(const Layer& dst, const Layer& src, int x, int y, float opacity)
{
    const unsigned o = (unsigned)juce::jlimit(0, 256, juce::roundToInt(opacity * 256.0f));
    if (o == 0) return;
    const int left = std::max(0, -x), right = std::min(src.width, dst.width - x);
    const int top = std::max(0, -y), bottom = std::min(src.height, dst.height - y);
    if (left >= right) return;
    for (int sy = top; sy < bottom; ++sy)
        blendRow(dst.row(y + sy) + 4 * (x + left), src.row(sy) + 4 * left, right - left, o);
}

void blendOverDoubled(const Layer& dst, const Layer& src, juce::Rectangle<int> area)
{
    if (src.width <= 0 || src.height <= 0) return;
    area = area.getIntersection(
        {0, 0, std::min(dst.width, 2 * src.width), std::min(dst.height, 2 * src.height)});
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
    const int left = area.getX(), span = area.getWidth();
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
        // Rows the layer leaves clear cost no blending.
        bool any = false;
        for (int X = left; X < w && !any; ++X)
            any = out[(size_t)(4 * X + 3)] != 0;
        if (any) blendRow(dst.row(Y) + 4 * left, out.data() + 4 * left, span, 256);
    }
}

void fillRadial(const Layer& dst, float cx, float cy, float rx, float ry,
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
