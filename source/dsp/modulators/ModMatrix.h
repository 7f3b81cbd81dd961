#pragma once

// The modulation matrix's sum: every slot aimed at a destination in
// [first, end) adds amount × source × via (a via of "NONE" counts 1). The
// voices sum their own destinations with their per-note sources; the effects
// sum theirs once a block with the engine-wide ones. The voices read the
// context's voice slots alone, the effects every slot.

#include "dsp/modulators/StepContext.h"

namespace pl::dsp
{

// Adds into sums[destination − first] over count slots; source(int) gives a source's value.
template <typename Source>
void sumModulation(const ModSlot* slots, int count, int first, int end, float* sums, Source&& source) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const auto& slot = slots[s];
        if (slot.destination < first || slot.destination >= end || slot.source == mod::kNone) continue;
        const float via = slot.via == mod::kNone ? 1.0f : source(slot.via);
        sums[(size_t)(slot.destination - first)] += slot.amount * source(slot.source) * via;
    }
}

} // namespace pl::dsp
