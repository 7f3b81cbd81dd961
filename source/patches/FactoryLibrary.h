#pragma once

// The factory bank's table of contents: for each of the sixteen categories its
// Spring model, its eight recipes and the names of its 32 patches.

#include "patches/Categories.h"
#include "patches/FactoryBuilder.h"

#include <array>

namespace pl::factory
{

inline constexpr int kRecipesPerCategory = 8;
inline constexpr int kVariantsPerRecipe = 4;
inline constexpr int kPatchesPerCategory = kRecipesPerCategory * kVariantsPerRecipe;
inline constexpr int kBankSize = kNumFactoryCategories * kPatchesPerCategory;

struct CategoryRecord
{
    int category;
    // Given to the category's patches whose recipe leaves the Spring off, so
    // that macro 6 brings in a resonator that suits the category.
    int springModel;
    std::array<Recipe, kRecipesPerCategory> recipes;
    // In bank order: names 4r to 4r + 3 are recipe r's variants 0 to 3.
    std::array<const char*, kPatchesPerCategory> names;
};

extern const std::array<CategoryRecord, kNumFactoryCategories> kLibrary;

// One patch of the bank: the record's patch at position i (0 to 31) of its
// category, with the loudness trim (dB) added to its volume. The bank is
// these, record by record; tests build single patches from records of their own.
Patch buildFactoryPatch(const CategoryRecord& record, int i, float loudnessTrim);

} // namespace pl::factory
