#include "SoundChoice.h"

#include "TextNumber.h"
#include "UserWaves.h"
#include "params/Params.h"
#include "patches/PatchFile.h"
#include "patches/Categories.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace pl::render
{
namespace
{

bool isPath(const juce::String& choice)
{
    return choice.containsChar('/') || choice.endsWithIgnoreCase(kPatchFileExtension);
}

bool isWholeNumberText(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("0123456789");
}

juce::String rangeText(const ParamInfo& info)
{
    return juce::String(info.minValue) + " to " + juce::String(info.maxValue);
}

} // namespace

bool choosePatch(const juce::String& choice, Patch& out, juce::String& error)
{
    const auto text = choice.trim();
    if (isPath(text))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(text);
        if (readPatchFile(file, out)) return true;
        error = "cannot read patch file " + file.getFullPathName();
        return false;
    }

    auto& library = PatchLibrary::get();
    const auto& factory = library.factoryPatches();
    if (isWholeNumberText(text))
    {
        // A number too long for an int is out of range like any other.
        int number = -1;
        if (parseWholeNumber(text, number) && number >= 0 && number < (int)factory.size())
        {
            out = factory[(size_t)number];
            return true;
        }
        error =
            "unknown patch " + text + " (the factory bank has " + juce::String(factory.size()) + " patches)";
        return false;
    }

    for (const auto& patch : factory)
        if (patch.name.equalsIgnoreCase(text))
        {
            out = patch;
            return true;
        }

    // Held across the count and the copies so a rescan cannot shift the list between them.
    const juce::ScopedLock lock(library.getLock());
    for (int i = 0; i < library.count(kUserCategory); ++i)
        if (library.name(kUserCategory, i).equalsIgnoreCase(text))
        {
            out = library.copy(kUserCategory, i);
            return true;
        }

    error = "unknown patch \"" + text + "\"";
    return false;
}

bool parseSetting(const juce::String& text, ParamSetting& out, juce::String& error)
{
    if (!text.containsChar('='))
    {
        error = "bad setting \"" + text + "\" (want id=value)";
        return false;
    }
    const auto id = text.upToFirstOccurrenceOf("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf("=", false, false).trim();

    const int index = indexOfParam(id);
    if (index < 0)
    {
        error = "unknown parameter \"" + id + "\"";
        return false;
    }
    const auto& info = params()[(size_t)index];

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
        out = {index, 0.0f, {}};
        return userWaveByName(valueText, out.wave, error);
    }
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

bool chooseSound(const juce::String& choice, const juce::StringArray& settings, Sound& out,
                 juce::String& error)
{
    Sound sound;
    sound.choice = choice;
    if (choice.isNotEmpty() && !choosePatch(choice, sound.patch, error)) return false;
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
    const auto text = sound.choice.trim();
    if (isWholeNumberText(text))
        processor.setCurrentProgram(text.getIntValue());
    else if (text.isNotEmpty())
    {
        auto& library = processor.getLibrary();
        bool found = false;
        if (!isPath(text))
            for (int c = 0; c < kNumCategories && !found; ++c)
                for (int i = 0; i < library.count(c) && !found; ++i)
                    if (library.name(c, i).equalsIgnoreCase(sound.patch.name))
                    {
                        processor.loadPatch(c, i);
                        found = true;
                    }
        if (!found)
            processor.loadPatchData(sound.patch, juce::jlimit(0, kNumCategories - 1, sound.patch.category),
                                    -1);
    }
    for (const auto& setting : sound.settings)
        if (!setting.wave.isSet()) processor.setValue(setting.index, setting.value);
    // Checked when the sound was chosen: within the limit of tables held
    // at once, building cannot fail here.
    juce::String unused;
    offerWaves(processor, wavesAfter(sound.patch, sound.settings), unused);
    processor.timerCallback();
}

} // namespace pl::render
