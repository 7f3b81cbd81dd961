#pragma once

// The one macro layout every factory patch shares, and the section fills
// that give those macros something to move. Recipes use modulation slots 1 to
// 5; this writes slots 6 to 16 of every patch, whatever the recipe left there.

#include "patches/FactoryBuilder.h"

namespace pl::factory
{

// Runs the seventeen steps in their fixed order (later steps read what earlier
// ones wrote). springModel is the category's Spring model, given to a patch
// whose recipe left the Spring off.
void applyMacroLayout(B& b, int springModel);

} // namespace pl::factory
