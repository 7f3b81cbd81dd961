#include "TuningChoice.h"

#include "dsp/tuning/KeyboardMap.h"
#include "files/ToolFiles.h"
#include "dsp/tuning/Scale.h"

namespace pl::render
{
namespace
{

// The file's bytes, by the rules every input of the tools follows (a
// folder, device, pipe or a file larger than any scale or map is refused
// before reading); the readers themselves judge the text.
bool readTuningFile(const juce::File& file, std::string& text, juce::String& error)
{
    juce::MemoryBlock bytes;
    if (!tools::readInputFile(file, dsp::kMaxTuningFileBytes, "tuning file", bytes, error)) return false;
    text.assign((const char*)bytes.getData(), bytes.getSize());
    return true;
}

template <typename T> bool readTuning(const juce::File& file, T& out, juce::String& error)
{
    std::string text;
    if (!readTuningFile(file, text, error)) return false;
    auto reading = T::read(text);
    if (!reading)
    {
        error = file.getFullPathName() + ": " + juce::String::fromUTF8(reading.error.c_str());
        return false;
    }
    out = std::move(*reading.value);
    return true;
}

} // namespace

bool chooseTuning(const juce::File& scaleFile, const juce::File& mapFile, dsp::TuningTable& out,
                  juce::String& error)
{
    if (scaleFile == juce::File() && mapFile == juce::File())
    {
        out = dsp::TuningTable{};
        return true;
    }
    dsp::Scale scale = dsp::Scale::standard();
    dsp::KeyboardMap map = dsp::KeyboardMap::standard();
    if (scaleFile != juce::File() && !readTuning(scaleFile, scale, error)) return false;
    if (mapFile != juce::File() && !readTuning(mapFile, map, error)) return false;
    std::string problem;
    const auto table = dsp::TuningTable::build(scale, map, problem);
    if (!table)
    {
        error = (mapFile != juce::File() ? mapFile : scaleFile).getFullPathName() + ": " +
                juce::String::fromUTF8(problem.c_str());
        return false;
    }
    out = *table;
    return true;
}

} // namespace pl::render
