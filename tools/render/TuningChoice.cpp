#include "TuningChoice.h"

#include "dsp/tuning/KeyboardMap.h"
#include "dsp/tuning/Scale.h"

namespace pl::render
{
namespace
{

// The file's bytes, refused before reading when no tuning file could be so large.
bool readTuningFile(const juce::File& file, std::string& text, juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = file.getFullPathName() + (file.isDirectory() ? ": a folder, not a file" : ": no such file");
        return false;
    }
    if (file.getSize() > (juce::int64)dsp::kMaxTuningFileBytes)
    {
        error = file.getFullPathName() + ": " + juce::String(file.getSize()) +
                " bytes, more than any scale or map (" + juce::String((int)dsp::kMaxTuningFileBytes) +
                " at most)";
        return false;
    }
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
    {
        error = file.getFullPathName() + ": cannot be read";
        return false;
    }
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
