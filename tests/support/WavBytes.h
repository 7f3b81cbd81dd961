#pragma once

// WAV files in the layouts wavetable programs write, made in memory for the
// tests and the fuzzers' seeds: 16- or 24-bit PCM or 32-bit float, any
// channel count (every channel after the first gets its inverse, so a reader
// that takes the wrong one fails), with or without a `clm ` chunk.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace pl::test
{

enum class WavSample
{
    Pcm16,
    Pcm24,
    Float32
};

struct WavLayout
{
    WavSample sample = WavSample::Float32;
    int channels = 1;
    int clmFrameSize = 0; // 0: no `clm ` chunk
    bool extensible = false;
    // A chunk before the format one, as some tools write (padded to even).
    std::string extraChunk;
};

inline WavLayout wavLayout(WavSample sample, int channels = 1, int clmFrameSize = 0)
{
    WavLayout layout;
    layout.sample = sample;
    layout.channels = channels;
    layout.clmFrameSize = clmFrameSize;
    return layout;
}

inline std::vector<unsigned char> wavBytes(const std::vector<float>& mono, const WavLayout& layout)
{
    std::vector<unsigned char> out;
    const auto u32 = [&](std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back((unsigned char)(v >> (8 * i)));
    };
    const auto u16 = [&](std::uint16_t v)
    {
        out.push_back((unsigned char)v);
        out.push_back((unsigned char)(v >> 8));
    };
    const auto tag = [&](const char* t)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back((unsigned char)t[i]);
    };
    const int bytes = layout.sample == WavSample::Pcm16 ? 2 : layout.sample == WavSample::Pcm24 ? 3 : 4;
    const std::uint16_t format = layout.sample == WavSample::Float32 ? 3 : 1;

    tag("RIFF");
    u32(0); // filled in below
    tag("WAVE");
    if (!layout.extraChunk.empty())
    {
        tag("LIST");
        u32((std::uint32_t)layout.extraChunk.size());
        for (char c : layout.extraChunk)
            out.push_back((unsigned char)c);
        if (layout.extraChunk.size() % 2 != 0) out.push_back(0);
    }
    tag("fmt ");
    u32(layout.extensible ? 40 : 16);
    u16(layout.extensible ? 0xFFFE : format);
    u16((std::uint16_t)layout.channels);
    u32(44100);
    u32((std::uint32_t)(44100 * bytes * layout.channels));
    u16((std::uint16_t)(bytes * layout.channels));
    u16((std::uint16_t)(8 * bytes));
    if (layout.extensible)
    {
        u16(22);
        u16((std::uint16_t)(8 * bytes));
        u32(0);
        u16(format); // the sub-format GUID's first two bytes
        for (int i = 0; i < 14; ++i)
            out.push_back(0);
    }
    if (layout.clmFrameSize > 0)
    {
        std::string text = "<!>" + std::to_string(layout.clmFrameSize) + " 10000000 wavetable (test)";
        if (text.size() % 2 != 0) text += ' ';
        tag("clm ");
        u32((std::uint32_t)text.size());
        for (char c : text)
            out.push_back((unsigned char)c);
    }
    tag("data");
    u32((std::uint32_t)(mono.size() * (size_t)(bytes * layout.channels)));
    for (float v : mono)
        for (int c = 0; c < layout.channels; ++c)
        {
            const float s = c == 0 ? v : -v;
            if (layout.sample == WavSample::Float32)
            {
                std::uint32_t bits;
                std::memcpy(&bits, &s, 4);
                u32(bits);
            }
            else if (layout.sample == WavSample::Pcm16)
                u16((std::uint16_t)(std::int16_t)std::lround(std::clamp(s, -1.0f, 32767.0f / 32768.0f) *
                                                             32768.0f));
            else
            {
                const auto q =
                    (std::int32_t)std::lround(std::clamp(s, -1.0f, 8388607.0f / 8388608.0f) * 8388608.0f);
                for (int i = 0; i < 3; ++i)
                    out.push_back((unsigned char)((std::uint32_t)q >> (8 * i)));
            }
        }
    const auto riff = (std::uint32_t)(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + (size_t)i] = (unsigned char)(riff >> (8 * i));
    return out;
}

// `frames` cycles of `size` samples: a naive saw whose brightness moves
// with the frame (frame f adds a sine at harmonic 2 + f), so that frames
// differ and their order shows.
inline std::vector<float> testCycles(int frames, int size)
{
    std::vector<float> out((size_t)frames * (size_t)size);
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < size; ++i)
        {
            const double x = (double)i / size;
            const double saw = 2.0 * x - 1.0;
            out[(size_t)f * (size_t)size + (size_t)i] =
                (float)(0.5 * saw + 0.3 * std::sin(2.0 * std::numbers::pi * (2 + f) * x));
        }
    return out;
}

} // namespace pl::test
