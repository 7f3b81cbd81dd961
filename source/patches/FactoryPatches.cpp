#include "patches/FactoryPatches.h"

namespace pl
{

// The recipes need the sound engine and are not written yet. Until they are,
// the bank is empty: every factory category has no patches, so the library
// answers any factory address with the init patch and an empty name.
void buildFactoryPatches(std::vector<Patch>& out)
{
    out.clear();
}

} // namespace pl
