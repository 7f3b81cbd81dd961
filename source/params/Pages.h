#pragma once

// The controller's pages: up to eight parameters on the eight parameter pots,
// grouped into nine sections.

#include <array>
#include <vector>

namespace pl
{

struct PageDef
{
    int section = 0;
    const char* title = "";
    const char* description = "";
    int kind = 0;      // 0 ordinary; matrix column: 1 amounts, 2 sources, 3 vias, 4 destinations
    int firstSlot = 0; // matrix pages: zero-based slot on pot 1
    int pots[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // table positions, -1 for an empty pot
    int switchParam = -1;                           // the section's on/off toggle, -1 for none
};

inline constexpr int kNumSections = 9;
inline constexpr std::array<const char*, kNumSections> kSectionNames = {
    "OSC A", "OSC B", "STEAM", "SPRING", "FILTER", "MOD", "MOTION", "ARP", "FX"};

const std::vector<PageDef>& pages();

int firstPageOfSection(int section);
int pagesInSection(int section);
int pageIndexInSection(int page);

} // namespace pl
