// Prints the parameter reference as Markdown: one row per parameter, in table order.
// docs/PARAMETERS.md is its committed output; a test keeps the two in step.
//
// With --page TITLE (a controller page) or --table ID... it prints instead the
// short table of those parameters that the user's guide carries for each
// section: what the musician sees, the range and default as the controller
// writes them. scripts/guide-tables puts them into the guide.

#include "dsp/modulators/StepContext.h"
#include "dsp/voice/VoiceScaling.h"
#include "params/Choices.h"
#include "params/Pages.h"
#include "params/Params.h"
#include "params/ValueFormat.h"

#include <iostream>
#include <string>
#include <vector>

namespace
{

const char* kindName(pl::Kind kind)
{
    switch (kind)
    {
        case pl::Kind::Continuous:
            return "continuous";
        case pl::Kind::Choice:
            return "choice";
        case pl::Kind::Toggle:
            return "toggle";
        case pl::Kind::Integer:
            return "integer";
    }
    return "";
}

const char* unitName(pl::Unit unit)
{
    switch (unit)
    {
        case pl::Unit::None:
            return "";
        case pl::Unit::Percent:
            return "percent";
        case pl::Unit::BipolarPercent:
            return "bipolar percent";
        case pl::Unit::Hertz:
            return "Hz";
        case pl::Unit::Seconds:
            return "s";
        case pl::Unit::Semitones:
            return "semitones";
        case pl::Unit::Cents:
            return "cents";
        case pl::Unit::Decibels:
            return "dB";
        case pl::Unit::Pan:
            return "pan";
        case pl::Unit::Voices:
            return "voices";
        case pl::Unit::Octave:
            return "octave";
        case pl::Unit::Octaves:
            return "octaves";
    }
    return "";
}

juce::String number(float v)
{
    return pl::trimZeros(juce::String(v, 6));
}

juce::String choiceList(const pl::ParamInfo& info)
{
    juce::StringArray items;
    for (int i = 0; i < info.choices.size(); ++i)
        items.add(juce::String(i) + " " + info.choices[i]);
    return items.joinIntoString(", ");
}

// What one unit of a matrix slot's amount × source × via does at each
// destination, printed from the constants the engine scales by.
struct DestinationRow
{
    int destination;
    std::string effect; // UTF-8, as the Markdown is
};

std::vector<DestinationRow> destinationRows()
{
    using namespace pl::dsp::scaling;
    namespace mod = pl::dsp::mod;
    const auto num = [](float v) { return number(v).toStdString(); };
    const std::string added = "added to the parameter, held to 0 .. 1";
    const std::string level = "added to the level, held to 0 .. " + num(kMaxLevel);
    const auto semitones = [&](float s) { return "±" + num(s) + " semitones"; };
    const auto octaves = [&](float o) { return "±" + num(o) + " octaves"; };
    return {
        {mod::kPitch, semitones(kPitchSemitones) + " on the whole voice"},
        {mod::kAPitch, semitones(kOscPitchSemitones) + " on oscillator A"},
        {mod::kBPitch, semitones(kOscPitchSemitones) + " on oscillator B"},
        {mod::kAMorph, added},
        {mod::kBMorph, added},
        {mod::kAWarp, added},
        {mod::kBWarp, added},
        {mod::kALevel, level},
        {mod::kBLevel, level},
        {mod::kADetune, added},
        {mod::kBDetune, added},
        {mod::kSubLevel, level},
        {mod::kSteamLevel, level},
        {mod::kSteamTone, octaves(kSteamToneOctaves) + " on the noise band's centre"},
        {mod::kRingLevel, level},
        {mod::kSpringMix, added},
        {mod::kSpringTune, semitones(kSpringTuneSemitones) + " on the resonator's pitch"},
        {mod::kSpringDecay, added},
        {mod::kSpringTone, added},
        {mod::kCutoff1, octaves(kCutoffOctaves) + " on the cutoff"},
        {mod::kReso1, added},
        {mod::kDrive, added},
        {mod::kCutoff2, octaves(kCutoffOctaves) + " on the cutoff"},
        {mod::kReso2, added},
        {mod::kAmp, "gain × (1 + x), held to 0 .. " + num(kMaxAmpScale)},
        {mod::kPan, "added to the pan position, held to -1 .. 1"},
        {mod::kLfo1Rate, octaves(kLfoRateOctaves) + " on the rate"},
        {mod::kLfo2Rate, octaves(kLfoRateOctaves) + " on the rate"},
        {mod::kAttack, "time × 2^(" + num(kEnvelopeTimeOctaves) + "x), read when a note starts"},
        {mod::kRelease, "time × 2^(" + num(kEnvelopeTimeOctaves) + "x)"},
        {mod::kGeyserRate, "pressure's rise × 2^(" + num(kGeyserRateOctaves) + "x)"},
        {mod::kFxDrive,
         "added to the drive amount, held to 0 .. 1 (engine-wide sources: a per-note one counts 0)"},
        {mod::kFxChorus,
         "added to the chorus mix, held to 0 .. 1 (engine-wide sources: a per-note one counts 0)"},
        {mod::kFxDelay,
         "added to the delay mix, held to 0 .. 1 (engine-wide sources: a per-note one counts 0)"},
        {mod::kFxDelayFeedback,
         "added to the delay feedback, held to 0 .. 1 (engine-wide sources: a per-note one counts 0)"},
        {mod::kFxReverb,
         "added to the reverb mix, held to 0 .. 1 (engine-wide sources: a per-note one counts 0)"},
        {mod::kFxShimmer,
         "added to the shimmer, held to 0 .. 1 (engine-wide sources: a per-note one counts 0)"},
    };
}

void printDestinations()
{
    std::cout << "\n## Modulation destinations\n\n"
                 "What a matrix slot does at full amount with its source (and via) at 1; the effect scales "
                 "with amount × source × via, and a negative amount moves the other way. Slots aimed at the "
                 "same destination add up before the result is held to its range.\n\n"
                 "| destination | short | per unit |\n"
                 "|---|---|---|\n";
    for (const auto& row : destinationRows())
        std::cout << "| " << pl::choice::kModDestinations[(size_t)row.destination] << " | "
                  << pl::choice::kModDestinationsShort[(size_t)row.destination] << " | " << row.effect
                  << " |\n";
}

// The range as the controller writes it: every choice of a choice, else the
// lowest and highest values' texts.
juce::String rangeText(const pl::ParamInfo& p)
{
    if (p.kind == pl::Kind::Choice || p.kind == pl::Kind::Toggle)
    {
        juce::StringArray names;
        for (int i = (int)p.minValue; i <= (int)p.maxValue; ++i)
            names.add(pl::formatValue(p, (float)i, false));
        return names.joinIntoString(", ");
    }
    return pl::formatValue(p, p.minValue, false) + " .. " + pl::formatValue(p, p.maxValue, false);
}

void printGuideRow(const juce::String& pot, int index)
{
    const auto& p = pl::params()[(size_t)index];
    std::cout << "| " << pot << p.shortName << " | " << p.name << " | `" << p.id << "` | " << rangeText(p)
              << " | " << pl::formatValue(p, p.defaultValue, false) << " |\n";
}

void printGuideHeading(bool pots)
{
    std::cout << (pots ? "| pot | " : "| ") << "control | parameter | id | range | default |\n"
              << (pots ? "|---|" : "|") << "---|---|---|---|---|\n";
}

int printPageTable(const juce::String& title)
{
    for (const auto& page : pl::pages())
    {
        if (title != page.title) continue;
        printGuideHeading(true);
        for (int pot = 0; pot < 8; ++pot)
            if (page.pots[pot] >= 0) printGuideRow(juce::String(pot + 1) + " | ", page.pots[pot]);
        return 0;
    }
    std::cerr << "pumicelight-params: no page is called \"" << title << "\"\n";
    return 1;
}

int printIdTable(const juce::StringArray& ids)
{
    for (const auto& id : ids)
        if (pl::indexOfParam(id) < 0)
        {
            std::cerr << "pumicelight-params: no parameter has the id \"" << id << "\"\n";
            return 1;
        }
    printGuideHeading(false);
    for (const auto& id : ids)
        printGuideRow({}, pl::indexOfParam(id));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const juce::StringArray args(argv + 1, argc - 1);
    if (args.size() == 2 && args[0] == "--page") return printPageTable(args[1]);
    if (args.size() >= 2 && args[0] == "--table")
        return printIdTable(juce::StringArray(args.begin() + 1, args.size() - 1));
    if (!args.isEmpty())
    {
        std::cerr << "usage: pumicelight-params [--page TITLE | --table ID...]\n";
        return 2;
    }

    std::cout << "# Pumicelight parameters\n\n"
                 "Generated by `tools/pumicelight-params`; do not edit by hand.\n"
                 "Values are plain values; \"log\" marks a logarithmic host range.\n\n"
                 "| # | id | name | short | kind | unit | range | default | randomizable | choices |\n"
                 "|---|---|---|---|---|---|---|---|---|---|\n";

    const auto& table = pl::params();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& p = table[i];
        juce::String range = number(p.minValue) + " .. " + number(p.maxValue);
        if (p.logScale) range << " log";
        const juce::String def =
            number(p.defaultValue) + " (" + pl::formatValue(p, p.defaultValue, false) + ")";

        std::cout << "| " << i << " | `" << p.id << "` | " << p.name << " | " << p.shortName << " | "
                  << kindName(p.kind) << " | " << unitName(p.unit) << " | " << range << " | " << def << " | "
                  << (p.randomizable ? "yes" : "no") << " | " << choiceList(p) << " |\n";
    }
    printDestinations();
    return 0;
}
