#pragma once

// The factory bank, built in code at start-up.

#include "patches/Patch.h"

#include <vector>

namespace pl
{

// Clears `out` and appends the factory bank in bank order: category by
// category (0 to 15), each category's patches in recipe and variant order.
// The library calls it once, when it is first constructed, and marks and
// indexes the patches itself.
void buildFactoryPatches(std::vector<Patch>& out);

} // namespace pl
