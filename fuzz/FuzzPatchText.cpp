// Any bytes as the text of a patch document, decoded as a patch file is.
// The reader must not crash, must leave the patch alone when it refuses the
// document, and whatever it accepts must be legal and come back unchanged
// from the writer.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    const auto text = textFromBytes(data, size);

    Patch patch;
    patch.name = "untouched";
    const auto before = patch;
    if (!patchFromText(text, patch))
    {
        fuzz::require(patch == before, "a refused document changed the patch");
        return 0;
    }
    fuzz::requireLegalPatch(patch);
    fuzz::requireRoundTrip(patch);
    return 0;
}
