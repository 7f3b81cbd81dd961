#pragma once

// The parameter table: every sound-shaping control of the synthesizer, in a
// fixed order. A parameter's position in the table is its key everywhere in
// the program (snapshot, patch values, host parameter arrays).

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <vector>

#include "params/ParamIds.h"

namespace pl
{

enum class Kind : std::int32_t
{
    Continuous = 0, // a real value, never rounded
    Choice = 1,     // an index into `choices`
    Toggle = 2,     // 0 or 1
    Integer = 3     // a whole number in range
};

enum class Unit : std::int32_t
{
    None = 0,
    Percent = 1,
    BipolarPercent = 2,
    Hertz = 3,
    Seconds = 4,
    Semitones = 5,
    Cents = 6,
    Decibels = 7,
    Pan = 8,
    Voices = 9,
    Octave = 10,
    Octaves = 11
};

struct ParamInfo
{
    juce::String id;
    juce::String name;
    juce::String shortName;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    Kind kind = Kind::Continuous;
    bool logScale = false;
    Unit unit = Unit::None;
    juce::StringArray choices;
    bool randomizable = false;
};

// The table, built on first use from any thread and immutable afterwards.
const std::vector<ParamInfo>& params();

// One host parameter per table row, in table order.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The engine's per-block view of every parameter's plain value, in table order.
struct Snapshot
{
    std::array<float, kNumParams> values{};

    float operator[](int index) const noexcept { return values[(size_t)index]; }
    float& operator[](int index) noexcept { return values[(size_t)index]; }
};

// A snapshot holding every parameter's default.
Snapshot defaultSnapshot();

// Makes any value a legal plain value of the row: non-finite becomes the
// default, then it is clamped to the range and, unless continuous, rounded to
// a whole number with halves away from zero.
float sanitise(const ParamInfo& info, float value);

// The same for a value read from text as a double: one that no float can
// hold counts as non-finite, since converting it would be undefined.
float sanitiseParsed(const ParamInfo& info, double value);

// The position 0..1 of a plain value along the row's range (logarithmic for
// log rows); the inverse maps a position back to a plain value.
float toNormalised(const ParamInfo& info, float value);
float fromNormalised(const ParamInfo& info, float position);

// Table position of a parameter id, or -1. A linear search: never on the audio thread.
int indexOfParam(const juce::String& id);

} // namespace pl
