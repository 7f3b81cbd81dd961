/*
 * Turns a plain parameter value into display text, choosing a formatter by the row's kind and
 * then, for whole and real numbers, by its unit. A plus sign is chosen from the rounded number, so
 * sign and digits agree. Where trailing zeros are unwanted, trimZeros runs before the unit is
 * appended, because it looks at the end of the text. No state is kept between calls.
 */
#include "params/ValueFormat.h"

#include <cmath>

namespace pl
{
namespace
{

// Nearest integer with ties to even (the framework's rounding). Products such as
// 100·value are formed in float, so a pan of 0.025 (exactly 2.5 in float) reads R2.
int roundEven(float x)
{
    return juce::roundToInt(x);
}

// Nearest integer with halves away from zero.
int roundAway(double x)
{
    return (int)std::round(x);
}

// One decimal, halves away from zero; adding 0 turns a rounded -0 into 0 so that
// no text ever reads "-0.0".
double roundTenth(double x)
{
    // -0.04 becomes round(-0.4) = -0, which the added 0 turns into 0.
    return std::round(10.0 * x) / 10.0 + 0.0;
}

juce::String fixed(double x, int decimals)
{
    return juce::String(x, decimals);
}

juce::String plusIfPositive(double x)
{
    return x > 0 ? "+" : "";
}

juce::String formatChoice(const ParamInfo& info, float value)
{
    const int count = info.choices.size();
    // An empty list would give the clamp an upper limit of -1, so short lists take index 0
    // directly, and the check below then yields empty text for no choices. With four choices, a
    // value of 7 shows the last.
    const int index = count < 2 ? 0 : juce::jlimit(0, count - 1, roundAway(value));
    return juce::isPositiveAndBelow(index, count) ? info.choices[index] : juce::String();
}

juce::String formatInteger(const ParamInfo& info, float value, bool compact)
{
    const int n = roundAway(value);
    switch (info.unit)
    {
        case Unit::Semitones:
            return plusIfPositive(n) + juce::String(n) + (compact ? "" : " st");
        case Unit::Voices:
            return juce::String(n) + (n == 1 ? " VOICE" : " VOICES");
        case Unit::Octave:
            return plusIfPositive(n) + juce::String(n) + " OCT";
        default:
            return juce::String(n);
    }
}

juce::String formatHertz(float value)
{
    // The tests run from high to low, each relying on the earlier returns. 12500 gives "12.5 kHz"
    // and 1250 gives "1.25 kHz".
    if (value >= 1000.0f) return trimZeros(fixed(value / 1000.0f, value >= 10000.0f ? 1 : 2)) + " kHz";
    if (value >= 10.0f) return juce::String(roundEven(value)) + " Hz";
    return trimZeros(fixed(value, 2)) + " Hz";
}

juce::String formatSeconds(float value)
{
    const float ms = 1000.0f * value;
    // Below 1 ms the decimal stays, so 0 reads "0.0 ms"; from 1 ms it is trimmed, so 0.002 reads
    // "2 ms".
    if (value < 0.001f) return fixed(ms, 1) + " ms";
    if (value < 0.1f) return trimZeros(fixed(ms, 1)) + " ms";
    if (value < 1.0f) return juce::String(roundEven(ms)) + " ms";
    return trimZeros(fixed(value, value < 10.0f ? 2 : 1)) + " s";
}

juce::String formatPan(float value)
{
    const int p = roundEven(100.0f * value);
    // Tests the rounded number, so 0.004 reads as the middle and not as "R0".
    if (p == 0) return "CENTER";
    return p < 0 ? "L" + juce::String(-p) : "R" + juce::String(p);
}

juce::String formatContinuous(const ParamInfo& info, float value, bool compact)
{
    switch (info.unit)
    {
        case Unit::Percent:
            return juce::String(roundEven(100.0f * value)) + "%";
        case Unit::BipolarPercent:
        {
            const int p = roundEven(100.0f * value);
            return plusIfPositive(p) + juce::String(p) + "%";
        }
        case Unit::Hertz:
            return formatHertz(value);
        case Unit::Seconds:
            return formatSeconds(value);
        case Unit::Semitones:
        {
            // Rounded before the sign is chosen: 0.04 reads "0 st", not "+0 st".
            const double t = roundTenth(value);
            return plusIfPositive(t) + trimZeros(fixed(t, 1)) + (compact ? "" : " st");
        }
        case Unit::Cents:
        {
            const int c = roundEven(value);
            return plusIfPositive(c) + juce::String(c) + " ct";
        }
        case Unit::Decibels:
        {
            const double t = roundTenth(value);
            // Not trimmed, unlike semitones: 3 reads "+3.0 dB".
            return plusIfPositive(t) + fixed(t, 1) + " dB";
        }
        case Unit::Pan:
            return formatPan(value);
        case Unit::None:
        case Unit::Voices:
        case Unit::Octave:
        case Unit::Octaves:
            break;
    }
    // A real value in one of these units shows its number alone, so 0.5 goes from "0.50" to "0.5".
    return trimZeros(fixed(value, 2));
}

} // namespace

juce::String formatValue(const ParamInfo& info, float value, bool compact)
{
    switch (info.kind)
    {
        case Kind::Choice:
            return formatChoice(info, value);
        case Kind::Toggle:
            return value > 0.5f ? "ON" : "OFF";
        case Kind::Integer:
            return formatInteger(info, value, compact);
        case Kind::Continuous:
            break;
    }
    return formatContinuous(info, value, compact);
}

juce::String trimZeros(juce::String text)
{
    // Without this test a whole number would lose real digits, "100" becoming "1".
    if (!text.containsChar('.')) return text;
    while (text.endsWithChar('0'))
        text = text.dropLastCharacters(1);
    if (text.endsWithChar('.')) text = text.dropLastCharacters(1);
    return text;
}

juce::String voiceCountText(int voices)
{
    return juce::String(voices) + (voices == 1 ? " voice" : " voices");
}

} // namespace pl
