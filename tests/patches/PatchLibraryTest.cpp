// The library: factory addresses, the user list, searching and saving.
// Every library here reads a temporary folder and a bank made up for the
// test, so the results do not depend on the factory recipes.

#include "params/Params.h"
#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"

#include "PatchFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace pl
{
namespace
{

using test::emptyBank;
using test::userPatch;

// Builds small patch libraries in scratch folders and checks what they answer. Most tests follow
// one path: put files in the folder, build a PatchLibrary on that folder and a bank function,
// change something, then read back through the library and from the disk itself. A row number
// holds only for the list it was read from, because a save or a rescan sorts the user patches
// anew; so the tests use the index a save returns, or look the file up again. The two threaded
// tests share one library between threads and join them before the final counts.
constexpr int kBankSize = kNumFactoryCategories * 32;

// 32 patches per category; names are "Bank n" except for a few that the
// search cases look for.
void madeUpBank(std::vector<Patch>& out)
{
    // Starting from empty makes the position in the vector equal to n, which the category, the
    // name and the expected indices below all rely on.
    out.clear();
    for (int n = 0; n < kBankSize; ++n)
    {
        auto patch = Patch::init();
        // Integer division cuts the bank into runs of 32: 31 still falls in category 0, 95 in
        // category 2 and 96 in category 3.
        patch.category = n / 32;
        patch.name = "Bank " + juce::String(n);
        // The volume runs from -30 to 9 and repeats after 40 patches, so n = 45 gets -25.
        // Neighbours differ in a value as well as in name, and comparing whole patches then
        // catches a wrong row.
        patch.values[pid::mst_volume] = (float)(n % 40) - 30.0f;
        out.push_back(patch);
    }
    // Positions 0 and 5 are rows 0 and 5 of category 0.
    out[0].name = "Glass Terrace";
    out[5].name = "Emerald Pool";
    // 3 * 32 + 31 = 127, the last row of category 3. The clamping case for index 99 lands here,
    // and the name makes that visible.
    out[3 * 32 + 31].name = "Last Bell";
}

// Puts a patch file straight into the folder, as another program or an
// earlier run would have left it.
juce::File putFile(const juce::File& folder, const juce::String& fileName, const Patch& patch)
{
    const auto file = folder.getChildFile(fileName);
    // EXPECT and not ASSERT: a failing ASSERT does a bare return, which does not compile in a
    // function that returns a file.
    EXPECT_TRUE(writePatchFile(patch, file));
    return file;
}

juce::StringArray userNames(const PatchLibrary& library)
{
    // Keeps the library's own order, so comparing the result checks the sorting as well as the
    // contents.
    juce::StringArray names;
    for (int i = 0; i < library.count(kUserCategory); ++i)
        names.add(library.name(kUserCategory, i));
    return names;
}

juce::StringArray fileNamesIn(const juce::File& folder)
{
    juce::StringArray names;
    // Folders are listed too, but not what is inside them. A leftover temporary file or a stray
    // folder therefore makes a comparison fail.
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false))
        names.add(f.getFileName());
    // The order in which a folder is read is not fixed, so the names are sorted before they are
    // compared.
    names.sort(true);
    return names;
}

TEST(PatchLibrary, MarksAndIndexesTheFactoryBankByCategory)
{
    test::TempFolder folder;
    const PatchLibrary library(folder.get(), madeUpBank);

    ASSERT_EQ(library.factoryPatches().size(), (size_t)kBankSize);
    // madeUpBank does not set this flag itself.
    for (const auto& patch : library.factoryPatches())
        EXPECT_TRUE(patch.isFactory);
    for (int c = 0; c < kNumFactoryCategories; ++c)
    {
        ASSERT_EQ(library.count(c), 32);
        // Row j of category c must be bank position c * 32 + j, so row 31 of category 3 is patch
        // 127.
        for (int j = 0; j < 32; ++j)
            EXPECT_EQ(library.factoryIndex(c)[(size_t)j], c * 32 + j);
    }
    EXPECT_EQ(library.count(kUserCategory), 0);
    // Categories below and above the valid range count as empty instead of being clamped to the
    // nearest one.
    for (int c : {-1, 17, 1000})
    {
        EXPECT_EQ(library.count(c), 0);
        EXPECT_TRUE(library.factoryIndex(c).empty());
    }
}

TEST(PatchLibrary, ClampsBankCategoriesIntoTheFactoryRange)
{
    test::TempFolder folder;
    const PatchLibrary library(folder.get(),
                               [](std::vector<Patch>& out)
                               {
                                   out.assign(3, Patch::init());
                                   // -4 is pulled up to category 0, 99 down to 15, and 2 stays.
                                   // The indices expected below are the patches' places in the
                                   // bank, which clamping does not change.
                                   out[0].category = -4;
                                   out[1].category = 99;
                                   out[2].category = 2;
                               });
    EXPECT_EQ(library.factoryIndex(0), std::vector<int>{0});
    EXPECT_EQ(library.factoryIndex(15), std::vector<int>{1});
    EXPECT_EQ(library.factoryIndex(2), std::vector<int>{2});
    // The patch that asked for 99 must stop at 15 and not spill into the number after the last
    // factory category.
    EXPECT_EQ(library.count(16), 0);
}

// One address and the two answers expected for it. They differ when the category is valid but the
// index is not: copy() moves to the nearest row, name() answers with an empty string.
struct AddressCase
{
    int category;
    int index;
    juce::String copyName; // "INIT": the init patch
    juce::String name;
};

// GoogleTest finds this overload through the type's namespace and shows the address when a case
// fails; without it the report would hold the raw bytes of the struct.
void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << "(" << c.category << ", " << c.index << ")";
}

class FactoryAddress : public ::testing::TestWithParam<AddressCase>
{
};

// Asks copy() and name() for the same address. The copy is compared with the bank entry that the
// clamped index leads to, not just by name.
TEST_P(FactoryAddress, CopyClampsTheIndexButNameDoesNot)
{
    const auto& c = GetParam();
    test::TempFolder folder;
    const PatchLibrary library(folder.get(), madeUpBank);

    const auto copy = library.copy(c.category, c.index);
    // "INIT" is a marker in the table, not a patch name to look for: the whole copy must equal the
    // init patch.
    if (c.copyName == "INIT")
        EXPECT_EQ(copy, Patch::init());
    else
    {
        EXPECT_EQ(copy.name, c.copyName);
        EXPECT_TRUE(copy.isFactory);
        // For (3, 99) the index is limited to 31, factoryIndex(3)[31] is 127, and patch 127 is
        // "Last Bell". For (3, -7) it is limited to 0, which gives patch 96.
        EXPECT_EQ(copy, library.factoryPatches()[(size_t)library.factoryIndex(
                            c.category)[(size_t)juce::jlimit(0, 31, c.index)]]);
    }
    EXPECT_EQ(library.name(c.category, c.index), c.name);
}

// Covers indices beyond both ends of a category, the first and last patch of the bank (15 * 32 +
// 31 = 511), and categories that hold no factory patches. Category 16 answers with the init patch
// here because the folder has no patch files.
INSTANTIATE_TEST_SUITE_P(
    PatchLibrary, FactoryAddress,
    ::testing::Values(AddressCase{3, 99, "Last Bell", ""}, AddressCase{3, 31, "Last Bell", "Last Bell"},
                      AddressCase{3, -7, "Bank 96", ""}, AddressCase{0, 0, "Glass Terrace", "Glass Terrace"},
                      AddressCase{15, 31, "Bank 511", "Bank 511"}, AddressCase{17, 0, "INIT", ""},
                      AddressCase{-1, 0, "INIT", ""}, AddressCase{16, 0, "INIT", ""}));

TEST(PatchLibrary, AnEmptyBankAnswersWithTheInitPatch)
{
    test::TempFolder folder;
    const PatchLibrary library(folder.get(), emptyBank);
    for (int c = 0; c < kNumFactoryCategories; ++c)
    {
        // The categories are valid here but have no rows, so there is no nearest row to clamp to
        // and copy() has to fall back.
        EXPECT_EQ(library.count(c), 0);
        EXPECT_EQ(library.copy(c, 0), Patch::init());
        EXPECT_TRUE(library.name(c, 0).isEmpty());
    }
    // A blank search lists everything, which is nothing in this library.
    EXPECT_EQ(library.search("").size(), 0u);
}

TEST(PatchLibrary, UserAddressesOutsideTheListGiveTheInitPatch)
{
    test::TempFolder folder;
    putFile(folder.get(), "a.plpatch", userPatch("Alpha"));
    putFile(folder.get(), "b.plpatch", userPatch("Beta"));
    putFile(folder.get(), "c.plpatch", userPatch("Gamma"));
    const PatchLibrary library(folder.get(), emptyBank);

    ASSERT_EQ(library.count(kUserCategory), 3);
    // Unlike factory rows, user rows are not clamped: 5 gives the init patch and not "Gamma", the
    // last of the three.
    EXPECT_EQ(library.copy(kUserCategory, 5), Patch::init());
    EXPECT_EQ(library.copy(kUserCategory, -1), Patch::init());
    EXPECT_EQ(library.copy(kUserCategory, 1).name, "Beta");
    EXPECT_EQ(library.name(kUserCategory, 3), "");
    EXPECT_EQ(library.name(kUserCategory, 2), "Gamma");
}

TEST(PatchLibrary, ListsUserPatchesInNaturalOrderIgnoringCase)
{
    test::TempFolder folder;
    // The file names run against the expected order: sorted by file, "Pad 10" would come before
    // "Pad 1". Only sorting by the name inside gives the list below.
    putFile(folder.get(), "x.plpatch", userPatch("Pad 10"));
    putFile(folder.get(), "y.plpatch", userPatch("pad 2"));
    putFile(folder.get(), "z.plpatch", userPatch("Pad 1"));
    putFile(folder.get(), "w.plpatch", userPatch("Bass"));
    const PatchLibrary library(folder.get(), emptyBank);
    // Digits compare as numbers, so 2 comes before 10, and the small p of "pad 2" does not move it
    // out of its place.
    EXPECT_EQ(userNames(library), juce::StringArray({"Bass", "Pad 1", "pad 2", "Pad 10"}));
}

TEST(PatchLibrary, OrdersEqualNamesTheSameWayOnEveryRescan)
{
    test::TempFolder folder;
    // All twenty names are equal once case is ignored, so the name alone cannot settle the order
    // and something else must break the tie.
    for (int i = 0; i < 20; ++i)
        putFile(folder.get(), "same" + juce::String(i) + ".plpatch", userPatch(i % 2 == 0 ? "Same" : "same"));
    PatchLibrary library(folder.get(), emptyBank);

    // Records file paths, since the names would look alike in any order.
    const auto filesInOrder = [&library]
    {
        juce::StringArray files;
        for (int i = 0; i < library.count(kUserCategory); ++i)
            files.add(library.copy(kUserCategory, i).userFile);
        return files;
    };
    const auto first = filesInOrder();
    // Several rounds, because an unstable order could come out the same once by chance.
    for (int round = 0; round < 3; ++round)
    {
        library.rescanUser();
        EXPECT_EQ(filesInOrder(), first);
    }
}

TEST(PatchLibrary, UserPatchesAreUserWhateverTheirFileSays)
{
    test::TempFolder folder;
    auto patch = userPatch("Was Bass");
    // The patch claims to be a factory patch of category 5 before it is written; its place in the
    // user folder has to win over both claims.
    patch.category = 5;
    patch.isFactory = true;
    const auto file = putFile(folder.get(), "bass.plpatch", patch);
    const PatchLibrary library(folder.get(), emptyBank);

    const auto copy = library.copy(kUserCategory, 0);
    EXPECT_EQ(copy.category, kUserCategory);
    EXPECT_FALSE(copy.isFactory);
    EXPECT_EQ(copy.userFile, file.getFullPathName());
    // Only the marks are replaced. The sound itself comes through unchanged.
    EXPECT_EQ(copy.values, patch.values);
}

TEST(PatchLibrary, SkipsWhatIsNotAPatchFileAndLoadsTheRest)
{
    test::TempFolder folder;
    const auto dir = folder.get();
    putFile(dir, "good1.plpatch", userPatch("Good One"));
    putFile(dir, "good2.plpatch", userPatch("Good Two"));
    dir.getChildFile("noise.plpatch").replaceWithText("not xml at all");
    // Well-formed XML, but with the root element of something other than a patch.
    dir.getChildFile("foreign.plpatch").replaceWithText("<PumicelightState name=\"Foreign\"/>");
    dir.getChildFile("empty.plpatch").create();
    // This file and the next two hold valid patches. Only the file's name or place can keep them
    // out of the list, not a failure to read them.
    putFile(dir, "left.plpatch.tmp", userPatch("Temporary"));
    putFile(dir, "text.txt", userPatch("Text"));
    // A folder with the patch extension must not be taken for a file.
    dir.getChildFile("folder.plpatch").createDirectory();
    dir.getChildFile("sub").createDirectory();
    // A good patch one level down shows that the scan does not enter subfolders.
    putFile(dir.getChildFile("sub"), "deep.plpatch", userPatch("Deep"));

    const PatchLibrary library(dir, emptyBank);
    EXPECT_EQ(userNames(library), juce::StringArray({"Good One", "Good Two"}));
}

TEST(PatchLibrary, AMissingFolderGivesAnEmptyList)
{
    test::TempFolder folder;
    PatchLibrary library(folder.child("not there"), emptyBank);
    EXPECT_EQ(library.count(kUserCategory), 0);
    // Building the library only looks; the folder is made by the first save, not by the scan.
    EXPECT_FALSE(folder.child("not there").exists());
}

TEST(PatchLibrary, EachRescanRaisesTheRevisionByOne)
{
    test::TempFolder folder;
    PatchLibrary library(folder.get(), emptyBank);
    auto revision = library.userRevision();

    library.rescanUser();
    // The ++ both forms the expected number and moves the baseline on, so each check demands
    // exactly one step since the last.
    EXPECT_EQ(library.userRevision(), ++revision);
    library.rescanUser();
    EXPECT_EQ(library.userRevision(), ++revision);

    // A save that succeeds rescans once, and must not count twice.
    ASSERT_GE(library.saveUser(userPatch("Saved"), {}), 0);
    EXPECT_EQ(library.userRevision(), ++revision);

    // A new folder continues the same count instead of starting over, so someone who remembers the
    // last revision sees the change. The folder does not exist, hence the empty list.
    library.setUserFolder(folder.child("elsewhere"));
    EXPECT_EQ(library.userRevision(), ++revision);
    EXPECT_EQ(library.count(kUserCategory), 0);
}

TEST(PatchLibrary, SearchMatchesEveryWordInNameAndCategory)
{
    test::TempFolder folder;
    putFile(folder.get(), "a.plpatch", userPatch("Pool Party"));
    putFile(folder.get(), "b.plpatch", userPatch("Glass Pads"));
    const PatchLibrary library(folder.get(), madeUpBank);
    using Hits = std::vector<PatchLibrary::Hit>;

    Hits pads;
    // No made-up name contains "pads", so all 32 rows of category 0 are found through the
    // category's name.
    for (int j = 0; j < 32; ++j)
        pads.push_back({0, j});
    pads.push_back({kUserCategory, 0}); // "Glass Pads" in User
    EXPECT_EQ(library.search("pads"), pads);

    // Matches the category alone. The rows follow the sorted list: "Glass Pads" is 0 and "Pool
    // Party" is 1, though their files were written the other way round.
    EXPECT_EQ(library.search("user"), (Hits{{kUserCategory, 0}, {kUserCategory, 1}}));
    // Both words occur in the library, but not in one patch together, so nothing is found.
    EXPECT_EQ(library.search("glass pool"), Hits{});
    EXPECT_EQ(library.search("glass terrace"), (Hits{{0, 0}}));
    EXPECT_EQ(library.search("pool"), (Hits{{0, 5}, {kUserCategory, 1}}));
    // The order of the words does not matter, and they may match in different places: "last" is in
    // the name, while "bells" must come from the category, as the name "Last Bell" has no s.
    EXPECT_EQ(library.search("bells last"), (Hits{{3, 31}}));
    // A word may match inside a longer one. The hits are patches 51, 151, 251, 351, 451, 510 and
    // 511; 151, for example, is 4 * 32 + 23, so category 4, row 23.
    EXPECT_EQ(library.search("bank 51"),
              (Hits{{1, 19}, {4, 23}, {7, 27}, {10, 31}, {14, 3}, {15, 30}, {15, 31}}));
}

TEST(PatchLibrary, SearchIgnoresCaseAndBlanks)
{
    test::TempFolder folder;
    putFile(folder.get(), "a.plpatch", userPatch("Pool Party"));
    const PatchLibrary library(folder.get(), madeUpBank);

    for (const char* blank : {"", " ", "     ", " \t "})
    {
        const auto hits = library.search(blank);
        // The 512 bank patches and the one user patch. The front and back checks show that factory
        // patches come first.
        ASSERT_EQ(hits.size(), (size_t)kBankSize + 1) << "'" << blank << "'";
        EXPECT_EQ(hits.front(), (PatchLibrary::Hit{0, 0}));
        EXPECT_EQ(hits.back(), (PatchLibrary::Hit{kUserCategory, 0}));
    }
    for (const auto& [upper, lower] : {std::pair{"PADS", "pads"},
                                       {"Glass TERRACE", "glass terrace"},
                                       {"  POOL   party ", "pool party"},
                                       {"BELLS & MALLETS", "bells & mallets"}})
    {
        const auto hits = library.search(upper);
        // Two empty results would be equal too, so the search has to find something before the
        // comparison means anything.
        EXPECT_FALSE(hits.empty()) << upper;
        EXPECT_EQ(hits, library.search(lower)) << upper;
    }
}

// The two lists run in parallel: fileNames[i] is what saving patchNames[i] creates, so they need
// the same length.
struct NamingCase
{
    const char* label;
    std::vector<juce::String> patchNames; // saved one after another into an empty folder
    std::vector<juce::String> fileNames;  // the file each save creates
};

// Shows the label only, which keeps the odd characters of the names out of the test output.
void PrintTo(const NamingCase& c, std::ostream* os)
{
    *os << c.label;
}

class FileNaming : public ::testing::TestWithParam<NamingCase>
{
};

TEST_P(FileNaming, NamesNewFilesAfterThePatch)
{
    const auto& c = GetParam();
    test::TempFolder folder;
    // The folder does not exist yet, so the first save of each case has to create it too.
    PatchLibrary library(folder.child("User Patches"), emptyBank);

    for (size_t i = 0; i < c.patchNames.size(); ++i)
    {
        // An empty file as target asks for a new file named after the patch.
        const int index = library.saveUser(userPatch(c.patchNames[i]), {});
        ASSERT_GE(index, 0) << c.label;
        // The index belongs to the list as it is after this save, so it is used at once and not
        // kept for the next round.
        const auto copy = library.copy(kUserCategory, index);
        EXPECT_EQ(juce::File(copy.userFile).getFileName(), c.fileNames[i]) << c.label;
        EXPECT_EQ(juce::File(copy.userFile).getParentDirectory(), library.userFolder()) << c.label;
        // The name inside is the patch's as given (read back with its first 40 characters).
        EXPECT_EQ(copy.name, c.patchNames[i].substring(0, 40)) << c.label;
    }
    // One row per save: no save may replace the file of an earlier one, even when the names are
    // equal.
    EXPECT_EQ(library.count(kUserCategory), (int)c.patchNames.size());
}

// Illegal characters are dropped, not replaced, and a name left empty becomes "Untitled". A taken
// name that already ends in a number counts on from it: "Pad(5)" leads to "Pad(6)" and not
// "Pad(5)(2)". The long name has 120 characters of four bytes each, 480 bytes; cut to 50
// characters it takes 200, plus 8 for the extension.
INSTANTIATE_TEST_SUITE_P(
    PatchLibrary, FileNaming,
    ::testing::Values(
        NamingCase{"plain", {"Lead", "Lead", "Lead"}, {"Lead.plpatch", "Lead(2).plpatch", "Lead(3).plpatch"}},
        NamingCase{"illegal characters",
                   {"A/B:C*D?\"E<F>|", "A/B:C*D?\"E<F>|"},
                   {"ABCDEF.plpatch", "ABCDEF(2).plpatch"}},
        NamingCase{"nothing legal left", {"/:*?", "\\"}, {"Untitled.plpatch", "Untitled(2).plpatch"}},
        NamingCase{"empty and blank", {"", "   "}, {"Untitled.plpatch", "Untitled(2).plpatch"}},
        NamingCase{"surrounding blanks", {"  Pad  "}, {"Pad.plpatch"}},
        NamingCase{"dots", {"..", "."}, {"...plpatch", "..plpatch"}},
        NamingCase{"already numbered", {"Pad(5)", "Pad(5)"}, {"Pad(5).plpatch", "Pad(6).plpatch"}},
        NamingCase{
            "very long wide name",
            {juce::String::repeatedString(juce::CharPointer_UTF8("\xf0\x9f\x8c\x8b"), 120)},
            {juce::String::repeatedString(juce::CharPointer_UTF8("\xf0\x9f\x8c\x8b"), 50) + ".plpatch"}}));

TEST(PatchLibrary, SavedPatchReadsBackAsAUserPatch)
{
    test::TempFolder folder;
    PatchLibrary library(folder.get(), madeUpBank);

    // Starts from a factory patch, so the save has to turn it into a user patch.
    auto patch = library.copy(5, 3); // a factory patch
    patch.name = "My Bass";
    // 321.25 is exact in binary, but the comparison below covers all values, so none may lose
    // digits on the way through the file.
    patch.values[pid::f1_cutoff] = 321.25f;
    patch.values[pid::f1_type] = 4.0f;
    patch.macroNames[2] = "GROWL";
    const int index = library.saveUser(patch, {});
    ASSERT_GE(index, 0);

    const auto copy = library.copy(kUserCategory, index);
    EXPECT_EQ(copy.name, patch.name);
    EXPECT_EQ(copy.macroNames, patch.macroNames);
    EXPECT_EQ(copy.values, patch.values);
    EXPECT_EQ(copy.category, kUserCategory);
    EXPECT_FALSE(copy.isFactory);
    EXPECT_EQ(library.userIndexOfFile(juce::File(copy.userFile)), index);

    // Reads the file without the library, which marks whatever it loads as a user patch and would
    // hide a wrong category on disk.
    const auto root = juce::parseXML(juce::File(copy.userFile));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getStringAttribute("category"), "User");
}

TEST(PatchLibrary, OverwritingKeepsTheFileName)
{
    test::TempFolder folder;
    PatchLibrary library(folder.get(), emptyBank);
    const int first = library.saveUser(userPatch("Old Name"), {});
    ASSERT_GE(first, 0);
    // The path is taken now, because the index may stand for another patch after the next save.
    const juce::File file(library.copy(kUserCategory, first).userFile);

    auto renamed = userPatch("New Name");
    renamed.values[pid::f1_cutoff] = 5000.0f;
    // With a target inside the user folder, the save replaces that file instead of making a new
    // one.
    const int second = library.saveUser(renamed, file);
    ASSERT_GE(second, 0);

    // The file keeps its old name although the patch inside has a new one; a file name is chosen
    // only when the file is created.
    EXPECT_EQ(fileNamesIn(folder.get()), juce::StringArray({"Old Name.plpatch"}));
    const auto copy = library.copy(kUserCategory, second);
    EXPECT_EQ(copy.name, "New Name");
    EXPECT_EQ(copy.values[pid::f1_cutoff], 5000.0f);
    EXPECT_EQ(juce::File(copy.userFile), file);
}

TEST(PatchLibrary, RenamingRewritesTheFileInPlaceUnderTheNewName)
{
    test::TempFolder folder;
    PatchLibrary library(folder.get(), emptyBank);
    auto patch = userPatch("Old Name");
    patch.values[pid::f1_cutoff] = 3100.0f;
    const int index = library.saveUser(patch, {});
    ASSERT_GE(index, 0);
    const auto revision = library.userRevision();

    // The caller passes the name it believes is at that row. If it no longer matches, nothing is
    // renamed, as the stale cases below show.
    const auto file = library.renameUser(index, "Old Name", "New Name");
    EXPECT_EQ(file, folder.get().getChildFile("Old Name.plpatch"));
    EXPECT_EQ(fileNamesIn(folder.get()), juce::StringArray({"Old Name.plpatch"}));
    EXPECT_EQ(userNames(library), juce::StringArray({"New Name"}));
    // Renaming changes the name alone; the values must come through the rewrite.
    EXPECT_EQ(library.copy(kUserCategory, 0).values[pid::f1_cutoff], 3100.0f);
    EXPECT_GT(library.userRevision(), revision);
}

// What the caller believes and what is on disk when it renames or removes:
// a stale name (the list changed since the caller looked), an index past the
// list, and a file moved away or deleted behind the library's back. None of
// them renames or removes anything, nor brings a file back.
struct StaleCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* what;
    int index;
    const char* expectedName;
    // Done after the library has listed the file, so the list still names a file that is gone.
    bool moveAway, deleteFile;
};

class StaleUserPatch : public ::testing::TestWithParam<StaleCase>
{
};

TEST_P(StaleUserPatch, IsNeitherRenamedNorRemoved)
{
    const auto& c = GetParam();
    // Renaming and removing each start with a fresh folder and library, so one cannot affect the
    // other.
    for (const bool renaming : {true, false})
    {
        SCOPED_TRACE(renaming ? "rename" : "remove");
        test::TempFolder folder;
        PatchLibrary library(folder.get(), emptyBank);
        ASSERT_GE(library.saveUser(userPatch("Ghost"), {}), 0);
        const auto file = folder.get().getChildFile("Ghost.plpatch");
        if (c.moveAway)
        {
            // The new name lacks the patch extension. A rename that simply wrote to the old path
            // would bring "Ghost.plpatch" back and show up in the folder listing.
            ASSERT_TRUE(file.moveFileTo(file.getSiblingFile("Elsewhere.txt")));
        }
        if (c.deleteFile)
        {
            ASSERT_TRUE(file.deleteFile());
        }
        // Taken after the move or deletion, so it describes what the failed call has to leave
        // alone.
        const auto filesBefore = fileNamesIn(folder.get());

        if (renaming)
            EXPECT_EQ(library.renameUser(c.index, c.expectedName, "Poltergeist"), juce::File());
        else
            EXPECT_EQ(library.removeUser(c.index, c.expectedName), PatchLibrary::Removal::failed);
        EXPECT_EQ(fileNamesIn(folder.get()), filesBefore);
        // "Ghost" stays listed even when its file is gone: a failed call does not rescan.
        EXPECT_EQ(userNames(library), juce::StringArray({"Ghost"}));
    }
}

INSTANTIATE_TEST_SUITE_P(PatchLibrary, StaleUserPatch,
                         ::testing::Values(StaleCase{"staleName", 0, "Someone Else", false, false},
                                           StaleCase{"pastTheList", 1, "Ghost", false, false},
                                           StaleCase{"movedAway", 0, "Ghost", true, false},
                                           StaleCase{"deleted", 0, "Ghost", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PatchLibrary, RemovingTrashesOrDeletesTheFileAndRescans)
{
    // The tests' home is a scratch folder: a trash there is the test's own.
    const auto trash = juce::File("~/.local/share/Trash/files");
    for (const bool withTrash : {false, true})
    {
        SCOPED_TRACE(withTrash ? "a trash" : "no trash");
        // Clears the whole trash, so the round without one cannot find a folder left behind by
        // earlier work.
        trash.getParentDirectory().deleteRecursively();
        if (withTrash)
        {
            ASSERT_TRUE(trash.createDirectory());
        }
        // The answer has to follow the disk at the time of the call, as the second round adds a
        // trash to a process that has already asked.
        ASSERT_EQ(PatchLibrary::hasTrash(), withTrash);

        test::TempFolder folder;
        PatchLibrary library(folder.get(), emptyBank);
        ASSERT_GE(library.saveUser(userPatch("Keep"), {}), 0);
        const int index = library.saveUser(userPatch("Gone"), {});
        // "Gone" sorts before "Keep", so the newer patch gets row 0.
        ASSERT_EQ(index, 0);

        EXPECT_EQ(library.removeUser(index, "Gone"),
                  withTrash ? PatchLibrary::Removal::trashed : PatchLibrary::Removal::deleted);
        EXPECT_EQ(fileNamesIn(folder.get()), juce::StringArray({"Keep.plpatch"}));
        EXPECT_EQ(userNames(library), juce::StringArray({"Keep"}));
        // With a trash the file is kept there under its own name; without one it is gone for good.
        EXPECT_EQ(trash.getChildFile("Gone.plpatch").existsAsFile(), withTrash);
    }
    // Leaves no trash behind for the tests that run later in this process.
    trash.getParentDirectory().deleteRecursively();
}

TEST(PatchLibrary, NeverWritesATargetOutsideTheUserFolder)
{
    test::TempFolder folder;
    test::TempFolder elsewhere;
    const auto users = folder.child("User Patches");
    users.createDirectory();
    PatchLibrary library(users, emptyBank);

    const auto victim = elsewhere.child("victim.plpatch");
    victim.replaceWithText("precious");
    const auto notes = users.getChildFile("notes.txt");
    notes.replaceWithText("my notes");
    const auto sibling = folder.child("sibling.plpatch");
    sibling.replaceWithText("sibling");

    // A file in another folder, a file of another type inside the user folder, a path that climbs
    // out through "..", and the user folder itself. None is accepted as a target, yet the save
    // does not fail: it falls back to a new file named after the patch.
    for (const auto& target : {victim, notes, users.getChildFile("../sibling.plpatch"), users})
    {
        const int index = library.saveUser(userPatch("Escape"), target);
        ASSERT_GE(index, 0) << target.getFullPathName();
        EXPECT_EQ(juce::File(library.copy(kUserCategory, index).userFile).getParentDirectory(), users);
    }
    EXPECT_EQ(victim.loadFileAsString(), "precious");
    EXPECT_EQ(notes.loadFileAsString(), "my notes");
    EXPECT_EQ(sibling.loadFileAsString(), "sibling");
    // Four saves gave four separate files, as the new names are numbered when taken.
    EXPECT_EQ(userNames(library), juce::StringArray({"Escape", "Escape", "Escape", "Escape"}));
}

TEST(PatchLibrary, TellsApartFilesThatDifferOnlyInCase)
{
    if (!juce::File::areFileNamesCaseSensitive()) GTEST_SKIP() << "file names ignore case here";

    test::TempFolder folder;
    PatchLibrary library(folder.get(), emptyBank);
    ASSERT_GE(library.saveUser(userPatch("pad"), {}), 0);
    // Where case counts, "Pad" is not taken by "pad", so no number is added.
    const int upper = library.saveUser(userPatch("Pad"), {});
    ASSERT_GE(upper, 0);
    EXPECT_EQ(fileNamesIn(folder.get()), juce::StringArray({"Pad.plpatch", "pad.plpatch"}));

    // The lookup has to respect case as well, or both paths would lead to the same row.
    const int lowerIndex = library.userIndexOfFile(folder.child("pad.plpatch"));
    const int upperIndex = library.userIndexOfFile(folder.child("Pad.plpatch"));
    EXPECT_EQ(upperIndex, upper);
    ASSERT_GE(lowerIndex, 0);
    EXPECT_NE(lowerIndex, upperIndex);
    EXPECT_EQ(library.copy(kUserCategory, lowerIndex).name, "pad");
    EXPECT_EQ(library.copy(kUserCategory, upperIndex).name, "Pad");
}

TEST(PatchLibrary, FindsUserFilesByPath)
{
    test::TempFolder folder;
    const auto b = putFile(folder.get(), "b.plpatch", userPatch("Bravo"));
    const auto a = putFile(folder.get(), "a.plpatch", userPatch("Alpha"));
    const PatchLibrary library(folder.get(), emptyBank);
    // Rows follow the patch names and not the order of writing: "Alpha" was written second but
    // comes first.
    EXPECT_EQ(library.userIndexOfFile(a), 0);
    EXPECT_EQ(library.userIndexOfFile(b), 1);
    EXPECT_EQ(library.userIndexOfFile(folder.child("c.plpatch")), -1);
    // A default file, as a patch without a file would have, is simply not found.
    EXPECT_EQ(library.userIndexOfFile({}), -1);

    // The index and the name come as a pair; a file the list does not hold
    // gives neither.
    const auto entry = library.userEntryOfFile(b);
    EXPECT_EQ(entry.index, 1);
    EXPECT_EQ(entry.name, "Bravo");
    for (const auto& missing : {folder.child("c.plpatch"), juce::File()})
    {
        const auto none = library.userEntryOfFile(missing);
        EXPECT_EQ(none.index, -1) << missing.getFullPathName();
        EXPECT_TRUE(none.name.isEmpty()) << missing.getFullPathName();
    }
}

TEST(PatchLibrary, FreeUserNamesAvoidEveryUserPatchsNameIgnoringCase)
{
    test::TempFolder folder;
    int files = 0;
    // The files get plain numbers as names, so only the names inside the patches can count as
    // taken.
    for (const auto* name : {"bass", "Bass 2", "Pad 2"})
        putFile(folder.get(), juce::String(files++) + ".plpatch", userPatch(name));
    // Every numbered name of one patch taken: the search gives up and keeps
    // the name asked for. Written plainly, without the safe writer's sync
    // to the disk, which would make a thousand files slow.
    for (int n = 1; n <= 999; ++n)
    {
        const auto bytes =
            patchFileBytes(userPatch(n == 1 ? juce::String("Full") : "Full " + juce::String(n)));
        ASSERT_TRUE(folder.child(juce::String(files++) + ".plpatch")
                        .replaceWithData(bytes.getData(), bytes.getSize()));
    }
    const PatchLibrary library(folder.get(), emptyBank);

    struct Case
    {
        const char* wanted;
        const char* given;
    };
    // "BASS" keeps its own spelling and goes to 3, as "bass" and "Bass 2" are taken. Unlike in
    // file names, a number already there is not counted up: "Bass 2" becomes "Bass 2 2". "Pad" is
    // free although "Pad 2" exists. For "Full", the numbers 2 to 999 are all used up, so it comes
    // back unchanged.
    const Case cases[] = {
        {"Lead", "Lead"}, {"BASS", "BASS 3"}, {"Bass 2", "Bass 2 2"},
        {"Pad", "Pad"},   {"Full", "Full"},   {"full 999", "full 999 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library.freeUserName(c.wanted), juce::String(c.given)) << c.wanted;
}

TEST(PatchLibrary, CreatesTheUserFolderOnFirstSave)
{
    test::TempFolder folder;
    // None of the three levels exists, so the save must create the parents too.
    const auto users =
        folder.child("Quillmere Studio").getChildFile("Pumicelight").getChildFile("User Patches");
    PatchLibrary library(users, emptyBank);
    EXPECT_GE(library.saveUser(userPatch("First"), {}), 0);
    EXPECT_TRUE(users.getChildFile("First.plpatch").existsAsFile());
}

TEST(PatchLibrary, FailedSavesReturnMinusOneAndChangeNothing)
{
    test::TempFolder folder;

    // The user folder's path is taken by a file.
    const auto blocked = folder.child("blocked");
    blocked.replaceWithText("a file");
    PatchLibrary library(blocked, emptyBank);
    const auto revision = library.userRevision();
    EXPECT_EQ(library.saveUser(userPatch("Lost"), {}), -1);
    EXPECT_EQ(blocked.loadFileAsString(), "a file");
    // An unchanged revision shows that the failed save did not rescan.
    EXPECT_EQ(library.userRevision(), revision);

    // The target is a folder named like a patch.
    const auto users = folder.child("users");
    PatchLibrary other(users, emptyBank);
    ASSERT_GE(other.saveUser(userPatch("Keep"), {}), 0);
    const auto dir = users.getChildFile("Dir.plpatch");
    // create() makes missing parent folders, so "Dir.plpatch" becomes a folder with something in
    // it.
    dir.getChildFile("inside").create();
    // This target lies in the user folder and has the right extension, so it is accepted, and the
    // write itself fails. There is no fallback to a new name here, unlike for the refused targets
    // above.
    EXPECT_EQ(other.saveUser(userPatch("Lost"), dir), -1);
    EXPECT_TRUE(dir.getChildFile("inside").existsAsFile());
    EXPECT_EQ(userNames(other), juce::StringArray({"Keep"}));
    EXPECT_EQ(fileNamesIn(users), juce::StringArray({"Dir.plpatch", "Keep.plpatch"}));
}

TEST(PatchLibrary, ReadersSeeAWholeListWhileSavesReplaceIt)
{
    test::TempFolder folder;
    PatchLibrary library(folder.get(), madeUpBank);
    std::atomic<bool> done{false};
    std::atomic<int> problems{0};

    const auto reader = [&]
    {
        while (!done)
        {
            // Held for the whole pass, so the count, the copies, the names and the search all
            // speak of one list. Without it a save could replace the list between two calls, and
            // the row numbers would no longer fit.
            const juce::ScopedLock sl(library.getLock());
            const int n = library.count(kUserCategory);
            for (int i = 0; i < n; ++i)
            {
                const auto patch = library.copy(kUserCategory, i);
                // Counted and not asserted: both readers add to the same atomic, which is checked
                // after they have ended.
                if (!patch.name.startsWith("Saved ") || patch.userFile.isEmpty() ||
                    library.name(kUserCategory, i) != patch.name)
                    ++problems;
            }
            // "saved" matches the names and "user" the category, so the hits must be exactly the
            // user patches; the bank has no name with "saved" in it.
            if (library.search("saved user").size() != (size_t)n) ++problems;
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    // EXPECT and not ASSERT: leaving the test early would destroy threads that are still running,
    // which ends the whole process.
    for (int k = 0; k < 40; ++k)
        EXPECT_GE(library.saveUser(userPatch("Saved " + juce::String(k)), {}), 0);
    // Must come before the joins, as the readers loop until they see it.
    done = true;
    first.join();
    second.join();

    EXPECT_EQ(problems, 0);
    EXPECT_EQ(library.count(kUserCategory), 40);
}

TEST(PatchLibrary, SavesFromTwoThreadsNeverShareAFile)
{
    test::TempFolder folder;
    PatchLibrary library(folder.get(), emptyBank);
    std::atomic<int> failures{0};

    // Both threads ask for the same name each time, so they compete for the same next free number.
    const auto saver = [&]
    {
        for (int k = 0; k < 20; ++k)
            if (library.saveUser(userPatch("Same"), {}) < 0) ++failures;
    };
    std::thread first(saver);
    std::thread second(saver);
    first.join();
    second.join();

    EXPECT_EQ(failures, 0);
    // 2 threads with 20 saves each. Fewer rows would mean that one save had written over another.
    EXPECT_EQ(library.count(kUserCategory), 40);
    // Counts folders and files of every type, so a temporary file left behind would show as well.
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 40);
}

TEST(PatchLibrary, DefaultUserFolderLiesInTheDocuments)
{
    const auto expected = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                              .getChildFile("Quillmere Studio/Pumicelight/User Patches");
    EXPECT_EQ(PatchLibrary::defaultUserFolder(), expected);
}

TEST(PatchLibrary, TheSharedLibraryTakesItsFolderFromTheEnvironment)
{
    // This is the only test of the process that asks for the shared library,
    // so the variable is in place before the library is built.
    test::TempFolder folder;
    // The file has to be there before the first get(), because the folder is scanned when the
    // library is built.
    putFile(folder.get(), "env.plpatch", userPatch("From Environment"));
    // The last argument replaces a value the variable may already have, so a setting from outside
    // cannot lead the test to another folder.
    ASSERT_EQ(setenv(PatchLibrary::kUserFolderVariable, folder.get().getFullPathName().toRawUTF8(), 1), 0);

    auto& library = PatchLibrary::get();
    // Both calls have to return one and the same object.
    EXPECT_EQ(&library, &PatchLibrary::get());
    EXPECT_EQ(library.userFolder(), folder.get());
    EXPECT_EQ(userNames(library), juce::StringArray({"From Environment"}));
}

} // namespace
} // namespace pl
