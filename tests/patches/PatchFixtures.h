#pragma once

// Small makers shared by the patch tests.

#include "params/ParamIds.h"
#include "patches/Categories.h"
#include "patches/Patch.h"

#include <vector>

namespace pl::test
{

// A user patch that differs from the init sound in name and filter cutoff.
inline Patch userPatch(const juce::String& name)
{
    auto patch = Patch::init();
    patch.name = name;
    patch.category = kUserCategory;
    patch.values[pid::f1_cutoff] = 777.0f;
    return patch;
}

// A factory bank without patches.
inline void emptyBank(std::vector<Patch>& out)
{
    out.clear();
}

inline juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

} // namespace pl::test
