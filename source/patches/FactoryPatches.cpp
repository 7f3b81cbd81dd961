#include "patches/FactoryPatches.h"

#include "params/Params.h"
#include "patches/FactoryLayout.h"
#include "patches/FactoryLibrary.h"
#include "patches/LoudnessTrim.h"

namespace pl
{

void buildFactoryBank(std::vector<Patch>& out, const std::array<float, 512>& loudnessTrim)
{
    using namespace factory;
    static_assert(kBankSize == 512);

    out.clear();
    out.reserve((size_t)kBankSize);
    for (const auto& record : kLibrary)
        for (int i = 0; i < kPatchesPerCategory; ++i)
        {
            B b;
            b.patch.name = juce::String::fromUTF8(record.names[(size_t)i]);
            b.patch.category = record.category;
            b.set(pid::b_on, 0.0f); // osc B only where the recipe asks for it
            record.recipes[(size_t)(i / kVariantsPerRecipe)](b, i % kVariantsPerRecipe);
            applyMacroLayout(b, record.springModel);

            const size_t n = out.size();
            b.set(pid::mst_volume, b.get(pid::mst_volume) + loudnessTrim[n]);
            out.push_back(b.patch);
        }
}

void buildFactoryPatches(std::vector<Patch>& out)
{
    buildFactoryBank(out, factory::kLoudnessTrim);
}

} // namespace pl
