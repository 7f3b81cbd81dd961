/*
 * Converts a user wavetable to an XML element and back. Writing shuffles the floats into byte
 * planes, deflates them and stores base64 text; reading undoes these steps in reverse and checks
 * the result along the way. A stored table that fails a check still counts as read: the caller
 * gets true, the name and a problem text, but null cycles.
 */
#include "patches/PatchWaves.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace pl
{
namespace
{
constexpr int kMaxNameLength = 64;
constexpr size_t kSampleBytes = sizeof(float) * (size_t)UserWave::kCycleFloats;
static_assert(std::endian::native == std::endian::little, "samples are stored little-endian");

// Byte b of sample i goes to b * kCycleFloats + i: with 32 × 2048 = 65536 floats, byte 3 of sample
// 1 moves from offset 7 to 196609. The input must hold kCycleFloats samples, since its size is not
// checked here.
juce::MemoryBlock toPlanes(const std::vector<float>& cycles)
{
    juce::MemoryBlock planes(kSampleBytes);
    auto* out = static_cast<unsigned char*>(planes.getData());
    const auto* in = reinterpret_cast<const unsigned char*>(cycles.data());
    for (size_t i = 0; i < (size_t)UserWave::kCycleFloats; ++i)
        for (size_t b = 0; b < sizeof(float); ++b)
            out[b * (size_t)UserWave::kCycleFloats + i] = in[i * sizeof(float) + b];
    return planes;
}

std::vector<float> fromPlanes(const unsigned char* planes)
{
    std::vector<float> cycles((size_t)UserWave::kCycleFloats);
    auto* out = reinterpret_cast<unsigned char*>(cycles.data());
    for (size_t i = 0; i < (size_t)UserWave::kCycleFloats; ++i)
        for (size_t b = 0; b < sizeof(float); ++b)
            out[i * sizeof(float) + b] = planes[b * (size_t)UserWave::kCycleFloats + i];
    return cycles;
}

bool damaged(UserWave& out, const juce::String& why)
{
    out.cycles = nullptr;
    out.problem = "the wavetable \"" + out.name + "\" stored in the patch is " + why;
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> userWaveToXml(const UserWave& wave, int oscillator)
{
    auto element = std::make_unique<juce::XmlElement>(kWavetableTag);
    element->setAttribute("osc", oscillator == 0 ? "A" : "B");
    element->setAttribute("name", wave.name);
    element->setAttribute("frames", UserWave::kNumFrames);
    element->setAttribute("size", UserWave::kCycleSize);
    // Without a full table the element goes out with no text, which userWaveFromXml reports as
    // damaged.
    if (wave.cycles == nullptr || wave.cycles->size() != (size_t)UserWave::kCycleFloats) return element;

    juce::MemoryOutputStream deflated;
    {
        juce::GZIPCompressorOutputStream zip(deflated, 9);
        const auto planes = toPlanes(*wave.cycles);
        zip.write(planes.getData(), planes.getSize());
        // Ends the compressed stream, so that deflated is complete before it is encoded.
        zip.flush();
    }
    element->addTextElement(juce::Base64::toBase64(deflated.getData(), deflated.getDataSize()));
    return element;
}

bool userWaveFromXml(const juce::XmlElement& element, UserWave& out, int& oscillator)
{
    if (!element.getTagName().equalsIgnoreCase(kWavetableTag)) return false;
    const auto osc = element.getStringAttribute("osc").trim().toUpperCase();
    if (osc != "A" && osc != "B") return false;
    oscillator = osc == "A" ? 0 : 1;

    UserWave wave;
    wave.name = element.getStringAttribute("name").trim().substring(0, kMaxNameLength);
    if (wave.name.isEmpty()) wave.name = "UNNAMED";
    // Set before the checks below, because damaged() quotes out.name and the caller keeps the name
    // even when the samples are refused.
    out = wave;
    if (element.getIntAttribute("frames") != UserWave::kNumFrames ||
        element.getIntAttribute("size") != UserWave::kCycleSize)
        return damaged(out, "not 32 frames of 2048 samples");

    juce::MemoryOutputStream deflated;
    if (!juce::Base64::convertFromBase64(deflated, element.getAllSubText().removeCharacters(" \t\r\n")) ||
        deflated.getDataSize() == 0)
        return damaged(out, "damaged (not base64)");
    juce::MemoryInputStream packed(deflated.getData(), deflated.getDataSize(), false);
    juce::GZIPDecompressorInputStream unzip(packed);
    juce::HeapBlock<unsigned char> planes(kSampleBytes + 1);
    // One byte more than a table, so that a longer stream shows.
    size_t got = 0;
    while (got < kSampleBytes + 1)
    {
        // A read may return fewer bytes than asked, so it repeats until the buffer is full or the
        // stream ends or fails.
        const int n = unzip.read(planes.get() + got, (int)(kSampleBytes + 1 - got));
        if (n <= 0) break;
        got += (size_t)n;
    }
    if (got != kSampleBytes || !unzip.isExhausted()) return damaged(out, "damaged (wrong length)");

    auto cycles = fromPlanes(planes.get());
    // The isfinite test is needed for NaN, which would pass the magnitude test because NaN > 64 is
    // false. Exactly 64 and -64 are accepted.
    for (const float v : cycles)
        if (!std::isfinite(v) || std::abs(v) > 64.0f) return damaged(out, "damaged (samples out of range)");
    out.cycles = std::make_shared<const std::vector<float>>(std::move(cycles));
    return true;
}

} // namespace pl
