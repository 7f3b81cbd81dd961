#include "support/ScratchHome.h"

#include "patches/PatchLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pl::tools
{
namespace
{

std::string& scratchFolder()
{
    static std::string folder;
    return folder;
}

void removeScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
}

} // namespace

void useScratchHome()
{
    // A fresh folder only this process can own (a predictable name in the
    // shared temporary folder could already be someone else's), removed
    // again when the tool exits.
    auto pattern = (std::filesystem::temp_directory_path() / "pumicelight-tool-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        // Carrying on would read and write the user's own settings.
        std::fprintf(stderr, "cannot create a scratch folder in %s\n",
                     std::filesystem::temp_directory_path().c_str());
        std::exit(1);
    }
    scratchFolder() = pattern;
    std::atexit(removeScratchFolder);
    setenv("HOME", pattern.c_str(), 1);
}

void keepUserPatchFolder()
{
    if (std::getenv(PatchLibrary::kUserFolderVariable) != nullptr) return;
    setenv(PatchLibrary::kUserFolderVariable, PatchLibrary::defaultUserFolder().getFullPathName().toRawUTF8(),
           1);
}

} // namespace pl::tools
