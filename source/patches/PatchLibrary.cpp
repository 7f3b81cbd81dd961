/*
 * Keeps the factory bank and the user's patches, and answers lookups, searches and edits on both.
 * The bank is filled in the constructor and only read afterwards, so it needs no lock; `lock`
 * guards the folder, the user patches, the wavetable list and the revision. `fileLock` keeps scans
 * and saves from overlapping, and is taken before `lock` where both are needed. Edits go to disk
 * first, then a rescan replaces the user list, so an index into that list may go stale with each
 * rescan.
 */
#include "patches/PatchLibrary.h"

#include "patches/FactoryPatches.h"
#include "patches/PatchFile.h"
#include "patches/WavetableFiles.h"

#include <algorithm>

namespace pl
{
namespace
{

constexpr const char* kPatchFileWildcard = "*.plpatch";

// File systems allow 255 bytes per name; this leaves room for a bracketed
// number, the extension and the temporary suffix.
constexpr int kMaxBaseNameBytes = 200;

// The environment variable wins only when it holds an absolute path; a relative one would depend
// on the working directory, so the default folder is used instead.
juce::File userFolderFromEnvironment()
{
    const auto path = juce::SystemStats::getEnvironmentVariable(PatchLibrary::kUserFolderVariable, {});
    if (path.isNotEmpty() && juce::File::isAbsolutePath(path)) return juce::File(path);
    return PatchLibrary::defaultUserFolder();
}

// Matches exactly what the rescan lists, with the platform's case rule, so a
// file accepted here always shows up in the user list.
bool isUserPatchFile(const juce::File& file, const juce::File& folder)
{
    // The parent must be the folder itself, because the rescan does not descend into subfolders.
    return file != juce::File() && file.getParentDirectory() == folder &&
           file.getFileName().matchesWildcard(kPatchFileWildcard, !juce::File::areFileNamesCaseSensitive());
}

juce::String baseFileNameFor(const juce::String& patchName)
{
    auto base = juce::File::createLegalFileName(patchName).trim();
    // The limit is in UTF-8 bytes but whole characters are dropped, so none is split. A hundred
    // three-byte characters (300 bytes) shrink to 66 (198 bytes). Trimming at each step keeps the
    // name from ending in a space.
    while (base.getNumBytesAsUTF8() > (size_t)kMaxBaseNameBytes)
        base = base.dropLastCharacters(1).trimEnd();
    return base.isEmpty() ? juce::String("Untitled") : base;
}

// Lower case here pairs with the lower-cased query in search(), as the token test itself is
// case-sensitive. The category is passed in because a factory patch is listed under a clamped one.
juce::String searchText(const Patch& patch, int category)
{
    return (patch.name + " " + kCategoryNames[(size_t)category]).toLowerCase();
}

// Tokens may occur in any order and inside words. With no tokens the answer is true, so a blank
// query lists everything.
bool matchesAll(const juce::String& text, const juce::StringArray& tokens)
{
    return std::all_of(tokens.begin(), tokens.end(),
                       [&text](const juce::String& t) { return text.contains(t); });
}

} // namespace

PatchLibrary& PatchLibrary::get()
{
    static PatchLibrary library(userFolderFromEnvironment(), buildFactoryPatches);
    return library;
}

juce::File PatchLibrary::defaultUserFolder()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("Quillmere Studio")
        .getChildFile("Pumicelight")
        .getChildFile("User Patches");
}

// The bank's order must not change after this, since the category lists and the search texts refer
// to patches by position. An empty builder leaves the bank empty and the library with user patches
// only.
PatchLibrary::PatchLibrary(const juce::File& userFolder, const FactoryBuilder& buildFactory)
    : folder(userFolder)
{
    if (buildFactory) buildFactory(factory);

    factorySearchText.reserve(factory.size());
    for (size_t n = 0; n < factory.size(); ++n)
    {
        auto& patch = factory[n];
        patch.isFactory = true;
        // Clamped for the index alone: a patch with category -1 is listed under 0 but keeps its
        // own value.
        const int category = juce::jlimit(0, kNumFactoryCategories - 1, patch.category);
        factoryByCategory[(size_t)category].push_back((int)n);
        factorySearchText.push_back(searchText(patch, category));
    }

    rescanUser();
}

const std::vector<int>& PatchLibrary::factoryIndex(int category) const
{
    // Gives the returned reference something lasting to refer to when the category is out of
    // range, User included.
    static const std::vector<int> none;
    if (category < 0 || category >= kNumFactoryCategories) return none;
    return factoryByCategory[(size_t)category];
}

int PatchLibrary::count(int category) const
{
    if (category == kUserCategory)
    {
        const juce::ScopedLock sl(lock);
        return (int)user.size();
    }
    return (int)factoryIndex(category).size();
}

// Returns by value, so the result stays valid after a rescan replaces the list. A bad user index
// yields the init sound, whereas a factory index is clamped: 40 in a list of 32 gives patch 31.
Patch PatchLibrary::copy(int category, int index) const
{
    if (category == kUserCategory)
    {
        const juce::ScopedLock sl(lock);
        if (index >= 0 && index < (int)user.size()) return user[(size_t)index];
    }
    else if (const auto& list = factoryIndex(category); !list.empty())
    {
        const int clamped = juce::jlimit(0, (int)list.size() - 1, index);
        return factory[(size_t)list[(size_t)clamped]];
    }
    return Patch::init();
}

juce::String PatchLibrary::name(int category, int index) const
{
    if (category == kUserCategory)
    {
        const juce::ScopedLock sl(lock);
        if (index >= 0 && index < (int)user.size()) return user[(size_t)index].name;
        return {};
    }
    // Unlike copy(), an index out of range is not clamped here but gives an empty name.
    const auto& list = factoryIndex(category);
    if (index >= 0 && index < (int)list.size()) return factory[(size_t)list[(size_t)index]].name;
    return {};
}

// Hits come in category order with the user's patches last. Each index counts within its category,
// as copy() and name() expect: with 32 patches per category, bank position 424 is reported as
// category 13, index 8.
std::vector<PatchLibrary::Hit> PatchLibrary::search(const juce::String& query) const
{
    juce::StringArray tokens;
    // Repeated spaces produce empty tokens, which are dropped.
    for (const auto& t : juce::StringArray::fromTokens(query.toLowerCase(), " ", ""))
        if (t.containsNonWhitespaceChars()) tokens.add(t);

    std::vector<Hit> hits;
    for (int c = 0; c < kNumFactoryCategories; ++c)
    {
        const auto& list = factoryByCategory[(size_t)c];
        for (size_t j = 0; j < list.size(); ++j)
            if (matchesAll(factorySearchText[(size_t)list[j]], tokens)) hits.push_back({c, (int)j});
    }

    const juce::ScopedLock sl(lock);
    for (size_t i = 0; i < user.size(); ++i)
        if (matchesAll(searchText(user[i], kUserCategory), tokens)) hits.push_back({kUserCategory, (int)i});
    return hits;
}

juce::File PatchLibrary::userFolder() const
{
    const juce::ScopedLock sl(lock);
    return folder;
}

void PatchLibrary::setUserFolder(const juce::File& newFolder)
{
    // Held across both steps so that no save or other scan can run between the change of folder
    // and the new list. The rescan takes the same lock again, which works because JUCE's critical
    // sections are re-entrant.
    const juce::ScopedLock scanning(fileLock);
    {
        const juce::ScopedLock sl(lock);
        folder = newFolder;
    }
    rescanUser();
}

// Grows by one with every rescan, even one that finds nothing new, so a caller can compare it with
// a remembered value to learn whether its indices may be stale.
std::int64_t PatchLibrary::userRevision() const
{
    const juce::ScopedLock sl(lock);
    return revision;
}

// Reads the disk into local lists under `fileLock` alone and takes `lock` just for the swap, so
// lookups do not wait for file reading. Scans run one after another, so an older result cannot
// replace a newer one. A missing folder gives an empty list.
void PatchLibrary::rescanUser()
{
    const juce::ScopedLock scanning(fileLock);
    const auto dir = userFolder();

    std::vector<Patch> list;
    if (dir.isDirectory())
    {
        for (const auto& entry :
             juce::RangedDirectoryIterator(dir, false, kPatchFileWildcard, juce::File::findFiles))
        {
            Patch patch;
            // An unreadable or foreign file is left out without stopping the scan.
            if (!readPatchFile(entry.getFile(), patch)) continue;
            patch.userFile = entry.getFile().getFullPathName();
            // Overrides whatever category the document names, so each patch from the folder is
            // listed under User.
            patch.category = kUserCategory;
            patch.isFactory = false;
            list.push_back(std::move(patch));
        }
    }

    // Natural order ignoring case (Pad 2 before Pad 10). Equal names are
    // ordered by file so the list does not shuffle from one rescan to the
    // next; a merge sort also stays safe should the comparison ever be
    // inconsistent for some odd names.
    std::stable_sort(list.begin(), list.end(),
                     [](const Patch& a, const Patch& b)
                     {
                         const int order = a.name.compareNatural(b.name, false);
                         return order != 0 ? order < 0 : a.userFile < b.userFile;
                     });

    // Tables are only listed here; reading one is for whoever plays it.
    juce::Array<juce::File> tables;
    const auto tableDir = wavetableFolderBeside(dir);
    if (tableDir.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator(
                 tableDir, false, juce::String("*") + kWavetableExtension, juce::File::findFiles))
            if (isWavetableFile(entry.getFile())) tables.add(entry.getFile());
    // Same ordering rule as for the patches, with the file name settling ties.
    std::stable_sort(tables.begin(), tables.end(),
                     [](const juce::File& a, const juce::File& b)
                     {
                         const int order = wavetableNameOf(a).compareNatural(wavetableNameOf(b), false);
                         return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
                     });

    {
        // Patches, tables and revision change under one lock, so a reader never sees a new
        // revision with an old list.
        const juce::ScopedLock sl(lock);
        user.swap(list);
        wavetables.swapWith(tables);
        ++revision;
    }
    // The old list is freed here, outside the lock.
}

juce::File PatchLibrary::wavetableFolder() const
{
    return wavetableFolderBeside(userFolder());
}

juce::StringArray PatchLibrary::userWavetables() const
{
    const juce::ScopedLock sl(lock);
    juce::StringArray names;
    for (const auto& file : wavetables)
        names.add(wavetableNameOf(file));
    return names;
}

juce::File PatchLibrary::userWavetableFile(const juce::String& name) const
{
    // Ignores case and outer spaces in the wanted name. If several tables match, the first in
    // sorted order is returned; if none does, an empty File.
    const juce::ScopedLock sl(lock);
    for (const auto& file : wavetables)
        if (wavetableNameOf(file).equalsIgnoreCase(name.trim())) return file;
    return {};
}

int PatchLibrary::userIndexOfFile(const juce::File& file) const
{
    // juce::File compares with the platform's case rule: on a case-sensitive
    // file system "Pad.plpatch" and "pad.plpatch" are two patches.
    const juce::ScopedLock sl(lock);
    for (size_t i = 0; i < user.size(); ++i)
        if (juce::File(user[i].userFile) == file) return (int)i;
    return -1;
}

PatchLibrary::UserEntry PatchLibrary::userEntryOfFile(const juce::File& file) const
{
    // Held over both steps, so the name belongs to the index found; userIndexOfFile() takes it
    // again.
    const juce::ScopedLock sl(lock);
    const int index = userIndexOfFile(file);
    if (index < 0) return {};
    return {index, user[(size_t)index].name};
}

juce::String PatchLibrary::freeUserName(const juce::String& wanted) const
{
    // Holding the lock across the whole search checks every candidate
    // against the same list.
    const juce::ScopedLock sl(lock);
    const auto taken = [this](const juce::String& candidate)
    {
        return std::any_of(user.begin(), user.end(),
                           [&candidate](const Patch& p) { return p.name.equalsIgnoreCase(candidate); });
    };
    if (!taken(wanted)) return wanted;
    // Numbering starts at 2: with "Pad" and "pad 2" in the list, "Pad" becomes "Pad 3". Once 999
    // is taken too, the wanted name comes back unchanged, so the result is not guaranteed to be
    // unique.
    for (int n = 2; n <= 999; ++n)
        if (const auto candidate = wanted + " " + juce::String(n); !taken(candidate)) return candidate;
    return wanted;
}

int PatchLibrary::saveUser(const Patch& patch, const juce::File& target)
{
    // Kept until the return, so no other save can claim the chosen file name and no other rescan
    // can shift the index before it is looked up.
    const juce::ScopedLock scanning(fileLock);
    const auto dir = userFolder();
    dir.createDirectory(); // a failure here surfaces as a failed write

    // Only a patch file of the user folder is ever overwritten. A target
    // from elsewhere (a path restored from a host's saved state, say) could
    // name any file of the user's, so the patch goes to a new file instead.
    const auto file = isUserPatchFile(target, dir) ? target
                                                   : dir.getNonexistentChildFile(baseFileNameFor(patch.name),
                                                                                 kPatchFileExtension, true);

    auto stored = patch;
    stored.category = kUserCategory;
    if (!writePatchFile(stored, file)) return -1;

    rescanUser();
    // The position is looked up afresh because sorting may have moved the patch. It is -1 if the
    // rescan did not list the file.
    return userIndexOfFile(file);
}

// Changes the name inside the document and keeps the file's own name. The index may be older than
// the last rescan, so the name found there must equal the expected one, or nothing is written.
juce::File PatchLibrary::renameUser(int index, const juce::String& expectedName, const juce::String& newName)
{
    Patch patch;
    bool found = false;
    {
        // Covers check and copy, so both see the same list. It is released before saveUser(),
        // which takes `fileLock` first; holding on to it would reverse the lock order and could
        // deadlock with a running rescan.
        const juce::ScopedLock scoped(lock);
        if (name(kUserCategory, index) == expectedName)
        {
            patch = copy(kUserCategory, index);
            found = true;
        }
    }
    const juce::File file(patch.userFile);
    if (!found || patch.userFile.isEmpty() || !file.existsAsFile()) return {};
    patch.name = newName;
    return saveUser(patch, file) >= 0 ? file : juce::File();
}

// Uses the same name check as renameUser() against a stale index. A file that has already gone
// counts as a failure and triggers no rescan.
PatchLibrary::Removal PatchLibrary::removeUser(int index, const juce::String& expectedName)
{
    juce::String path;
    {
        const juce::ScopedLock scoped(lock);
        if (name(kUserCategory, index) == expectedName) path = copy(kUserCategory, index).userFile;
    }
    const juce::File file(path);
    if (path.isEmpty() || !file.existsAsFile()) return Removal::failed;
    auto removal = Removal::failed;
    // A reported success counts only if the file has really gone; otherwise it is deleted for
    // good, and the result tells the caller which of the two happened.
    if (file.moveToTrash() && !file.exists())
        removal = Removal::trashed;
    else if (file.deleteFile())
        removal = Removal::deleted;
    if (removal != Removal::failed) rescanUser();
    return removal;
}

bool PatchLibrary::hasTrash()
{
#if JUCE_LINUX || JUCE_BSD
    // One of the two folders must already exist; a leading "~" stands for the home folder in JUCE
    // paths here.
    return juce::File("~/.Trash").isDirectory() || juce::File("~/.local/share/Trash/files").isDirectory();
#else
    return true;
#endif
}

} // namespace pl
