// Every input a tool reads goes through one bounded reader: it says which
// of the causes it met (missing, a folder, a device or pipe, too large, not
// what it should be, cut short), never reads past its limit, and never
// waits on a pipe nobody writes to.

#include "RenderTestSupport.h"
#include "files/ToolFiles.h"
#include "render/Renderer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pl::render
{
namespace
{

using namespace test_support;

// A MIDI file of one note, whole or in part, with the division it is given.
juce::MemoryBlock midiBytes(int division)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100).withTimeStamp(0));
    track.addEvent(juce::MidiMessage::noteOff(1, 60).withTimeStamp(96));
    juce::MidiFile file;
    file.setTicksPerQuarterNote(96);
    file.addTrack(track);
    juce::MemoryOutputStream out;
    file.writeTo(out);
    juce::MemoryBlock bytes = out.getMemoryBlock();
    static_cast<juce::uint8*>(bytes.getData())[12] = (juce::uint8)(division >> 8);
    static_cast<juce::uint8*>(bytes.getData())[13] = (juce::uint8)(division & 0xff);
    return bytes;
}

// A child that may hang: given `seconds`, then killed.
ToolRun runWithin(const juce::StringArray& command, int seconds)
{
    ToolRun run;
    juce::ChildProcess child;
    if (!child.start(command, juce::ChildProcess::wantStdErr)) return run;
    if (!child.waitForProcessToFinish(seconds * 1000))
    {
        child.kill();
        run.output = "still running after " + juce::String(seconds) + " s";
        return run;
    }
    run.exitCode = (int)child.getExitCode();
    run.output = child.readAllProcessOutput();
    return run;
}

class ToolInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fifo = folder.child("fifo");
        ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
        folder.child("sub").createDirectory();
        const auto whole = midiBytes(96);
        ASSERT_TRUE(folder.child("song.mid").replaceWithData(whole.getData(), whole.getSize()));
        ASSERT_TRUE(folder.child("cut.mid").replaceWithData(whole.getData(), whole.getSize() - 6));
        const auto zero = midiBytes(0);
        ASSERT_TRUE(folder.child("zero.mid").replaceWithData(zero.getData(), zero.getSize()));
        ASSERT_TRUE(folder.child("text.mid").replaceWithText("MTrk, but not a MIDI file"));
        // Reports a size beyond every limit without taking the disk's room.
        const auto big = folder.child("big.mid");
        ASSERT_TRUE(big.replaceWithText("MThd"));
        ASSERT_EQ(::truncate(big.getFullPathName().toRawUTF8(), (off_t)17 << 20), 0);
    }

    test::TempFolder folder;
    juce::File fifo;
};

TEST_F(ToolInput, TheReaderNamesEachCause)
{
    struct Case
    {
        const char* name;
        std::size_t limit;
        const char* says; // nullptr: read
    };
    for (const auto& c :
         {Case{"song.mid", 1024, nullptr}, Case{"missing.mid", 1024, "does not exist"},
          Case{"sub", 1024, "is a folder"}, Case{"fifo", 1024, "is a pipe"},
          Case{"song.mid", 16, "is larger than 16 bytes"}, Case{"big.mid", 1 << 20, "is larger than 1 MB"}})
    {
        SCOPED_TRACE(c.name);
        juce::MemoryBlock bytes;
        juce::String error;
        const bool read = tools::readInputFile(folder.child(c.name), c.limit, "MIDI file", bytes, error);
        EXPECT_EQ(read, c.says == nullptr) << error;
        if (c.says == nullptr)
            EXPECT_EQ(bytes, midiBytes(96));
        else
        {
            EXPECT_TRUE(error.startsWith("MIDI file " + folder.child(c.name).getFullPathName())) << error;
            EXPECT_TRUE(error.contains(c.says)) << error;
        }
    }
}

TEST_F(ToolInput, ARenderSaysWhatIsWrongWithItsMidiFile)
{
    struct Case
    {
        const char* name;
        const char* says;
    };
    for (const auto& c :
         {Case{"missing.mid", "does not exist"}, Case{"sub", "is a folder"}, Case{"fifo", "is a pipe"},
          Case{"big.mid", "is larger than 16 MB"}, Case{"text.mid", "is not a standard MIDI file"},
          Case{"cut.mid", "is damaged or cut short"}, Case{"zero.mid", "time division of 0"}})
    {
        SCOPED_TRACE(c.name);
        RenderRequest request;
        request.output = folder.child("out.wav");
        request.midiFile = folder.child(c.name);
        const auto result = renderToFile(request);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(c.says)) << result.error;
        EXPECT_FALSE(request.output.exists());
    }
}

// The programs themselves, on inputs that used to hang them or fill the
// memory: each stops at once with one line.
TEST_F(ToolInput, NoToolWaitsOnAPipeOrReadsPastItsLimit)
{
    const auto bin = test::binaryDir().getChildFile("tools");
    const auto big = folder.child("big.txt");
    ASSERT_TRUE(big.replaceWithText("clear\n"));
    ASSERT_EQ(::truncate(big.getFullPathName().toRawUTF8(), (off_t)2 << 20), 0);

    struct Case
    {
        const char* tool;
        juce::StringArray args;
        const char* says;
        int exitCode = 1; // the surface tool reads its script with its command line
    };
    const auto out = folder.child("out").getFullPathName();
    const Case cases[] = {
        {"pumicelight-render", {"--out", out + ".wav", "--midi", fifo.getFullPathName()}, "is a pipe"},
        {"pumicelight-surface",
         {"--out", folder.get().getFullPathName(), "--script", fifo.getFullPathName()},
         "is a pipe",
         2},
        {"pumicelight-oled", {"--out", out + ".png", "--file", fifo.getFullPathName()}, "is a pipe"},
        {"pumicelight-oled", {"--out", out + ".png", "--file", big.getFullPathName()}, "is larger than 1 MB"},
        {"pumicelight-oled",
         {"--out", out + ".png", "--file", folder.child("sub").getFullPathName()},
         "is a folder"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.tool) + " " + c.args.joinIntoString(" "));
        juce::StringArray command{bin.getChildFile(c.tool).getFullPathName()};
        command.addArray(c.args);
        const auto run = runWithin(command, 20);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(run.output.contains(c.says)) << run.output;
        EXPECT_FALSE(run.output.trimEnd().containsAnyOf("\r\n")) << run.output;
        EXPECT_FALSE(juce::File(out + ".png").exists());
    }
}

} // namespace
} // namespace pl::render
