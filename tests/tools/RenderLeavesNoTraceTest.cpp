// A render leaves the machine as it found it: the musician's settings file
// untouched, and nothing in the temporary folder or beside the output once
// it is stopped by Ctrl-C, a closed terminal or a kill.

#include "RenderTestSupport.h"
#include "render/Renderer.h"

#include "support/ScratchSettings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>

namespace pl::render
{
namespace
{

using namespace test_support;

// Every file and folder under `folder`, as paths relative to it.
juce::StringArray everythingIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getRelativePathFrom(folder));
    names.sort(false);
    return names;
}

// The render's quality is its own: the shared settings file says what the
// musician chose all through the render, and after it.
TEST(RenderLeavesNoTrace, TheSettingsFileKeepsTheMusiciansQuality)
{
    const test::ScratchSettings settings;
    ASSERT_TRUE(Settings::get().set("highQuality", "1"));
    juce::MemoryBlock before;
    ASSERT_TRUE(settings.file().loadFileAsData(before));

    test::TempFolder folder;
    RenderRequest request;
    request.output = folder.child("normal.wav");
    request.noteList = "60:0:0.5";
    request.highQuality = false;
    request.blockSize = 256;
    int unchanged = 0, reports = 0;
    const auto result = renderToFile(request,
                                     [&](double)
                                     {
                                         juce::MemoryBlock now;
                                         ++reports;
                                         unchanged += settings.file().loadFileAsData(now) && now == before;
                                         return true;
                                     });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_GT(reports, 1);
    EXPECT_EQ(unchanged, reports);
    juce::MemoryBlock after;
    ASSERT_TRUE(settings.file().loadFileAsData(after));
    EXPECT_TRUE(after == before);
}

// The program itself, with its own home and temporary folder: it creates no
// settings file there at all.
TEST(RenderLeavesNoTrace, TheToolWritesNoSettingsFile)
{
    test::TempFolder folder;
    const auto home = folder.child("home"), temp = folder.child("tmp");
    ASSERT_TRUE(home.createDirectory() && temp.createDirectory());
    const auto run =
        runCommand({"/usr/bin/env", "HOME=" + home.getFullPathName(), "TMPDIR=" + temp.getFullPathName(),
                    toolPath(), "--out", folder.child("out.wav").getFullPathName(), "--notes", "60:0:0.2",
                    "--quality", "normal", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(everythingIn(home), juce::StringArray());
    EXPECT_EQ(everythingIn(temp), juce::StringArray());
}

// Stopped half-way through a long render by each signal that asks a program
// to stop: its exit status says which, and neither its temporary WAV beside
// the output nor anything in the temporary folder stays behind; an older
// file under the output's name is kept.
TEST(RenderLeavesNoTrace, AStoppedRenderRemovesItsTemporaryFiles)
{
    struct Case
    {
        int signal;
        bool toStandardOutput;
    };
    for (const auto [signal, toStandardOutput] :
         {Case{SIGINT, false}, Case{SIGHUP, false}, Case{SIGTERM, false}, Case{SIGHUP, true}})
    {
        SCOPED_TRACE(juce::String(signal) + (toStandardOutput ? " to standard output" : " to a file"));
        test::TempFolder folder;
        const auto temp = folder.child("tmp"), out = folder.child("out");
        ASSERT_TRUE(temp.createDirectory() && out.createDirectory());
        ASSERT_TRUE(out.getChildFile("song.wav").replaceWithText("an earlier render"));

        // The shell sends the signal a second into the render, which
        // takes the shell's place (and process number) in the foreground.
        const auto script = juce::String("cd \"$1\"; shift; ( sleep 1; kill -") + juce::String(signal) +
                            " $$ ) & exec \"$@\"" + (toStandardOutput ? " > /dev/null" : "");
        const juce::StringArray command{"/usr/bin/env",
                                        "TMPDIR=" + temp.getFullPathName(),
                                        "/bin/sh",
                                        "-c",
                                        script,
                                        "sh",
                                        out.getFullPathName(),
                                        toolPath(),
                                        "--out",
                                        toStandardOutput ? "-" : "song.wav",
                                        "--notes",
                                        "60:0:3000",
                                        "--tail",
                                        "0",
                                        "--quiet"};
        const auto run = runCommand(command);

        EXPECT_EQ(run.exitCode, 128 + signal) << run.output;
        EXPECT_EQ(everythingIn(temp), juce::StringArray());
        EXPECT_EQ(everythingIn(out), juce::StringArray("song.wav"));
        EXPECT_EQ(out.getChildFile("song.wav").loadFileAsString(), "an earlier render");
    }
}

} // namespace
} // namespace pl::render
