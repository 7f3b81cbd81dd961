/*
 * Parses a key mapping's text into a KeyboardMap, and works out for a single key which entry it
 * plays and how many repeats away. read() takes the text strictly in order: five bounded whole
 * numbers, the reference frequency, the formal octave's degree, then the entries. The first
 * problem ends it with an empty map and a message, so no caller gets a half-filled one. degreeOf()
 * builds on what read() ensures: no more entries than mapSize, and kUnmapped as the only negative
 * one.
 */
#include "dsp/tuning/KeyboardMap.h"

#include <cmath>
#include <string>

namespace pl::dsp
{
namespace
{

// A degree further out than this names no pitch a scale could reach.
constexpr std::int64_t kLargestDegree = 1000000;

struct Field
{
    const char* name;
    std::int64_t lowest, highest;
};

} // namespace

// Splits the key's distance from middleKey into whole repeats and a place within the mapping. With
// middleKey 60 and mapSize 12, key 73 falls on entry 1 of repeat 1, and key 59, at offset -1, on
// entry 11 of repeat -1.
std::optional<KeyboardMap::Degree> KeyboardMap::degreeOf(int key) const noexcept
{
    const std::int64_t offset = key - middleKey;
    // Returning here also keeps the division below from dividing by zero.
    if (mapSize == 0) return Degree{offset, 0};
    std::int64_t repeats = offset / mapSize;
    std::int64_t index = offset % mapSize;
    // C++ division rounds toward zero, so a key below the middle one can leave a negative
    // remainder; moving it up by one mapping takes one repeat back.
    if (index < 0)
    {
        index += mapSize;
        --repeats;
    }
    // read() accepts fewer entries than mapSize, so an index past the stored ones counts as
    // unmapped.
    const int entry = index < (std::int64_t)degrees.size() ? degrees[(size_t)index] : kUnmapped;
    if (entry == kUnmapped) return std::nullopt;
    return Degree{entry, repeats};
}

TuningReading<KeyboardMap> KeyboardMap::read(std::string_view text)
{
    using Result = TuningReading<KeyboardMap>;
    if (auto problem = TuningLines::check(text); !problem.empty()) return Result{{}, problem};

    TuningLines lines(text);
    TuningLines::Line line;
    KeyboardMap map;

    // The seven numbers before the mapping, in the order the format gives them.
    const Field fields[] = {{"the map size", 0, kMaxSize},
                            {"the first key", 0, kHighestKey},
                            {"the last key", 0, kHighestKey},
                            {"the middle key", 0, kHighestKey},
                            {"the reference key", 0, kHighestKey}};
    // Same order as fields, since one index walks both. firstKey has to come before lastKey so
    // that the comparison in the loop sees the value just read.
    int* const targets[] = {&map.mapSize, &map.firstKey, &map.lastKey, &map.middleKey, &map.referenceKey};
    for (size_t i = 0; i < std::size(fields); ++i)
    {
        const Field& field = fields[i];
        if (!lines.next(line, true))
            return Result{
                {}, lineError(lines.endLineNumber(), std::string("the file ends before ") + field.name)};
        const std::string_view word = firstWord(line.text);
        // The limit lies far above these fields' ranges, so a map size of 5000 gets the message
        // about its range, not the one about its form.
        const auto value = wholeNumber(word, INT64_MAX / 10);
        if (!value)
            return Result{{},
                          lineError(line.number,
                                    std::string(field.name) + " " + quoted(word) + " is not a whole number")};
        if (*value < field.lowest || *value > field.highest)
            return Result{{},
                          lineError(line.number, std::string(field.name) + " must lie from " +
                                                     std::to_string(field.lowest) + " to " +
                                                     std::to_string(field.highest) + ", not " +
                                                     std::to_string(*value))};
        *targets[i] = (int)*value;
        if (targets[i] == &map.lastKey && map.lastKey < map.firstKey)
            return Result{{},
                          lineError(line.number, "the last key (" + std::to_string(map.lastKey) +
                                                     ") lies below the first (" +
                                                     std::to_string(map.firstKey) + ")")};
    }

    if (!lines.next(line, true))
        return Result{{}, lineError(lines.endLineNumber(), "the file ends before the reference frequency")};
    const std::string_view hzWord = firstWord(line.text);
    const auto hz = decimalNumber(hzWord);
    if (!hz || !(*hz > 0.0))
        return Result{{},
                      lineError(line.number, "the reference frequency " + quoted(hzWord) +
                                                 " is not a positive finite number of hertz")};
    map.referenceHz = *hz;

    if (!lines.next(line, true))
        return Result{{},
                      lineError(lines.endLineNumber(), "the file ends before the formal octave's degree")};
    const std::string_view octaveWord = firstWord(line.text);
    const auto octave = wholeNumber(octaveWord, kLargestDegree);
    if (!octave || *octave < 0)
        return Result{{},
                      lineError(line.number, "the formal octave's degree " + quoted(octaveWord) +
                                                 " is not a whole number from 0 to " +
                                                 std::to_string(kLargestDegree))};
    map.octaveDegree = (int)*octave;

    // Unmapped keys at the end of the mapping may be left out.
    map.degrees.reserve((size_t)map.mapSize);
    while (lines.next(line, true))
    {
        const std::string_view word = firstWord(line.text);
        // Checked before the entry is parsed, so a surplus "x" is refused too; with a map size of
        // 0 the first entry is already one too many.
        if ((int)map.degrees.size() == map.mapSize)
            return Result{{},
                          lineError(line.number, "more entries than the map size (" +
                                                     std::to_string(map.mapSize) + ") announces")};
        if (word == "x" || word == "X")
        {
            map.degrees.push_back(kUnmapped);
            continue;
        }
        const auto degree = wholeNumber(word, kLargestDegree);
        // Negatives must be refused: a -1 stored as a degree would read back as kUnmapped.
        if (!degree || *degree < 0)
            return Result{{},
                          lineError(line.number, "the mapping's entry " + quoted(word) +
                                                     " is neither a scale degree from 0 to " +
                                                     std::to_string(kLargestDegree) + " nor an \"x\"")};
        map.degrees.push_back((int)*degree);
    }
    return Result{std::move(map), {}};
}

} // namespace pl::dsp
