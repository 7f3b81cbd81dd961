/*
 * Parses a RIFF/WAVE byte buffer into equal-sized float frames. readWavFrames first walks the
 * chunks, noting the format, the frame size hint and where the audio lies. Only then does it check
 * the format, settle the frame size and decode, so the order of the chunks does not matter. A
 * failure returns at once through refuse, with ok false and a message. Chunk lengths are clipped
 * to the bytes present before a body is read.
 */
#include "dsp/wavetables/WavReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace pl::dsp
{
namespace
{
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t le32(const unsigned char* p)
{
    // Each byte is widened before its shift, as a top byte of 0x80 or more would not fit a signed
    // int after << 24. The bytes 80 BB 00 00 give 48000.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool isPowerOfTwo(std::int64_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

WavReadResult refuse(std::string message)
{
    WavReadResult r;
    r.message = std::move(message);
    return r;
}

struct Format
{
    bool found = false;
    std::uint16_t tag = 0;
    int channels = 0;
    int bits = 0;
};

// "<!>2048 ..." gives 2048; anything else gives 0.
int clmFrameSize(const unsigned char* text, std::uint32_t length)
{
    if (length < 4 || std::memcmp(text, "<!>", 3) != 0) return 0;
    std::int64_t n = 0;
    std::uint32_t i = 3;
    // At most nine digits are taken (i from 3 to 11), so n cannot overflow however long the text
    // is.
    for (; i < length && i < 12 && text[i] >= '0' && text[i] <= '9'; ++i)
        n = n * 10 + (text[i] - '0');
    if (i == 3 || n <= 0 || n > kMaxFrameSize) return 0;
    return static_cast<int>(n);
}

float sampleAt(const unsigned char* p, const Format& format)
{
    static_assert(std::endian::native == std::endian::little, "float samples are copied as stored");
    if (format.tag == kFormatFloat)
    {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    if (format.bits == 16) return static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32768.0f;
    // 24 bits, placed at the top of 32 so that the sign comes with them.
    const auto v = static_cast<std::int32_t>(std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 |
                                             std::uint32_t{p[2]} << 24);
    // The divisor is 2^31 to match the shift: bytes 00 00 40 become 0x40000000 and give 0.5, and
    // 00 00 80 gives -1.
    return static_cast<float>(v) / 2147483648.0f;
}
} // namespace

WavReadResult readWavFrames(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size == 0) return refuse("the file is empty");
    if (static_cast<std::int64_t>(size) > kMaxWavBytes)
        return refuse("the file is too large for a wavetable (at most 64 MB)");
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return refuse("not a WAV file");

    Format format;
    int clm = 0;
    const unsigned char* audio = nullptr;
    std::size_t audioBytes = 0;
    // Goes on while a whole 8-byte chunk header is left, which also keeps size - body from
    // wrapping below zero.
    for (std::size_t at = 12; at + 8 <= size;)
    {
        const unsigned char* chunk = bytes + at;
        const std::size_t length = le32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t available = std::min(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16)
        {
            format.found = true;
            format.tag = le16(chunk + 8);
            format.channels = le16(chunk + 10);
            format.bits = le16(chunk + 22);
            // The extensible form keeps the real tag in the first two bytes of its subformat, 24
            // bytes into the chunk's body, so 26 bytes must be there.
            if (format.tag == kFormatExtensible && available >= 26) format.tag = le16(chunk + 32);
        }
        else if (std::memcmp(chunk, "clm ", 4) == 0)
            clm = clmFrameSize(chunk + 8, static_cast<std::uint32_t>(available));
        else if (std::memcmp(chunk, "data", 4) == 0 && audio == nullptr)
        {
            audio = chunk + 8;
            audioBytes = available; // a truncated file keeps what it has
        }
        // Tested before the step, so that a huge length can neither overflow the sum nor move at
        // far past the end.
        if (length > size - body) break;
        // Chunks start at even offsets: a 5-byte body is followed by one pad byte that its length
        // does not count.
        at = body + length + (length & 1);
    }

    if (!format.found) return refuse("the WAV file has no format chunk");
    const bool pcm = format.tag == kFormatPcm && (format.bits == 16 || format.bits == 24);
    const bool floating = format.tag == kFormatFloat && format.bits == 32;
    if (!pcm && !floating)
        return refuse("unsupported sample format (want 16- or 24-bit PCM or 32-bit float)");
    // Must come before the division by stride, which zero channels would make a division by zero.
    if (format.channels < 1) return refuse("the WAV file has no channels");
    if (audio == nullptr) return refuse("the WAV file has no audio data");

    const std::size_t bytesPerSample = static_cast<std::size_t>(format.bits / 8);
    const std::size_t stride = bytesPerSample * static_cast<std::size_t>(format.channels);
    // Rounds down, dropping a group of samples cut short at the end: 4099 bytes of 16-bit stereo
    // give 1024 samples.
    const auto length = static_cast<std::int64_t>(audioBytes / stride);
    if (length == 0) return refuse("the WAV file holds no samples");

    // Each branch that sets this leaves a size that divides length exactly, so no samples are left
    // over. Without a clm size, 4096 samples become two frames of 2048, as that test comes first,
    // and 1024 samples become one cycle.
    int frameSize = 0;
    if (clm > 0)
    {
        if (length % clm != 0)
            return refuse("the file's length is not a whole number of its " + std::to_string(clm) +
                          "-sample frames");
        frameSize = clm;
    }
    else if (length % kStandardFrameSize == 0)
        frameSize = kStandardFrameSize;
    else if (isPowerOfTwo(length) && length <= kMaxSingleCycle)
        frameSize = static_cast<int>(length);
    else
        return refuse("cannot tell the frame size: want a 'clm ' chunk, whole 2048-sample frames or one "
                      "cycle of a power of two up to 4096 samples (the file has " +
                      std::to_string(length) + ")");

    const std::int64_t frameCount = length / frameSize;
    if (frameCount > kMaxFileFrames)
        return refuse("too many frames (" + std::to_string(frameCount) + "; at most 256)");

    WavReadResult result;
    result.frames.frameSize = frameSize;
    result.frames.frameCount = static_cast<int>(frameCount);
    result.frames.samples.resize(static_cast<std::size_t>(length));
    float peak = 0.0f;
    for (std::int64_t i = 0; i < length; ++i)
    {
        const float v = sampleAt(audio + static_cast<std::size_t>(i) * stride, format);
        // The peak cannot stand in for this test: std::max keeps the old peak when v is NaN, so
        // the sample would pass unseen.
        if (!std::isfinite(v)) return refuse("the file holds samples that are not numbers");
        result.frames.samples[static_cast<std::size_t>(i)] = v;
        peak = std::max(peak, std::abs(v));
    }
    // One step of 16-bit PCM, about 0.00003, still counts as sound; a lone step of 24-bit PCM,
    // about 0.00000012, counts as silence.
    if (peak <= 0.000001f) return refuse("the file is silent");
    // Float files may hold any finite value; brought within ±1 (every frame
    // is normalised later anyway), resampling and blending cannot overflow.
    if (peak > 1.0f)
        for (float& v : result.frames.samples)
            v /= peak;
    result.ok = true;
    return result;
}

} // namespace pl::dsp
