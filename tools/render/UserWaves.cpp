/*
 * Finds wavetables by name and carries them as cycles of samples until a processor needs them. A
 * name, or a patch with its settings, yields UserWave values, and only offerWaves builds those
 * into playable tables for the engine. exportWave ends in a WAV file instead, and falls back on
 * userWaveByName for a name that is not built in. Functions that can fail return false with a
 * one-line error.
 */
#include "UserWaves.h"

#include "files/ToolFiles.h"

#include "dsp/wavetables/Wavetable.h"
#include "params/Params.h"
#include "patches/PatchLibrary.h"
#include "patches/WavetableFiles.h"
#include "processor/PluginProcessor.h"

namespace pl::render
{

bool userWaveByName(const juce::String& name, UserWave& out, juce::String& error)
{
    auto& library = PatchLibrary::get();
    const auto file = library.userWavetableFile(name);
    if (file == juce::File())
    {
        error = "unknown wave \"" + name.trim() + "\" (neither a built-in table nor a table in " +
                library.wavetableFolder().getFullPathName() + ")";
        return false;
    }
    juce::MemoryBlock bytes;
    if (!readWavetableFile(file, bytes, error)) return false;
    const auto read = dsp::readWavFrames(bytes.getData(), bytes.getSize());
    if (!read.ok)
    {
        error = "cannot read wavetable " + file.getFileName() + ": " + juce::String(read.message);
        return false;
    }
    // `out` is touched only from here on, so a failed read leaves it as it was. The samples sit
    // behind a shared pointer to const: copies of the UserWave share one buffer.
    out.name = wavetableNameOf(file);
    out.cycles = std::make_shared<const std::vector<float>>(dsp::morphCycles(read.frames));
    out.problem = {};
    return true;
}

OscillatorWaves wavesAfter(const Patch& patch, const std::vector<ParamSetting>& settings)
{
    OscillatorWaves waves = patch.waves;
    for (const auto& setting : settings)
    {
        // Any other parameter gives -1 and is skipped. With two settings for the same oscillator,
        // the later one wins.
        const int osc = setting.index == pid::a_wave ? 0 : setting.index == pid::b_wave ? 1 : -1;
        if (osc >= 0) waves[(size_t)osc] = setting.wave;
    }
    return waves;
}

juce::StringArray waveProblems(const Patch& patch)
{
    juce::StringArray problems;
    for (const auto& wave : patch.waves)
        if (wave.problem.isNotEmpty()) problems.add(wave.problem + "; playing the built-in table");
    return problems;
}

bool exportWave(const juce::String& name, const juce::File& file, juce::String& error)
{
    std::vector<float> cycles;
    const auto& builtIn = params()[(size_t)pid::a_wave].choices;
    // Built-in names are tried first, so a built-in table wins over a user table of the same name.
    if (const int index = builtIn.indexOf(name.trim(), true); index >= 0)
        cycles = dsp::builtInCycles(index);
    else
    {
        UserWave wave;
        if (!userWaveByName(name, wave, error)) return false;
        cycles = *wave.cycles;
    }
    const auto bytes = dsp::wavetableWavBytes(cycles.data(), UserWave::kCycleSize, UserWave::kNumFrames);
    // The one way every tool writes a file: never over a folder, a device or
    // a pipe, through a temporary sibling of its own.
    return tools::replaceOutputFile(file, bytes.data(), bytes.size(), error);
}

bool offerWaves(PumicelightProcessor& processor, const OscillatorWaves& waves, juce::String& error)
{
    for (int osc = 0; osc < (int)waves.size(); ++osc)
    {
        const auto& wave = waves[(size_t)osc];
        if (!wave.isSet())
        {
            processor.engine.userWaves.offer(osc, nullptr);
            continue;
        }
        auto built = dsp::Wavetable::fromCycles(wave.name.toStdString(), *wave.cycles);
        // Stops at the first failure: when the second table cannot be built, the first has already
        // been offered.
        if (built.table == nullptr)
        {
            error = "cannot play wavetable " + wave.name + ": " + juce::String(built.message);
            return false;
        }
        processor.engine.userWaves.offer(osc, std::move(built.table));
    }
    return true;
}

} // namespace pl::render
