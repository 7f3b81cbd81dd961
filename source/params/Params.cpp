#include "params/Params.h"

#include "params/Choices.h"
#include "params/ValueFormat.h"

#include <cmath>
#include <limits>

namespace pl
{
namespace
{

class TableBuilder
{
public:
    std::vector<ParamInfo> rows;

    void continuous(juce::String id, juce::String name, juce::String shortName, Unit unit, float lo, float hi,
                    float def, bool randomizable = true, bool log = false)
    {
        add({id, name, shortName, lo, hi, def, Kind::Continuous, log, unit, {}, randomizable});
    }

    void logarithmic(juce::String id, juce::String name, juce::String shortName, Unit unit, float lo,
                     float hi, float def)
    {
        continuous(id, name, shortName, unit, lo, hi, def, true, true);
    }

    void integer(juce::String id, juce::String name, juce::String shortName, Unit unit, float lo, float hi,
                 float def, bool randomizable)
    {
        add({id, name, shortName, lo, hi, def, Kind::Integer, false, unit, {}, randomizable});
    }

    void toggle(juce::String id, juce::String name, juce::String shortName, float def,
                bool randomizable = false)
    {
        add({id, name, shortName, 0.0f, 1.0f, def, Kind::Toggle, false, Unit::None, {}, randomizable});
    }

    template <size_t N>
    void choice(juce::String id, juce::String name, juce::String shortName,
                const std::array<const char*, N>& list, float def, bool randomizable = true)
    {
        add({id, name, shortName, 0.0f, (float)(N - 1), def, Kind::Choice, false, Unit::None,
             choice::toStringArray(list), randomizable});
    }

private:
    void add(ParamInfo info) { rows.push_back(std::move(info)); }
};

void addOscillator(TableBuilder& t, const juce::String& prefix, const juce::String& name, bool isA)
{
    auto p = [&](const char* suffix) { return prefix + suffix; };
    auto n = [&](const char* suffix) { return name + suffix; };
    t.toggle(p("on"), n("On"), "ON", isA ? 1.0f : 0.0f);
    t.choice(p("wave"), n("Wave"), "WAVE", choice::kWaves, 0.0f);
    t.continuous(p("morph"), n("Morph"), "MORPH", Unit::Percent, 0, 1, isA ? 0.4f : 0.6f);
    t.continuous(p("warp"), n("Warp"), "WARP", Unit::Percent, 0, 1, 0);
    t.choice(p("wmode"), n("Warp Mode"), "W.MODE", choice::kWarpModes, 0.0f);
    t.integer(p("semi"), n("Semitones"), "PITCH", Unit::Semitones, -36, 36, 0, true);
    t.continuous(p("fine"), n("Fine"), "FINE", Unit::Cents, -100, 100, isA ? 0.0f : 7.0f);
    t.continuous(p("level"), n("Level"), "LEVEL", Unit::Percent, 0, 1, isA ? 0.8f : 0.6f);
    t.continuous(p("pan"), n("Pan"), "PAN", Unit::Pan, -1, 1, 0);
    t.integer(p("voices"), n("Unison Voices"), "VOICES", Unit::Voices, 1, 8, 1, true);
    t.continuous(p("detune"), n("Unison Detune"), "DETUNE", Unit::Percent, 0, 1, 0.25f);
    t.continuous(p("width"), n("Unison Width"), "WIDTH", Unit::Percent, 0, 1, 0.7f);
    t.continuous(p("blend"), n("Unison Blend"), "BLEND", Unit::Percent, 0, 1, 0.7f);
    t.continuous(p("phase"), n("Phase"), "PHASE", Unit::Percent, 0, 1, 0);
    t.continuous(p("random"), n("Phase Random"), "RANDOM", Unit::Percent, 0, 1, 1);
    t.continuous(p("ktrk"), n("Key Track"), "KEYTRACK", Unit::Percent, 0, 1, 1);
}

void addLfo(TableBuilder& t, const juce::String& prefix, const juce::String& name, bool isFirst)
{
    auto p = [&](const char* suffix) { return prefix + suffix; };
    auto n = [&](const char* suffix) { return name + suffix; };
    t.choice(p("shape"), n("Shape"), "SHAPE", choice::kLfoShapes, isFirst ? 0.0f : 1.0f);
    t.logarithmic(p("rate"), n("Rate"), "RATE", Unit::Hertz, 0.02f, 40, isFirst ? 4.5f : 0.3f);
    t.toggle(p("sync"), n("Sync"), "SYNC", 0, true);
    t.choice(p("div"), n("Division"), "DIVISION", choice::kDivisions, 7);
    t.continuous(p("delay"), n("Delay"), "DELAY", Unit::Seconds, 0, 5, 0);
    t.continuous(p("phase"), n("Phase"), "PHASE", Unit::Percent, 0, 1, 0);
    t.choice(p("mode"), n("Mode"), "MODE", choice::kLfoModes, isFirst ? 0.0f : 1.0f);
    t.continuous(p("smooth"), n("Smooth"), "SMOOTH", Unit::Percent, 0, 1, 0);
}

void addModSlot(TableBuilder& t, int slot)
{
    // The default sound has mod-wheel vibrato on the last slot: LFO 1 to pitch through the wheel.
    const bool vibrato = slot == kNumModSlots;
    const juce::String id = "m" + juce::String(slot);
    const juce::String name = "Mod " + juce::String(slot);
    t.choice(id + "_src", name + " Source", "SOURCE", choice::kModSources, vibrato ? 1.0f : 0.0f, false);
    t.choice(id + "_via", name + " Via", "VIA", choice::kModSources, vibrato ? 10.0f : 0.0f, false);
    t.choice(id + "_dst", name + " Destination", "DEST", choice::kModDestinations, vibrato ? 1.0f : 0.0f,
             false);
    t.continuous(id + "_amt", name + " Amount", "AMOUNT", Unit::BipolarPercent, -1, 1,
                 vibrato ? 0.04f : 0.0f);
}

std::vector<ParamInfo> buildTable()
{
    TableBuilder t;
    addOscillator(t, "a_", "Osc A ", true);
    addOscillator(t, "b_", "Osc B ", false);

    t.choice("sub_wave", "Sub Wave", "SUB WAVE", choice::kSubWaves, 0);
    t.choice("sub_oct", "Sub Octave", "SUB OCT", choice::kSubOctaves, 0);
    t.continuous("sub_level", "Sub Level", "SUB", Unit::Percent, 0, 1, 0);
    t.continuous("ring_level", "Ring Mod Level", "RING", Unit::Percent, 0, 1, 0);

    t.toggle("st_on", "Steam On", "ON", 0);
    t.continuous("st_level", "Steam Level", "STEAM", Unit::Percent, 0, 1, 0.3f);
    t.continuous("st_color", "Steam Color", "COLOR", Unit::Percent, 0, 1, 0.5f);
    t.logarithmic("st_tone", "Steam Tone", "TONE", Unit::Hertz, 80, 12000, 2500);
    t.continuous("st_focus", "Steam Focus", "FOCUS", Unit::Percent, 0, 1, 0);
    t.continuous("st_ktrk", "Steam Key Track", "KEYTRACK", Unit::Percent, 0, 1, 0);
    t.continuous("st_crackle", "Steam Crackle", "CRACKLE", Unit::Percent, 0, 1, 0);
    t.continuous("st_bubbles", "Steam Bubbles", "BUBBLES", Unit::Percent, 0, 1, 0);
    t.continuous("st_bpitch", "Bubble Pitch", "B.PITCH", Unit::Percent, 0, 1, 0.5f);
    t.continuous("st_width", "Steam Width", "WIDTH", Unit::Percent, 0, 1, 0.8f);

    t.toggle("sp_on", "Spring On", "ON", 0);
    t.choice("sp_model", "Spring Model", "MODEL", choice::kSpringModels, 0);
    t.continuous("sp_tune", "Spring Tune", "TUNE", Unit::Semitones, -24, 24, 0);
    t.continuous("sp_decay", "Spring Decay", "DECAY", Unit::Percent, 0, 1, 0.5f);
    t.continuous("sp_tone", "Spring Tone", "TONE", Unit::Percent, 0, 1, 0.6f);
    t.continuous("sp_struct", "Spring Structure", "STRUCT", Unit::Percent, 0, 1, 0.5f);
    t.continuous("sp_pos", "Spring Position", "POSITION", Unit::Percent, 0, 1, 0.3f);
    t.continuous("sp_width", "Spring Width", "WIDTH", Unit::Percent, 0, 1, 0.5f);
    t.continuous("sp_mix", "Spring Mix", "SPRING", Unit::Percent, 0, 1, 0.5f);

    t.toggle("f1_on", "Filter 1 On", "ON", 1);
    t.choice("f1_type", "Filter 1 Type", "TYPE", choice::kFilter1Types, 0);
    t.logarithmic("f1_cutoff", "Filter 1 Cutoff", "CUTOFF", Unit::Hertz, 20, 20000, 12000);
    t.continuous("f1_reso", "Filter 1 Resonance", "RESO", Unit::Percent, 0, 1, 0.1f);
    t.continuous("f1_drive", "Filter 1 Drive", "DRIVE", Unit::Percent, 0, 1, 0);
    t.continuous("f1_env", "Filter 1 Env Amount", "ENV AMT", Unit::BipolarPercent, -1, 1, 0);
    t.continuous("f1_ktrk", "Filter 1 Key Track", "KEYTRACK", Unit::Percent, 0, 1, 0.5f);
    t.continuous("f1_vel", "Filter 1 Velocity", "VELOCITY", Unit::Percent, 0, 1, 0);
    t.continuous("f1_spread", "Filter 1 Spread", "SPREAD", Unit::Percent, 0, 1, 0);

    t.toggle("f2_on", "Filter 2 On", "ON", 0);
    t.choice("f2_type", "Filter 2 Type", "TYPE", choice::kFilter2Types, 2);
    t.logarithmic("f2_cutoff", "Filter 2 Cutoff", "CUTOFF", Unit::Hertz, 20, 20000, 80);
    t.continuous("f2_reso", "Filter 2 Resonance", "RESO", Unit::Percent, 0, 1, 0.1f);
    t.choice("f2_route", "Filter Routing", "ROUTING", choice::kFilterRoutings, 0);
    t.continuous("f2_balance", "Filter Balance", "BALANCE", Unit::Percent, 0, 1, 0.5f);
    t.continuous("f2_ktrk", "Filter 2 Key Track", "KEYTRACK", Unit::Percent, 0, 1, 0);
    t.continuous("f2_env", "Filter 2 Env Amount", "ENV AMT", Unit::BipolarPercent, -1, 1, 0);

    t.logarithmic("amp_a", "Amp Attack", "ATTACK", Unit::Seconds, 0.0005f, 20, 0.003f);
    t.logarithmic("amp_d", "Amp Decay", "DECAY", Unit::Seconds, 0.0005f, 20, 0.6f);
    t.continuous("amp_s", "Amp Sustain", "SUSTAIN", Unit::Percent, 0, 1, 0.8f);
    t.logarithmic("amp_r", "Amp Release", "RELEASE", Unit::Seconds, 0.0005f, 20, 0.35f);
    t.continuous("amp_curve", "Amp Curve", "A.CURVE", Unit::Percent, 0, 1, 0.5f);
    t.continuous("amp_vel", "Amp Velocity", "A.VELO", Unit::Percent, 0, 1, 0.5f);

    t.logarithmic("fe_a", "Filter Env Attack", "ATTACK", Unit::Seconds, 0.0005f, 20, 0.002f);
    t.logarithmic("fe_d", "Filter Env Decay", "DECAY", Unit::Seconds, 0.0005f, 20, 0.5f);
    t.continuous("fe_s", "Filter Env Sustain", "SUSTAIN", Unit::Percent, 0, 1, 0.5f);
    t.logarithmic("fe_r", "Filter Env Release", "RELEASE", Unit::Seconds, 0.0005f, 20, 0.4f);
    t.continuous("fe_curve", "Filter Env Curve", "F.CURVE", Unit::Percent, 0, 1, 0.5f);
    t.continuous("fe_vel", "Filter Env Velocity", "F.VELO", Unit::Percent, 0, 1, 0.3f);

    t.logarithmic("me_a", "Mod Env Attack", "ATTACK", Unit::Seconds, 0.0005f, 20, 0.01f);
    t.logarithmic("me_d", "Mod Env Decay", "DECAY", Unit::Seconds, 0.0005f, 20, 0.8f);
    t.continuous("me_s", "Mod Env Sustain", "SUSTAIN", Unit::Percent, 0, 1, 0);
    t.logarithmic("me_r", "Mod Env Release", "RELEASE", Unit::Seconds, 0.0005f, 20, 0.5f);
    t.continuous("me_curve", "Mod Env Curve", "M.CURVE", Unit::Percent, 0, 1, 0.5f);
    t.continuous("me_vel", "Mod Env Velocity", "M.VELO", Unit::Percent, 0, 1, 0);
    t.toggle("me_loop", "Mod Env Loop", "M.LOOP", 0, true);

    addLfo(t, "l1_", "LFO 1 ", true);
    addLfo(t, "l2_", "LFO 2 ", false);

    t.toggle("gy_on", "Geyser On", "ON", 0);
    t.choice("gy_trig", "Geyser Trigger", "TRIGGER", choice::kGeyserTriggers, 0);
    t.logarithmic("gy_interval", "Geyser Interval", "INTERVAL", Unit::Seconds, 0.25f, 40, 6);
    t.toggle("gy_sync", "Geyser Sync", "SYNC", 0, true);
    t.choice("gy_div", "Geyser Division", "DIVISION", choice::kDivisions, 3);
    t.continuous("gy_irreg", "Geyser Irregularity", "IRREGULAR", Unit::Percent, 0, 1, 0.4f);
    t.logarithmic("gy_burst", "Geyser Burst", "BURST", Unit::Seconds, 0.05f, 10, 1.2f);
    t.continuous("gy_shape", "Geyser Shape", "SHAPE", Unit::Percent, 0, 1, 0.3f);
    t.continuous("gy_turb", "Geyser Turbulence", "TURBULENCE", Unit::Percent, 0, 1, 0.5f);

    for (int slot = 1; slot <= kNumModSlots; ++slot)
        addModSlot(t, slot);

    for (int k = 1; k <= kNumMacros; ++k)
        t.continuous("macro" + juce::String(k), "Macro " + juce::String(k), "M" + juce::String(k),
                     Unit::Percent, 0, 1, 0, false);

    t.toggle("arp_on", "Arp On", "ARP", 0);
    t.choice("arp_mode", "Arp Mode", "MODE", choice::kArpModes, 0);
    t.choice("arp_rate", "Arp Rate", "RATE", choice::kArpRates, 6);
    t.integer("arp_oct", "Arp Octaves", "OCTAVES", Unit::Octaves, 1, 4, 1, true);
    t.continuous("arp_gate", "Arp Gate", "GATE", Unit::Percent, 0.05f, 1, 0.6f);
    t.continuous("arp_swing", "Arp Swing", "SWING", Unit::Percent, 0, 0.75f, 0);
    t.toggle("arp_latch", "Arp Latch", "LATCH", 0);
    t.choice("arp_vel", "Arp Velocity", "VELOCITY", choice::kArpVelocities, 0);

    t.integer("v_poly", "Polyphony", "POLY", Unit::Voices, 1, 32, 16, false);
    t.choice("v_mode", "Voice Mode", "MODE", choice::kVoiceModes, 0, false);
    t.logarithmic("v_glide", "Glide Time", "GLIDE", Unit::Seconds, 0.005f, 4, 0.08f);
    t.choice("v_gmode", "Glide Mode", "G.MODE", choice::kGlideModes, 0, false);
    t.integer("v_bend", "Bend Range", "BEND", Unit::Semitones, 0, 24, 2, false);
    t.continuous("v_drift", "Analog Drift", "DRIFT", Unit::Percent, 0, 1, 0.15f);
    t.continuous("v_spread", "Voice Spread", "SPREAD", Unit::Percent, 0, 1, 0.2f);
    t.integer("v_oct", "Octave", "OCTAVE", Unit::Octave, -3, 3, 0, false);

    t.toggle("dr_on", "Drive On", "ON", 0);
    t.continuous("dr_amount", "Drive Amount", "AMOUNT", Unit::Percent, 0, 1, 0.3f);
    t.choice("dr_type", "Drive Type", "TYPE", choice::kDriveTypes, 0);
    t.continuous("dr_tone", "Drive Tone", "TONE", Unit::Percent, 0, 1, 0.5f);
    t.continuous("dr_bias", "Drive Bias", "BIAS", Unit::Percent, 0, 1, 0.2f);
    t.continuous("dr_mix", "Drive Mix", "MIX", Unit::Percent, 0, 1, 1);

    t.toggle("ch_on", "Chorus On", "ON", 0);
    t.choice("ch_type", "Chorus Type", "TYPE", choice::kChorusTypes, 0);
    t.logarithmic("ch_rate", "Chorus Rate", "RATE", Unit::Hertz, 0.03f, 10, 0.4f);
    t.continuous("ch_depth", "Chorus Depth", "DEPTH", Unit::Percent, 0, 1, 0.5f);
    t.continuous("ch_fb", "Chorus Feedback", "FEEDBACK", Unit::BipolarPercent, -0.9f, 0.9f, 0);
    t.continuous("ch_width", "Chorus Width", "WIDTH", Unit::Percent, 0, 1, 1);
    t.continuous("ch_mix", "Chorus Mix", "MIX", Unit::Percent, 0, 1, 0.5f);

    t.toggle("dl_on", "Delay On", "ON", 0);
    t.logarithmic("dl_time", "Delay Time", "TIME", Unit::Seconds, 0.005f, 2, 0.375f);
    t.toggle("dl_sync", "Delay Sync", "SYNC", 1, true);
    t.choice("dl_div", "Delay Division", "DIVISION", choice::kDivisions, 9);
    t.continuous("dl_fb", "Delay Feedback", "FEEDBACK", Unit::Percent, 0, 1, 0.35f);
    t.continuous("dl_tone", "Delay Tone", "TONE", Unit::Percent, 0, 1, 0.5f);
    t.choice("dl_mode", "Delay Mode", "MODE", choice::kDelayModes, 1);
    t.continuous("dl_mod", "Delay Modulation", "WOW", Unit::Percent, 0, 1, 0.15f);
    t.continuous("dl_mix", "Delay Mix", "MIX", Unit::Percent, 0, 1, 0.25f);

    t.toggle("rv_on", "Reverb On", "ON", 1);
    t.continuous("rv_size", "Reverb Size", "SIZE", Unit::Percent, 0, 1, 0.6f);
    t.logarithmic("rv_decay", "Reverb Decay", "DECAY", Unit::Seconds, 0.2f, 40, 2.8f);
    t.continuous("rv_damp", "Reverb Damping", "DAMP", Unit::Percent, 0, 1, 0.5f);
    t.continuous("rv_pre", "Reverb Predelay", "PREDELAY", Unit::Seconds, 0, 0.25f, 0.02f);
    t.continuous("rv_shimmer", "Reverb Shimmer", "SHIMMER", Unit::Percent, 0, 1, 0);
    t.continuous("rv_mod", "Reverb Modulation", "MOD", Unit::Percent, 0, 1, 0.4f);
    t.continuous("rv_width", "Reverb Width", "WIDTH", Unit::Percent, 0, 1, 1);
    t.continuous("rv_mix", "Reverb Mix", "MIX", Unit::Percent, 0, 1, 0.18f);

    t.continuous("eq_low", "EQ Low", "LOW", Unit::Decibels, -12, 12, 0);
    t.continuous("eq_high", "EQ High", "HIGH", Unit::Decibels, -12, 12, 0);
    t.continuous("mst_width", "Stereo Width", "WIDTH", Unit::Percent, 0, 2, 1);
    t.continuous("mst_glue", "Glue Compressor", "GLUE", Unit::Percent, 0, 1, 0);
    t.continuous("mst_volume", "Patch Volume", "VOLUME", Unit::Decibels, -30, 12, -3, false);

    jassert(t.rows.size() == (size_t)kNumParams);
    return std::move(t.rows);
}

// Halves away from zero, as the table's rounding rule asks (std::round does exactly this).
float roundHalfAway(float v)
{
    return std::round(v);
}

juce::NormalisableRange<float> hostRange(const ParamInfo& info)
{
    if (!info.logScale) return {info.minValue, info.maxValue, 0.0f, 1.0f};

    return {info.minValue, info.maxValue, [info](float, float, float t) { return fromNormalised(info, t); },
            [info](float, float, float v) { return toNormalised(info, v); }, nullptr};
}

} // namespace

const std::vector<ParamInfo>& params()
{
    static const std::vector<ParamInfo> table = buildTable();
    return table;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& info : params())
    {
        const juce::ParameterID pid{info.id, 1};
        switch (info.kind)
        {
            case Kind::Continuous:
            {
                auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction(
                    [&info](float v, int) { return formatValue(info, v, false); });
                layout.add(std::make_unique<juce::AudioParameterFloat>(pid, info.name, hostRange(info),
                                                                       info.defaultValue, attributes));
                break;
            }
            case Kind::Choice:
                layout.add(std::make_unique<juce::AudioParameterChoice>(pid, info.name, info.choices,
                                                                        (int)info.defaultValue));
                break;
            case Kind::Toggle:
                layout.add(
                    std::make_unique<juce::AudioParameterBool>(pid, info.name, info.defaultValue > 0.5f));
                break;
            case Kind::Integer:
            {
                auto attributes = juce::AudioParameterIntAttributes().withStringFromValueFunction(
                    [&info](int v, int) { return formatValue(info, (float)v, false); });
                layout.add(std::make_unique<juce::AudioParameterInt>(pid, info.name, (int)info.minValue,
                                                                     (int)info.maxValue,
                                                                     (int)info.defaultValue, attributes));
                break;
            }
        }
    }
    return layout;
}

Snapshot defaultSnapshot()
{
    Snapshot snapshot;
    const auto& table = params();
    for (size_t i = 0; i < table.size(); ++i)
        snapshot.values[i] = table[i].defaultValue;
    return snapshot;
}

float sanitise(const ParamInfo& info, float value)
{
    if (!std::isfinite(value)) value = info.defaultValue;
    value = juce::jlimit(info.minValue, info.maxValue, value);
    return info.kind == Kind::Continuous ? value : roundHalfAway(value);
}

float sanitiseParsed(const ParamInfo& info, double value)
{
    if (!std::isfinite(value) || std::abs(value) > (double)std::numeric_limits<float>::max())
        return sanitise(info, std::numeric_limits<float>::quiet_NaN());
    return sanitise(info, (float)value);
}

float toNormalised(const ParamInfo& info, float value)
{
    if (info.minValue >= info.maxValue) return 0.0f;
    float t;
    if (info.logScale)
        t = (float)(std::log((double)std::max(value, info.minValue) / info.minValue) /
                    std::log((double)info.maxValue / info.minValue));
    else
        t = (value - info.minValue) / (info.maxValue - info.minValue);
    return std::isfinite(t) ? juce::jlimit(0.0f, 1.0f, t) : 0.0f;
}

float fromNormalised(const ParamInfo& info, float position)
{
    if (info.logScale)
        return (float)(info.minValue * std::pow((double)info.maxValue / info.minValue, (double)position));
    return info.minValue + position * (info.maxValue - info.minValue);
}

int indexOfParam(const juce::String& id)
{
    const auto& table = params();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id) return (int)i;
    return -1;
}

} // namespace pl
