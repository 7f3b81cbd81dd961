#pragma once

// A fresh folder of its own under the system's temporary directory, removed
// with everything in it when the test ends. Tests never touch the user's
// documents.

#include <juce_core/juce_core.h>

#include <filesystem>

namespace pl::test
{

class TempFolder
{
public:
    TempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("pl-patches-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TempFolder()
    {
        // A test may have taken write or read rights away; give them back so
        // that everything can be removed.
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path root(folder.getFullPathName().toStdString());
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
        for (auto it = fs::recursive_directory_iterator(root, error);
             it != fs::recursive_directory_iterator(); it.increment(error))
            if (!it->is_symlink(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        folder.deleteRecursively();
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File child(const juce::String& name) const { return folder.getChildFile(name); }

private:
    juce::File folder;
};

} // namespace pl::test
