/*
 * Turns the macro table into ParamInfo rows at run time and derives the host parameters, the
 * default snapshot and the value conversions from them. The rows are built once, on the first call
 * of params(), and everything else here reads them from there or is handed one. Host ranges for
 * logarithmic rows go through the same toNormalised and fromNormalised that other callers use, so
 * the host and the program agree on positions. Rows, ids and snapshot values share one index,
 * which holds because all three come from the same macro list in the same order.
 */
#include "params/Params.h"

#include "params/Choices.h"
#include "params/ValueFormat.h"

#include <cmath>
#include <limits>

namespace pl
{
namespace
{

// Has one method for each kind word of the table, because the row macro pastes that word in as the
// method name. Renaming a method breaks the expansion, and a new kind needs a method here. Each
// call appends one row, so call order becomes table position.
class TableBuilder
{
public:
    // Public so that buildTable can move the finished rows out.
    std::vector<ParamInfo> rows;

    // The log flag comes last and is set only by logarithmic(); table rows of this kind stop at
    // randomizable.
    void continuous(juce::String id, juce::String name, juce::String shortName, Unit unit, float lo, float hi,
                    float def, bool randomizable = true, bool log = false)
    {
        add({id, name, shortName, lo, hi, def, Kind::Continuous, log, unit, {}, randomizable});
    }

    // Logarithmic rows have no randomizable argument in the table, so they are always
    // randomizable. The lower bound must be above zero, since the conversions divide by it.
    void logarithmic(juce::String id, juce::String name, juce::String shortName, Unit unit, float lo,
                     float hi, float def)
    {
        continuous(id, name, shortName, unit, lo, hi, def, true, true);
    }

    // The randomizable flag has no default here, so each integer row must state it.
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

    // N is deduced from the list, so the range follows its length: a list of four names gives 0 to
    // 3. Adding a name widens the range without touching the table.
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

std::vector<ParamInfo> buildTable()
{
    TableBuilder t;
// The id is turned into text here and into an enumerator in ParamIds.h, so a_wave becomes the
// string "a_wave" at the position pid::a_wave. The kind word selects the builder method.
#define PL_PARAM_ROW(kind, id, ...) t.kind(#id, __VA_ARGS__);
    PL_PARAM_TABLE(PL_PARAM_ROW)
#undef PL_PARAM_ROW
    return std::move(t.rows);
}

// Halves away from zero, as the table's rounding rule asks (std::round does exactly this).
float roundHalfAway(float v)
{
    return std::round(v);
}

// Gives the host the same curve that the program uses. Linear rows get an interval of 0, meaning
// no steps, and a skew of 1.
juce::NormalisableRange<float> hostRange(const ParamInfo& info)
{
    if (!info.logScale) return {info.minValue, info.maxValue, 0.0f, 1.0f};

    // The lambdas copy the row, so the range stays usable by itself. They ignore the bounds passed
    // in, because the row already holds them.
    return {info.minValue, info.maxValue, [info](float, float, float t) { return fromNormalised(info, t); },
            [info](float, float, float v) { return toNormalised(info, v); }, nullptr};
}

} // namespace

const std::vector<ParamInfo>& params()
{
    static const std::vector<ParamInfo> table = buildTable();
    return table;
}

// Switches on the kind of each row to choose the JUCE parameter class. The text lambdas keep a
// reference to the row, which is sound because params() returns a static table that is never
// resized; a temporary copy of the table would leave them dangling.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& info : params())
    {
        // The 1 is JUCE's version hint for the parameter.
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
                // The default is stored as a float but is an index into the choices, so the cast
                // loses nothing.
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

// Table and array both get their size from PL_PARAM_TABLE, so the loop fills each value and stays
// in bounds.
Snapshot defaultSnapshot()
{
    Snapshot snapshot;
    const auto& table = params();
    for (size_t i = 0; i < table.size(); ++i)
        snapshot.values[i] = table[i].defaultValue;
    return snapshot;
}

// For v_poly, with a range of 1 to 32, 40.7 becomes 32; for v_oct, -1.5 becomes -2. Rounding after
// the clamp cannot leave the range, because the bounds of non-continuous rows are whole numbers.
float sanitise(const ParamInfo& info, float value)
{
    // This comes before the clamp, so infinity gives the default and not the maximum.
    if (!std::isfinite(value)) value = info.defaultValue;
    value = juce::jlimit(info.minValue, info.maxValue, value);
    return info.kind == Kind::Continuous ? value : roundHalfAway(value);
}

float sanitiseParsed(const ParamInfo& info, double value)
{
    // Passing NaN on reuses the fallback to the default in sanitise. So 1e300 gives the default,
    // while 1e30 fits a float and is clamped to the maximum.
    if (!std::isfinite(value) || std::abs(value) > (double)std::numeric_limits<float>::max())
        return sanitise(info, std::numeric_limits<float>::quiet_NaN());
    return sanitise(info, (float)value);
}

float toNormalised(const ParamInfo& info, float value)
{
    // An empty range, such as that of a choice list with one entry, would otherwise divide by
    // zero.
    if (info.minValue >= info.maxValue) return 0.0f;
    float t;
    // Raising the value to the minimum keeps the logarithm defined for zero and negative input.
    // For a cutoff range of 20 to 20000, 200 gives log 10 / log 1000, or one third.
    if (info.logScale)
        t = (float)(std::log((double)std::max(value, info.minValue) / info.minValue) /
                    std::log((double)info.maxValue / info.minValue));
    else
        t = (value - info.minValue) / (info.maxValue - info.minValue);
    return std::isfinite(t) ? juce::jlimit(0.0f, 1.0f, t) : 0.0f;
}

// Does not clamp the position or round the result, so a position outside 0 to 1 leaves the range
// and a choice row can give a fraction; sanitise settles both. Halfway along 20 to 20000 on a log
// row is about 632.
float fromNormalised(const ParamInfo& info, float position)
{
    if (info.logScale)
        return (float)(info.minValue * std::pow((double)info.maxValue / info.minValue, (double)position));
    return info.minValue + position * (info.maxValue - info.minValue);
}

// The id must match exactly, including case. Callers have to test for -1 before using the result
// as an index.
int indexOfParam(const juce::String& id)
{
    const auto& table = params();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id) return (int)i;
    return -1;
}

} // namespace pl
