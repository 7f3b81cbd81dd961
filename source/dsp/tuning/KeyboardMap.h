#pragma once

// A Scala keyboard mapping: which scale degree each key plays, over which
// keys, and which key sounds at which frequency. Read from a .kbm file's
// text. Message thread only.

#include "dsp/tuning/TuningText.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pl::dsp
{

struct KeyboardMap
{
    static constexpr int kMaxSize = 1024;
    static constexpr int kHighestKey = 127;
    static constexpr int kUnmapped = -1; // an "x" in the mapping: the key does not sound

    // Keys repeat the mapping every mapSize keys, each repeat a formal octave
    // higher; 0 maps every key to the next degree (a linear mapping).
    int mapSize = 0;
    int firstKey = 0, lastKey = kHighestKey; // keys outside these do not sound
    int middleKey = 60;                      // where the mapping's first entry (degree 0) lies
    int referenceKey = 69;
    double referenceHz = 440.0;
    int octaveDegree = 0;     // the degree one repeat of the mapping spans (unused by a linear mapping)
    std::vector<int> degrees; // mapSize entries, kUnmapped for an "x"

    // The entry of the mapping a key falls on and how many whole repeats
    // of the mapping lie between it and the middle key (each a formal octave
    // of pitch), or none when its entry is an "x" or left out. The first
    // and last keys are not looked at here: sounds() asks both.
    struct Degree
    {
        std::int64_t entry = 0;   // the scale degree the mapping's entry names
        std::int64_t repeats = 0; // whole mappings above (negative: below) the middle key
    };
    std::optional<Degree> degreeOf(int key) const noexcept;
    bool sounds(int key) const noexcept
    {
        return key >= firstKey && key <= lastKey && degreeOf(key).has_value();
    }

    // The map a .scl file alone implies: degree 0 on key 60, key 69 at 440 Hz.
    static KeyboardMap standard() { return {}; }
    // The map in a .kbm file's text, or why it is not one.
    static TuningReading<KeyboardMap> read(std::string_view text);
};

} // namespace pl::dsp
