// The musician's tables from outside: any bytes as a WAV file, and any text
// as the table a patch document carries. The first byte picks which. A file
// the reader takes gives whole frames of finite samples and morph cycles
// of finite samples; a stored table reads back as itself or is refused with
// a message, the rest of its element kept.

#include "FuzzSupport.h"

#include "dsp/wavetables/Wavetable.h"
#include "patches/PatchWaves.h"

#include <cmath>

namespace
{

void fuzzWavFile(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    const auto read = dsp::readWavFrames(data, size);
    if (!read.ok)
    {
        fuzz::require(!read.message.empty() && read.message.find('\n') == std::string::npos,
                      "a refused file has no one-line reason");
        return;
    }
    const auto& frames = read.frames;
    fuzz::require(frames.frameSize > 0 && frames.frameSize <= dsp::kMaxFrameSize,
                  "a frame size out of range");
    fuzz::require(frames.frameCount >= 1 && frames.frameCount <= dsp::kMaxFileFrames,
                  "a frame count out of range");
    fuzz::require(frames.samples.size() == (size_t)frames.frameSize * (size_t)frames.frameCount,
                  "the samples are not whole frames");
    for (const float v : frames.samples)
        fuzz::require(std::isfinite(v), "a sample read is not finite");
    for (const float v : dsp::morphCycles(frames))
        fuzz::require(std::isfinite(v), "a morph cycle holds a sample that is not finite");
}

void fuzzStoredTable(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    juce::XmlElement element(kWavetableTag);
    element.setAttribute("osc", "B");
    element.setAttribute("name", "FUZZ");
    element.setAttribute("frames", UserWave::kNumFrames);
    element.setAttribute("size", UserWave::kCycleSize);
    // The text reaches the decoder as the XML parser leaves it: UTF-8.
    element.addTextElement(juce::String::fromUTF8(reinterpret_cast<const char*>(data), (int)size));

    UserWave wave;
    int osc = -1;
    fuzz::require(userWaveFromXml(element, wave, osc) && osc == 1, "a stored table lost its oscillator");
    fuzz::require(wave.name == "FUZZ", "a stored table lost its name");
    if (!wave.isSet())
    {
        fuzz::require(wave.problem.isNotEmpty() && !wave.problem.containsChar('\n'),
                      "a refused table has no one-line reason");
        return;
    }
    fuzz::require(wave.cycles->size() == (size_t)UserWave::kCycleFloats, "a stored table of the wrong size");
    UserWave again;
    fuzz::require(userWaveFromXml(*userWaveToXml(wave, osc), again, osc) && again == wave,
                  "a stored table does not read back as itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (data[0] % 2 == 0)
        fuzzWavFile(data + 1, size - 1);
    else
        fuzzStoredTable(data + 1, size - 1);
    return 0;
}
