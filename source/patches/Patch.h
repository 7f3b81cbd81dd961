#pragma once

// One complete sound: its name, category, macro labels and a plain value for
// every parameter of the table, together with where it came from.

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

#include "params/ParamIds.h"

namespace pl
{

// The longest name a patch keeps, in characters: longer names are cut when
// a patch is read, saved or renamed, and the name fields take no more.
inline constexpr int kMaxPatchNameLength = 40;

// An oscillator's own wavetable, carried by the patch so that it sounds the
// same where the file it came from is missing: its name (the file's, without
// ".wav") and its 32 morph cycles of 2048 samples. While set it plays
// instead of the built-in table the oscillator's wave parameter names.
struct UserWave
{
    static constexpr int kCycleSize = 2048;
    static constexpr int kNumFrames = 32;
    static constexpr int kCycleFloats = kCycleSize * kNumFrames;

    juce::String name;                                // empty: the built-in table plays
    std::shared_ptr<const std::vector<float>> cycles; // kCycleFloats samples, shared between copies
    // Why a stored table could not be read, when it could not (the name is
    // kept, nothing plays but the built-in table).
    juce::String problem;

    bool isSet() const { return cycles != nullptr; }
    bool operator==(const UserWave& other) const
    {
        const bool sameCycles = cycles == other.cycles ||
                                (cycles != nullptr && other.cycles != nullptr && *cycles == *other.cycles);
        return name == other.name && sameCycles && problem == other.problem;
    }
};

struct Patch
{
    juce::String name{"INIT"};
    int category = 0; // see Categories.h; 16 is User
    std::array<juce::String, kNumMacros> macroNames;
    std::array<float, kNumParams> values{};
    std::array<UserWave, 2> waves; // oscillators A and B
    juce::String userFile;         // full path of the file it was read from or last written to
    bool isFactory = false;

    // The init sound: exactly the table's defaults, the standard macro
    // labels, category Pads. Every real patch starts from here; a
    // default-constructed Patch is only a blank (all values 0).
    static Patch init();

    bool operator==(const Patch&) const = default;
};

} // namespace pl
