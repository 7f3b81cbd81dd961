/*
 * Turns the text of patch and parameter options into a checked Sound, and puts a processor in that
 * sound. chooseSound() picks the patch and hands each setting to parseSetting(), stopping at the
 * first error. loadSound() applies the result in a fixed order, patch before settings, because the
 * settings are meant to override the patch.
 */
#include "SoundChoice.h"

#include "TextNumber.h"
#include "UserWaves.h"
#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace pl::render
{
namespace
{

juce::String rangeText(const ParamInfo& info)
{
    return juce::String(info.minValue) + " to " + juce::String(info.maxValue);
}

} // namespace

bool parseSetting(const juce::String& text, ParamSetting& out, juce::String& error)
{
    if (!text.containsChar('='))
    {
        error = "bad setting \"" + text + "\" (want id=value)";
        return false;
    }
    // Only the first "=" splits the text, so a value may contain more of them. Spaces around
    // either side are dropped.
    const auto id = text.upToFirstOccurrenceOf("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf("=", false, false).trim();

    const int index = indexOfParam(id);
    if (index < 0)
    {
        error = "unknown parameter \"" + id + "\"";
        return false;
    }
    const auto& info = params()[(size_t)index];

    // Names are tried before numbers, so a choice whose name is itself a number is picked by that
    // name and not by index. The stored value is the choice's index.
    if (info.kind == Kind::Choice)
        for (int c = 0; c < info.choices.size(); ++c)
            if (info.choices[c].equalsIgnoreCase(valueText))
            {
                out = {index, (float)c, {}};
                return true;
            }

    // Compared as the float the parameter holds, so that typing a range's
    // end exactly as printed is never "out of range" by a rounding error.
    double number = 0.0;
    const bool isNumber = parseNumber(valueText, number);
    // Only text that is neither a choice name nor a number is looked up as a table, so a table
    // named "3" cannot be reached this way.
    if (!isNumber && (index == pid::a_wave || index == pid::b_wave))
    {
        auto& library = PatchLibrary::get();
        if (library.userWavetableFile(valueText) == juce::File())
        {
            error = "bad value \"" + valueText + "\" for " + id + " (" + rangeText(info) +
                    ", a choice by name, or a table of " + library.wavetableFolder().getFullPathName() +
                    " by name)";
            return false;
        }
        // The 0 is only a filler: code that applies settings skips the value when the wave is set.
        // `out` is already changed if reading the table then fails.
        out = {index, 0.0f, {}};
        return userWaveByName(valueText, out.wave, error);
    }
    // For a minimum of 0.1f, stored as about 0.1000000015, a typed 0.1 would be too small as a
    // double but is equal as a float. NaN passes both range comparisons, hence the finite test.
    const auto value = (float)number;
    if (!isNumber || !std::isfinite(value) || value < info.minValue || value > info.maxValue)
    {
        error = "bad value \"" + valueText + "\" for " + id + " (" + rangeText(info) +
                (info.kind == Kind::Choice ? ", or a choice by name)" : ")");
        return false;
    }
    out = {index, sanitise(info, value), {}};
    return true;
}

bool chooseSound(const juce::String& choice, const juce::File& patchFile, const juce::StringArray& settings,
                 Sound& out, juce::String& error)
{
    // Built locally and moved out at the end, so `out` is untouched on failure.
    Sound sound;
    if (choice.isNotEmpty() && patchFile != juce::File())
    {
        error = "give --patch or --patch-file, not both";
        return false;
    }
    if (choice.isNotEmpty() && !choosePatch(choice, sound.chosen, error)) return false;
    if (patchFile != juce::File())
    {
        if (!readPatchFileChoice(patchFile, sound.chosen.patch, error)) return false;
        // A file's patch has no bank or user position, so this flag is what tells it from the init
        // sound in loadSound().
        sound.fromFile = true;
    }
    for (const auto& text : settings)
    {
        ParamSetting setting;
        if (!parseSetting(text, setting, error)) return false;
        sound.settings.push_back(setting);
    }
    out = std::move(sound);
    return true;
}

void loadSound(PumicelightProcessor& processor, const Sound& sound)
{
    const auto& chosen = sound.chosen;
    // With no position and no file, no patch is loaded and the processor keeps the sound it had.
    if (chosen.bankNumber >= 0)
        processor.setCurrentProgram(chosen.bankNumber);
    else if (chosen.userIndex >= 0)
        processor.loadPatch(kUserCategory, chosen.userIndex);
    else if (sound.fromFile)
        processor.loadPatchData(chosen.patch, juce::jlimit(0, kNumCategories - 1, chosen.patch.category), -1);
    for (const auto& setting : sound.settings)
        if (!setting.wave.isSet()) processor.setValue(setting.index, setting.value);
    // Checked when the sound was chosen: within the limit of tables held
    // at once, building cannot fail here.
    juce::String unused;
    offerWaves(processor, wavesAfter(sound.chosen.patch, sound.settings), unused);
    processor.timerCallback();
}

} // namespace pl::render
