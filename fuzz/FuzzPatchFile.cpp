// Any bytes as a file in the user folder, read the way the library's rescan
// reads it. A file the reader refuses is left out of the user list; one it
// accepts appears exactly once, legal, and survives a save.

#include "FuzzSupport.h"

#include "patches/PatchLibrary.h"

namespace
{

struct Folder
{
    Folder()
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("pl-fuzz-" + juce::Uuid().toString()))
    {
        root.createDirectory();
    }
    ~Folder() { root.deleteRecursively(); }
    juce::File root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    static Folder folder;
    static PatchLibrary library(folder.root, {});

    const auto file = folder.root.getChildFile("Fuzzed.plpatch");
    fuzz::require(file.replaceWithData(data, size), "could not write the input file");

    Patch read;
    const bool accepted = readPatchFile(file, read);
    library.rescanUser();
    fuzz::require(library.count(kUserCategory) == (accepted ? 1 : 0),
                  "the user list disagrees with the reader about a file");
    if (!accepted) return 0;

    const auto listed = library.copy(kUserCategory, 0);
    fuzz::require(listed.userFile == file.getFullPathName(), "a listed patch does not name its file");
    fuzz::require(listed.category == kUserCategory && !listed.isFactory,
                  "a listed patch is not a user patch");
    fuzz::require(listed.name == read.name && listed.values == read.values &&
                      listed.macroNames == read.macroNames,
                  "the rescan read a file differently from the reader");
    fuzz::requireLegalPatch(listed);
    fuzz::requireRoundTrip(listed);
    return 0;
}
