// Every drawing tool writes its files by the renderer's rule: into a folder
// that exists (no tool makes one), never over a folder, device or pipe, and
// through a temporary file of its own that leaves others' files alone.

#include "RenderTestSupport.h"

#include "patches/PatchFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pl::render
{
namespace
{

using namespace test_support;

juce::String tool(const char* name)
{
    return test::binaryDir().getChildFile("tools").getChildFile(name).getFullPathName();
}

// The tools that draw the editor need an X display; the project's wrapper
// gives them a virtual one where there is none.
juce::StringArray withDisplay(juce::StringArray command)
{
    command.insert(0, test::sourceDir().getChildFile("tests/support/with_display.sh").getFullPathName());
    return command;
}

TEST(ToolOutput, NoToolMakesAMissingFolder)
{
    test::TempFolder folder;
    const auto missing = folder.child("missing");
    struct Case
    {
        const char* label;
        juce::StringArray command;
    };
    const Case cases[] = {
        {"render",
         {tool("pumicelight-render"), "--out", missing.getChildFile("a.wav").getFullPathName(), "--notes",
          "60:0:0.1"}},
        {"oled", {tool("pumicelight-oled"), "--out", missing.getChildFile("a.png").getFullPathName()}},
        {"surface", {tool("pumicelight-surface"), "--out", missing.getFullPathName()}},
        {"snapshot", withDisplay({tool("pumicelight-snapshot"), "--out",
                                  missing.getChildFile("a.png").getFullPathName()})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto run = runCommand(c.command);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains("does not exist")) << run.output;
        EXPECT_FALSE(missing.exists());
    }
}

// The snapshot's PNG, like the render's WAV, never replaces its own patch file.
TEST(ToolOutput, ASnapshotIsNotWrittenOverItsPatchFile)
{
    test::TempFolder folder;
    const auto patch = folder.child("sound.plpatch");
    ASSERT_TRUE(writePatchFile(Patch::init(), patch));
    const auto before = patch.loadFileAsString();
    const auto run = runCommand(withDisplay({tool("pumicelight-snapshot"), "--patch-file",
                                             patch.getFullPathName(), "--out", patch.getFullPathName()}));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(run.output.contains("is the input")) << run.output;
    EXPECT_EQ(patch.loadFileAsString(), before);
}

TEST(ToolOutput, APngIsNeverWrittenOverAPipeNorThroughAnotherTemporaryFile)
{
    test::TempFolder folder;
    const auto pipe = folder.child("pipe.png");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    auto run = runCommand({tool("pumicelight-oled"), "--out", pipe.getFullPathName()});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(run.output.contains("is a pipe")) << run.output;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(pipe.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    const auto card = folder.child("card.png"), other = folder.child("card.png.tmp");
    ASSERT_TRUE(other.replaceWithText("someone's notes"));
    run = runCommand({tool("pumicelight-oled"), "--out", card.getFullPathName()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(juce::ImageFileFormat::loadFrom(card).isValid());
    EXPECT_EQ(other.loadFileAsString(), "someone's notes");
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 3);
}

} // namespace
} // namespace pl::render
