/*
 * Builds the init sound by copying the parameter table's defaults position by position, so index i
 * means the same parameter in a patch and in params().
 */
#include "patches/Patch.h"

#include "params/Params.h"

namespace pl
{

Patch Patch::init()
{
    static constexpr std::array<const char*, kNumMacros> labels{
        "TONE", "MORPH", "MOTION", "ERUPT", "STEAM", "SPRING", "ATTACK", "WIDTH", "ECHO", "SPACE"};

    Patch p;
    p.name = "INIT";
    p.category = 0;
    const auto& table = params();
    for (size_t i = 0; i < p.values.size(); ++i)
        p.values[i] = table[i].defaultValue;
    for (size_t k = 0; k < labels.size(); ++k)
        p.macroNames[k] = labels[k];
    return p;
}

} // namespace pl
