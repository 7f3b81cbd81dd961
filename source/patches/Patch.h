#pragma once

// One complete sound: its name, category, macro labels and a plain value for
// every parameter of the table, together with where it came from.

#include <juce_core/juce_core.h>

#include <array>

#include "params/ParamIds.h"

namespace pl
{

// The longest name a patch keeps, in characters: longer names are cut when
// a patch is read, saved or renamed, and the name fields take no more.
inline constexpr int kMaxPatchNameLength = 40;

struct Patch
{
    juce::String name{"INIT"};
    int category = 0; // see Categories.h; 16 is User
    std::array<juce::String, kNumMacros> macroNames;
    std::array<float, kNumParams> values{};
    juce::String userFile; // full path of the file it was read from or last written to
    bool isFactory = false;

    // The init sound: exactly the table's defaults, the standard macro
    // labels, category Pads. Every real patch starts from here; a
    // default-constructed Patch is only a blank (all values 0).
    static Patch init();

    bool operator==(const Patch&) const = default;
};

} // namespace pl
