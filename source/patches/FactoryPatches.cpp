/*
 * Turns library records into finished patches: a recipe fills a fresh builder, the macro layout
 * follows, and the loudness trim comes last, relative to the volume those two left.
 */
#include "patches/FactoryPatches.h"

#include "params/Params.h"
#include "patches/FactoryLayout.h"
#include "patches/FactoryLibrary.h"
#include "patches/LoudnessTrim.h"

namespace pl
{

Patch factory::buildFactoryPatch(const CategoryRecord& record, int i, float loudnessTrim)
{
    B b;
    b.patch.name = juce::String::fromUTF8(record.names[(size_t)i]);
    b.patch.category = record.category;
    b.set(pid::b_on, 0.0f); // osc B only where the recipe asks for it
    // Position 13 of a category, for instance, runs recipe 3 as variant 1.
    record.recipes[(size_t)(i / kVariantsPerRecipe)](b, i % kVariantsPerRecipe);
    applyMacroLayout(b, record.springModel);
    b.set(pid::mst_volume, b.get(pid::mst_volume) + loudnessTrim);
    return b.patch;
}

void buildFactoryBank(std::vector<Patch>& out, const std::array<float, 512>& loudnessTrim)
{
    using namespace factory;
    static_assert(kBankSize == 512);

    out.clear();
    out.reserve((size_t)kBankSize);
    // The size is read before the push, so it equals the bank position: record 13 with i = 8 takes
    // trim 424.
    for (const auto& record : kLibrary)
        for (int i = 0; i < kPatchesPerCategory; ++i)
            out.push_back(buildFactoryPatch(record, i, loudnessTrim[out.size()]));
}

void buildFactoryPatches(std::vector<Patch>& out)
{
    buildFactoryBank(out, factory::kLoudnessTrim);
}

} // namespace pl
