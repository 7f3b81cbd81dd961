// How the tools choose a patch: user patches before factory ones, the
// "factory:" and "user:" prefixes, the hosts' "PADS - NAME", a factory
// patch whose name is a number, names with a slash, ambiguity and broken
// files said plainly, and the list --list-patches prints.

#include "RenderTestSupport.h"
#include "render/PatchChoice.h"

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pl::render
{
namespace
{

using namespace test_support;

float semitonesOf(const Patch& patch)
{
    return patch.values[(size_t)indexOfParam("a_semi")];
}

class PatchChoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = library().userFolder();
        userFolder().createDirectory();
        library().setUserFolder(userFolder());
    }
    void TearDown() override { library().setUserFolder(previous); }

    static PatchLibrary& library() { return PatchLibrary::get(); }
    juce::File userFolder() const { return folder.child("user"); }

    // Writes a user patch file under a file name of our choosing and rescans.
    void addUserFile(const juce::String& fileName, const Patch& patch)
    {
        ASSERT_TRUE(writePatchFile(patch, userFolder().getChildFile(fileName)));
        library().rescanUser();
    }

    test::TempFolder folder;
    juce::File previous;
};

TEST_F(PatchChoice, AUserPatchComesBeforeTheFactoryPatchOfItsName)
{
    const auto& factory = library().factoryPatches();
    const auto name = factory[0].name; // "Grand Prismatic"
    addUserFile("edited.plpatch", transposed(name, 7));

    ChosenPatch chosen;
    juce::String error;
    ASSERT_TRUE(choosePatch(name.toUpperCase(), chosen, error)) << error;
    EXPECT_GE(chosen.userIndex, 0);
    EXPECT_EQ(semitonesOf(chosen.patch), 7.0f);

    for (const auto& choice : {"factory:" + name, juce::String("0"), juce::String("factory:0"),
                               juce::String(kCategoryShort[(size_t)factory[0].category]) + " - " + name})
    {
        SCOPED_TRACE(choice.toStdString());
        ASSERT_TRUE(choosePatch(choice, chosen, error)) << error;
        EXPECT_EQ(chosen.bankNumber, 0);
        EXPECT_EQ(chosen.userIndex, -1);
    }
    ASSERT_TRUE(choosePatch("user:" + name, chosen, error)) << error;
    EXPECT_GE(chosen.userIndex, 0);
}

// "1872" is a factory patch's name, far beyond the bank's numbers; a name
// with a slash is a name.
TEST_F(PatchChoice, NumbersBeyondTheBankAndSlashesAreNames)
{
    const auto& factory = library().factoryPatches();
    const auto numbered = std::find_if(factory.begin(), factory.end(),
                                       [](const Patch& p) { return p.name.containsOnly("0123456789"); });
    ASSERT_NE(numbered, factory.end());
    ASSERT_GE(numbered->name.getIntValue(), (int)factory.size());

    ChosenPatch chosen;
    juce::String error;
    ASSERT_TRUE(choosePatch(numbered->name, chosen, error)) << error;
    EXPECT_EQ(chosen.bankNumber, (int)(numbered - factory.begin()));

    addUserFile("slash.plpatch", transposed("Pads/Warm", 5));
    ASSERT_TRUE(choosePatch("pads/warm", chosen, error)) << error;
    EXPECT_EQ(semitonesOf(chosen.patch), 5.0f);
}

TEST_F(PatchChoice, TwoUserPatchesOfOneNameAreListedNotPickedBetween)
{
    addUserFile("first.plpatch", transposed("Twin", 3));
    addUserFile("second.plpatch", transposed("Twin", 4));
    ChosenPatch chosen;
    juce::String error;
    EXPECT_FALSE(choosePatch("twin", chosen, error));
    EXPECT_TRUE(error.contains("fits 2 patches")) << error;
    EXPECT_TRUE(error.contains("first.plpatch") && error.contains("second.plpatch")) << error;
    EXPECT_FALSE(error.containsAnyOf("\r\n"));
}

// A user file that the library could not list is named with its fault, and
// a patch file on the command line is read with the one bounded reader.
TEST_F(PatchChoice, BrokenAndOversizedFilesSayWhatIsWrong)
{
    ASSERT_TRUE(userFolder().getChildFile("Broken.plpatch").replaceWithText("not a patch"));
    const auto huge = userFolder().getChildFile("Huge.plpatch");
    ASSERT_TRUE(huge.replaceWithText("<"));
    ASSERT_EQ(::truncate(huge.getFullPathName().toRawUTF8(), (off_t)kMaxPatchFileBytes + 1), 0);
    library().rescanUser();

    struct Case
    {
        const char* choice;
        const char* says;
    };
    for (const auto& c : {Case{"Broken", "is not a Pumicelight patch"}, Case{"huge", "is larger than 1 MB"},
                          Case{"Nothing Like It", "--list-patches"}})
    {
        SCOPED_TRACE(c.choice);
        ChosenPatch chosen;
        juce::String error;
        EXPECT_FALSE(choosePatch(c.choice, chosen, error));
        EXPECT_TRUE(error.contains(c.says)) << error;
    }

    Patch patch;
    juce::String error;
    EXPECT_FALSE(readPatchFileChoice(folder.get(), patch, error));
    EXPECT_TRUE(error.contains("is a folder")) << error;
    EXPECT_FALSE(readPatchFileChoice(huge, patch, error));
    EXPECT_TRUE(error.contains("is larger than 1 MB")) << error;
}

TEST_F(PatchChoice, TheListNumbersEveryPatchAsTheEditorDoes)
{
    addUserFile("mine.plpatch", transposed("Mine", 0));
    const auto& factory = library().factoryPatches();
    juce::StringArray lines;
    lines.addLines(patchListText().trimEnd());
    ASSERT_EQ(lines.size(), (int)factory.size() + 1);
    EXPECT_EQ(lines[0], "  0  PADS 1/32  " + factory[0].name);
    EXPECT_TRUE(lines.contains("510  CINEMATIC 31/32  1872"));
    EXPECT_EQ(lines[lines.size() - 1], "user:Mine  USER 1/1  Mine");

    // The program prints the same, needing nothing else.
    const auto run = runTool({"--list-patches"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.startsWith(lines[0] + "\n")) << run.output.substring(0, 200);
}

// The snapshot tool moves its home to a scratch folder for its settings;
// the user's patches, found through the real home, stay in its library
// (its --list-patches shows its library without drawing anything).
TEST_F(PatchChoice, TheSnapshotToolSeesUserPatches)
{
    const auto home = folder.child("home");
    const auto user = home.getChildFile("Documents/Quillmere Studio/Pumicelight/User Patches");
    ASSERT_TRUE(user.createDirectory());
    ASSERT_TRUE(writePatchFile(transposed("Only Mine", 2), user.getChildFile("Only Mine.plpatch")));
    const auto run = runCommand(
        {"/usr/bin/env", "-u", PatchLibrary::kUserFolderVariable, "HOME=" + home.getFullPathName(),
         test::binaryDir().getChildFile("tools/pumicelight-snapshot").getFullPathName(), "--list-patches"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("\nuser:Only Mine  USER 1/1  Only Mine\n"))
        << run.output.getLastCharacters(200);
}

} // namespace
} // namespace pl::render
