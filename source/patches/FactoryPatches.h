#pragma once

// The factory bank, built in code at start-up.

#include "patches/Patch.h"

#include <array>
#include <vector>

namespace pl
{

// Clears `out` and appends the factory bank in bank order: category by
// category (0 to 15), each category's patches in recipe and variant order.
// The library calls it once, when it is first constructed, and marks and
// indexes the patches itself.
void buildFactoryPatches(std::vector<Patch>& out);

// The same bank with other loudness trims (dB by bank position) in place of
// the measured ones: the trim tool builds the bank untrimmed or with trims it
// is still refining.
void buildFactoryBank(std::vector<Patch>& out, const std::array<float, 512>& loudnessTrim);

} // namespace pl
