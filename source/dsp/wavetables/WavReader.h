#pragma once

// Reads the cycles of a wavetable from the bytes of a WAV file: 16- or
// 24-bit PCM or 32-bit float, mono or the left channel of more, any sample
// rate (a table is cycles, not time). Headless and free of the framework's
// audio formats, so that the fuzzer sees every byte it parses.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pl::dsp
{

// The frames a file holds, one after another, in the file's own frame size.
struct WavFrames
{
    int frameSize = 0;
    int frameCount = 0;
    std::vector<float> samples; // frameSize × frameCount

    const float* frame(int f) const { return samples.data() + static_cast<std::size_t>(f) * frameSize; }
};

// The samples of a file that peaks above ±1 (floats may) come scaled by its
// peak, so that every sample read lies within ±1.
struct WavReadResult
{
    bool ok = false;
    std::string message; // one line saying why a file was refused
    WavFrames frames;
};

// Frame size, in this order: a `clm ` chunk whose text begins "<!>N" gives N;
// otherwise a length of whole 2048-sample frames is read as such; otherwise
// a length that is a power of two up to 4096 is one single cycle; anything
// else is refused.
inline constexpr int kStandardFrameSize = 2048;
inline constexpr int kMaxSingleCycle = 4096;
inline constexpr int kMaxFileFrames = 256;
// Larger frames than this are not cycles any tool writes.
inline constexpr int kMaxFrameSize = 65536;
// The largest file read at all: 256 frames of 4096 24-bit stereo samples is
// 6 MB; anything far beyond it is not a wavetable.
inline constexpr std::int64_t kMaxWavBytes = 64 << 20;

WavReadResult readWavFrames(const void* data, std::size_t size);

} // namespace pl::dsp
