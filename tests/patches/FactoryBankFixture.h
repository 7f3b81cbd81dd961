#pragma once

// The factory bank, built once for all the tests of a program.

#include "patches/FactoryPatches.h"

#include <vector>

namespace pl::test
{

inline const std::vector<Patch>& factoryBank()
{
    static const auto patches = []
    {
        std::vector<Patch> out;
        buildFactoryPatches(out);
        return out;
    }();
    return patches;
}

} // namespace pl::test
