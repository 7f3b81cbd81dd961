// The library against a user folder full of rubbish, a folder it may not
// write and a disk that is full: it keeps what it can, skips the rest, stays
// quick and never loses a stored patch.

#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"

#include "ChildProcess.h"
#include "PatchFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>

namespace pl
{
namespace
{

using test::emptyBank;
using test::userPatch;

// Seconds one rescan of `library` takes.
double timeRescan(PatchLibrary& library)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    library.rescanUser();
    return (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
}

constexpr const char* kUnreadable = "unreadable.plpatch";

// Fills `folder` with `good` patch files named "Patch n" and `bad` entries
// that are not patches, of every kind a user folder might collect.
void fillWithRubbish(const juce::File& folder, int good, int bad)
{
    const auto goodBytes = patchFileBytes(userPatch("Patch"));
    for (int i = 0; i < good; ++i)
        ASSERT_TRUE(writePatchFile(userPatch("Patch " + juce::String(i)),
                                   folder.getChildFile(juce::String(i) + ".plpatch")));

    juce::Random random(42);
    int made = 0;
    const auto next = [&](const juce::String& kind)
    { return folder.getChildFile(kind + juce::String(made++) + ".plpatch"); };

    // One of each special kind.
    {
        juce::FileOutputStream big(next("big"));
        ASSERT_TRUE(big.openedOk());
        juce::MemoryBlock chunk(1 << 20);
        for (int mb = 0; mb < 50; ++mb)
        {
            random.fillBitsRandomly(chunk.getData(), chunk.getSize());
            ASSERT_TRUE(big.write(chunk.getData(), chunk.getSize()));
        }
    }
    ASSERT_TRUE(next("folder").createDirectory().wasOk());
    ASSERT_EQ(mkfifo(next("fifo").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE(folder.getChildFile("gone").createSymbolicLink(next("dangling"), true));
    ASSERT_TRUE(juce::File("/dev/urandom").createSymbolicLink(next("device"), true));
    {
        // A patch in its own right, so that reading it would show.
        const auto secret = folder.getChildFile(kUnreadable);
        ASSERT_TRUE(writePatchFile(userPatch("Patch " + juce::String(good)), secret));
        ASSERT_EQ(chmod(secret.getFullPathName().toRawUTF8(), 0), 0);
        ++made;
    }

    // The rest in turn: empty, binary junk, text junk, cut short, foreign,
    // deeply nested, entity tricks.
    while (made < bad)
    {
        const auto file = next("bad");
        switch (made % 7)
        {
            case 0:
                ASSERT_TRUE(file.create().wasOk());
                break;
            case 1:
            {
                juce::MemoryBlock junk((size_t)random.nextInt({1, 20000}));
                random.fillBitsRandomly(junk.getData(), junk.getSize());
                ASSERT_TRUE(file.replaceWithData(junk.getData(), junk.getSize()));
                break;
            }
            case 2:
                ASSERT_TRUE(file.replaceWithText("name=Pad\ncategory=Pads\n"));
                break;
            case 3:
                ASSERT_TRUE(file.replaceWithData(goodBytes.getData(),
                                                 (size_t)random.nextInt((int)goodBytes.getSize() - 20)));
                break;
            case 4:
                ASSERT_TRUE(file.replaceWithText("<PumicelightState name=\"Foreign\"/>"));
                break;
            case 5:
                ASSERT_TRUE(file.replaceWithText(juce::String::repeatedString("<a>", 100000)));
                break;
            default:
                ASSERT_TRUE(file.replaceWithText(
                    "<!DOCTYPE p [<!ENTITY a \"&xa;\">]><PumicelightPatch name=\"&a;\"/>"));
                break;
        }
    }
}

TEST(PatchLibraryBadInput, RescanOfTwoThousandEntriesKeepsTheGoodOnesAndStaysQuick)
{
    test::TempFolder folder;
    constexpr int good = 1000;
    constexpr int bad = 1000;
    fillWithRubbish(folder.get(), good, bad);
    ASSERT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), good + bad);

    // Root reads the unreadable file anyway, so the rescan runs twice: as
    // this process and as a user that the file's rights keep out.
    const auto check = [&folder]
    {
        PatchLibrary library(folder.get(), emptyBank);
        const double seconds = timeRescan(library);
        std::cout << "rescan of " << good + bad << " entries (" << good << " patches): " << seconds << " s"
                  << std::endl;
        const bool readsSecret = access(folder.child(kUnreadable).getFullPathName().toRawUTF8(), R_OK) == 0;
        const int expected = good + (readsSecret ? 1 : 0);
        if (library.count(kUserCategory) != expected) return 1;
        for (int i = 0; i < expected; ++i)
            if (library.name(kUserCategory, i) != "Patch " + juce::String(i)) return 2;
        return seconds < 20.0 ? 0 : 3;
    };

    EXPECT_EQ(check(), 0);
    const int unprivileged = test::runUnprivileged(check);
    if (unprivileged == test::kChildSetupFailed) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(unprivileged, 0);
}

// A library holding one saved patch, "Keep", whose file a failed save must
// leave exactly as it was.
class FailedSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int index = library.saveUser(userPatch("Keep"), {});
        ASSERT_GE(index, 0);
        keep = juce::File(library.copy(kUserCategory, index).userFile);
        before = test::contentOf(keep);
    }

    // Both ways of saving fail: over the old file and into a new one.
    // Nothing else changes: no rescan, the same list.
    int saveBothWays(PatchLibrary& lib) const
    {
        const auto revision = lib.userRevision();
        auto edited = userPatch("Edited");
        edited.values[pid::f1_cutoff] = 99.0f;
        if (lib.saveUser(edited, keep) != -1 || lib.saveUser(edited, {}) != -1) return 1;
        return lib.userRevision() == revision && lib.count(kUserCategory) == 1 ? 0 : 2;
    }

    void expectKeepIntact() const
    {
        EXPECT_EQ(test::contentOf(keep), before);
        EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    }

    test::TempFolder folder;
    PatchLibrary library{folder.get(), emptyBank};
    juce::File keep;
    juce::MemoryBlock before;
};

TEST_F(FailedSave, IntoAReadOnlyFolder)
{
    ASSERT_EQ(chmod(folder.get().getFullPathName().toRawUTF8(), 0555), 0);
    const int result = test::runUnprivileged(
        [this]
        {
            PatchLibrary child(folder.get(), emptyBank);
            return saveBothWays(child);
        });
    if (result == test::kChildSetupFailed) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(result, 0);
    expectKeepIntact();
}

TEST_F(FailedSave, OnAFullDisk)
{
    EXPECT_EQ(test::runWithFullDisk([this] { return saveBothWays(library); }), 0);
    expectKeepIntact();

    // With room again the same save goes through.
    EXPECT_EQ(library.saveUser(userPatch("Edited"), keep), 0);
    EXPECT_EQ(library.name(kUserCategory, 0), "Edited");
}

} // namespace
} // namespace pl
