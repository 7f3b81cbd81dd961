// Where a render may write: over a regular file or a new name, never over a
// folder, device, pipe or one of its own inputs, and to standard output on
// "--out -"; its temporary file never takes the name of one already there.

#include "RenderTestSupport.h"
#include "render/Renderer.h"

#include "patches/PatchFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pl::render
{
namespace
{

using namespace test_support;

RenderRequest shortRender(const juce::File& output)
{
    RenderRequest request;
    request.output = output;
    request.noteList = "60:0:0.1";
    request.tailSeconds = 0.05;
    return request;
}

// A pipe stands for every special file (a test never touches a real
// device): the old rename put a WAV file where the pipe was.
TEST(RenderOutput, RefusesASpecialFileOrALinkToOne)
{
    test::TempFolder folder;
    const auto pipe = folder.child("pipe");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folder.child("link.wav");
    ASSERT_TRUE(pipe.createSymbolicLink(link, false));

    for (const auto& output : {pipe, link})
    {
        SCOPED_TRACE(output.getFileName().toStdString());
        const auto result = renderToFile(shortRender(output));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains("pipe")) << result.error;
        struct stat info
        {
        };
        ASSERT_EQ(::stat(pipe.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_TRUE(link.isSymbolicLink());
    }
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);
}

TEST(RenderOutput, ALinkToARegularFileIsReplacedLikeTheFile)
{
    test::TempFolder folder;
    const auto old = folder.child("old.wav");
    ASSERT_TRUE(old.replaceWithText("an earlier render"));
    const auto link = folder.child("link.wav");
    ASSERT_TRUE(old.createSymbolicLink(link, false));
    const auto result = renderToFile(shortRender(link));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readWav(link).length, result.samples);
}

TEST(RenderOutput, StandardOutputGetsTheSameFileAsAFile)
{
    test::TempFolder folder;
    const auto file = folder.child("file.wav"), piped = folder.child("piped.wav");
    const juce::StringArray args{"--notes", "60:0:0.2", "--tail", "0.1", "--quiet"};

    juce::StringArray toFile{toolPath(), "--out", file.getFullPathName()};
    toFile.addArray(args);
    ASSERT_EQ(runCommand(toFile).exitCode, 0);

    juce::StringArray toPipe{"/bin/sh", "-c", "exec \"$0\" \"$@\" > \"$OUT\"", toolPath(), "--out", "-"};
    toPipe.addArray(args);
    ::setenv("OUT", piped.getFullPathName().toRawUTF8(), 1);
    const auto run = runCommand(toPipe);
    ::unsetenv("OUT");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE(file.loadFileAsData(a) && piped.loadFileAsData(b));
    EXPECT_GT(a.getSize(), 44u);
    EXPECT_TRUE(a == b);
}

// The MIDI file and a patch file, by their own names, by a hard link and by
// a symbolic link: each is left as it was.
TEST(RenderOutput, RefusesToWriteOverItsOwnInput)
{
    test::TempFolder folder;
    const auto midi = folder.child("song.mid");
    {
        juce::MidiMessageSequence track;
        track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100).withTimeStamp(0));
        track.addEvent(juce::MidiMessage::noteOff(1, 60).withTimeStamp(96));
        juce::MidiFile file;
        file.setTicksPerQuarterNote(96);
        file.addTrack(track);
        juce::FileOutputStream stream(midi);
        ASSERT_TRUE(stream.openedOk() && file.writeTo(stream));
    }
    const auto patch = folder.child("sound.plpatch");
    ASSERT_TRUE(writePatchFile(Patch::init(), patch));
    const auto hardLink = folder.child("hard.mid");
    ASSERT_EQ(::link(midi.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    const auto softLink = folder.child("soft.wav");
    ASSERT_TRUE(patch.createSymbolicLink(softLink, false));

    juce::MemoryBlock midiBefore, patchBefore;
    ASSERT_TRUE(midi.loadFileAsData(midiBefore) && patch.loadFileAsData(patchBefore));

    for (const auto& output : {midi, hardLink, patch, softLink})
    {
        SCOPED_TRACE(output.getFileName().toStdString());
        RenderRequest request = shortRender(output);
        request.noteList.clear();
        request.midiFile = midi;
        request.patchFile = patch;
        const auto result = renderToFile(request);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains("is the input")) << result.error;

        juce::MemoryBlock midiAfter, patchAfter;
        ASSERT_TRUE(midi.loadFileAsData(midiAfter) && patch.loadFileAsData(patchAfter));
        EXPECT_TRUE(midiAfter == midiBefore);
        EXPECT_TRUE(patchAfter == patchBefore);
    }
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 4);
}

// A file that happens to be called "<output>.tmp" is someone else's: a
// render that succeeds or fails leaves it, and writes through no link there.
TEST(RenderOutput, LeavesAnUnrelatedTemporaryNameAlone)
{
    test::TempFolder folder;
    const auto output = folder.child("out.wav");
    const auto other = folder.child("out.wav.tmp");
    const auto target = folder.child("elsewhere.txt");
    ASSERT_TRUE(target.replaceWithText("not to be written through"));

    for (const bool linked : {false, true})
    {
        SCOPED_TRACE(linked ? "a link" : "a file");
        other.deleteFile();
        if (linked)
            ASSERT_TRUE(target.createSymbolicLink(other, false));
        else
            ASSERT_TRUE(other.replaceWithText("someone's notes"));

        ASSERT_TRUE(renderToFile(shortRender(output)).ok);
        auto failing = shortRender(output);
        failing.settings.add("no_such_id=1");
        EXPECT_FALSE(renderToFile(failing).ok);
        const auto stopped = renderToFile(shortRender(output), [](double) { return false; });
        EXPECT_FALSE(stopped.ok);

        EXPECT_EQ(linked, other.isSymbolicLink());
        EXPECT_EQ(other.loadFileAsString(), linked ? "not to be written through" : "someone's notes");
        EXPECT_EQ(target.loadFileAsString(), "not to be written through");
        EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 3);
    }
}

} // namespace
} // namespace pl::render
