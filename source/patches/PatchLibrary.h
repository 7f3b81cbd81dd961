#pragma once

// Every patch the program can load: the factory bank, fixed at start-up, and
// the user patches, one ".plpatch" file each in the user folder. One library
// per process, shared by every processor and editor in it; any thread may
// call it.
//
// A patch is addressed by (category, index): in a factory category the index
// is the position within that category, in User the position in the user
// list, which is sorted by name. An address that does not exist yields the
// init patch or an empty name, never an error.

#include "patches/Categories.h"
#include "patches/Patch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace pl
{

class PatchLibrary
{
public:
    // One search result, addressing a patch as above.
    struct Hit
    {
        int category = 0;
        int index = 0;

        bool operator==(const Hit&) const = default;
    };

    using FactoryBuilder = std::function<void(std::vector<Patch>&)>;

    // The process-wide library, built on first use. Its user folder is
    // defaultUserFolder(), unless the environment variable named by
    // kUserFolderVariable holds an absolute path: tests and tools use that to
    // keep away from the user's documents.
    static PatchLibrary& get();

    static constexpr const char* kUserFolderVariable = "PUMICELIGHT_USER_FOLDER";

    // Documents / "Quillmere Studio" / "Pumicelight" / "User Patches".
    static juce::File defaultUserFolder();

    // A library of its own, for tests and tools: the factory list comes from
    // `buildFactory`, the user patches from `userFolder`, read at once.
    explicit PatchLibrary(const juce::File& userFolder, const FactoryBuilder& buildFactory);

    PatchLibrary(const PatchLibrary&) = delete;
    PatchLibrary& operator=(const PatchLibrary&) = delete;

    // Number of patches in a category; 0 for a category that does not exist.
    int count(int category) const;

    // A copy of the patch at (category, index). In a factory category the
    // index is clamped to the category; in User an index outside the list,
    // an empty category or an unknown category give the init patch.
    Patch copy(int category, int index) const;

    // The name of the patch at (category, index), or empty when there is no
    // such patch (the index is not clamped).
    juce::String name(int category, int index) const;

    // Every patch whose name and category name contain all the query's
    // words, ignoring case: factory hits in bank order, then user hits in
    // list order. A query without words matches every patch.
    std::vector<Hit> search(const juce::String& query) const;

    juce::File userFolder() const;

    // Points the library at another user folder and rescans it.
    void setUserFolder(const juce::File& folder);

    // Re-reads the user folder and lists the Wavetables folder beside it;
    // files that are not patch files are skipped.
    // Always replaces the list and raises the user revision by one.
    void rescanUser();

    // The Wavetables folder beside the user folder, and the names of the
    // tables in it (file names without ".wav"), natural order ignoring case,
    // as the last rescanUser found them.
    juce::File wavetableFolder() const;
    juce::StringArray userWavetables() const;
    // The file of the user table called `name` (ignoring case), or none.
    juce::File userWavetableFile(const juce::String& name) const;

    // Raised by one each time the user list is replaced; callers compare it
    // with the value they last saw.
    std::int64_t userRevision() const;

    // Index of the user patch read from `file`, or -1.
    int userIndexOfFile(const juce::File& file) const;

    // The index and name of the user patch read from `file`, taken from one
    // list so that a rescan cannot pair one patch's index with another's
    // name; index -1 and an empty name when no user patch comes from `file`.
    struct UserEntry
    {
        int index = -1;
        juce::String name;
    };
    UserEntry userEntryOfFile(const juce::File& file) const;

    // The name a new user patch asked to be called `wanted` gets: `wanted`
    // itself when no user patch has that name (ignoring case), otherwise the
    // first of "wanted 2" to "wanted 999" that none has, or `wanted` again
    // when all of those are taken too.
    juce::String freeUserName(const juce::String& wanted) const;

    // Writes `patch` as a user patch file and returns its index in the
    // refreshed user list, or -1 when the file could not be written (an
    // existing file is then left as it was). An empty `target` makes a new
    // file named after the patch; a patch file in the user folder is
    // overwritten. Any other target is not written: the patch goes to a new
    // file, as for an empty target.
    int saveUser(const Patch& patch, const juce::File& target);

    // Renames the user patch at `index` to `newName`, provided the list still
    // calls it `expectedName` (the caller's view may be older than the list)
    // and its file is still there: renaming rewrites the file in place, which
    // must not bring back a file that was moved or deleted behind the
    // caller's back. Returns the renamed file, or no file when nothing was
    // renamed (the file is then left as it was).
    juce::File renameUser(int index, const juce::String& expectedName, const juce::String& newName);

    // How removeUser went.
    enum class Removal
    {
        failed,
        trashed,
        deleted
    };
    // Moves the user patch at `index` to the desktop's trash, or deletes it
    // where there is no trash, provided the list still calls it
    // `expectedName` and its file is still there (a file already gone is a
    // failure: nothing was moved), then rescans the user list.
    Removal removeUser(int index, const juce::String& expectedName);

    // Whether removeUser moves files to a trash the user can look into. On
    // Linux the framework moves files only into an existing ~/.Trash or the
    // freedesktop trash and refuses otherwise (a server, a container), and
    // removeUser then deletes the file.
    static bool hasTrash();

    // The factory bank in bank order, and for one factory category the bank
    // positions of its patches. Both are fixed after construction.
    const std::vector<Patch>& factoryPatches() const noexcept { return factory; }
    const std::vector<int>& factoryIndex(int category) const;

    // Guards the user list. It is recursive: a caller that must read several
    // things consistently (a count, then a copy) may hold it across the calls.
    // Never hold it around file access or while waiting for another lock,
    // and never across rescanUser, saveUser or setUserFolder: those take the
    // file lock first and this one after it.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    std::vector<Patch> factory;
    std::array<std::vector<int>, kNumFactoryCategories> factoryByCategory;

    juce::CriticalSection lock; // user, revision, folder
    std::vector<Patch> user;
    juce::Array<juce::File> wavetables; // in the order userWavetables() names them
    std::int64_t revision = 0;
    juce::File folder;

    // Serialises rescans and saves, so that a save's choice of file name, its
    // write and the rescan that follows cannot interleave with another's.
    // Readers never wait for it.
    juce::CriticalSection fileLock;

    std::vector<juce::String> factorySearchText; // lower-case "name category", per bank position
};

} // namespace pl
