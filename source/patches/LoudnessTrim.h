#pragma once

// Per-patch loudness trims of the factory bank, in decibels, by bank position.
// Added to each patch's volume so that the whole bank plays at an even level.
// The table is measured and written by tools/pumicelight-trims; do not edit it
// by hand, except for the eight fixed entries the tool keeps.

#include "patches/FactoryLibrary.h"

#include <array>

namespace pl::factory
{

extern const std::array<float, kBankSize> kLoudnessTrim;

// The bank positions whose trims are set by hand (the first four pads and the
// four hi-hats); the trim tool keeps them and measures the rest against them.
inline constexpr std::array<int, 8> kFixedTrimPositions{0, 1, 2, 3, 424, 425, 426, 427};

} // namespace pl::factory
