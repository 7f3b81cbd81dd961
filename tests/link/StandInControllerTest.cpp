// The stand-in controller's pieces: its commands, its text picture of the
// displays, and how it stops where there is no MIDI sequencer.

#include "controller/ControlScript.h"
#include "controller/DisplayView.h"
#include "surface/ControllerProtocol.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <array>
#include <sstream>
#include <vector>

namespace
{

using pl::tools::Control;

// Flattens the parsed messages into plain nested byte lists, keeping their order, so one
// comparison covers the number of messages, their lengths and which one goes first.
std::vector<std::vector<std::uint8_t>> bytesOf(const Control& control)
{
    std::vector<std::vector<std::uint8_t>> all;
    for (const auto& m : control.messages)
        all.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
    return all;
}

TEST(StandInController, CommandsBecomeTheDevicesMessages)
{
    struct Case
    {
        const char* line;
        std::vector<std::vector<std::uint8_t>> bytes;
    };
    // Pot n travels as controller 70 + n, so pot 3 is 73 and pot 29 is 99, while a button uses its
    // own number. 0xBE is a control change on MIDI channel 15. A button with no direction gives a
    // press (127) and then a release (0). An encoder turn is sent as 64 minus the steps: +2 gives
    // 62 and -3 gives 67.
    const Case cases[] = {
        {"pot 3 64", {{0xBE, 73, 64}}},
        {"  pot 29 0  # the last pot", {{0xBE, 99, 0}}},
        {"button 11", {{0xBE, 11, 127}, {0xBE, 11, 0}}},
        {"button 2 down", {{0xBE, 2, 127}}},
        {"button 24 up", {{0xBE, 24, 0}}},
        {"encoder +2", {{0xBE, 25, 62}}},
        {"encoder -3", {{0xBE, 25, 67}}},
        {"click", {{0xBE, 26, 127}}},
        {"redraw", {{0xF0, 0x7D, 0x51, 0x56, 0x10, 0xF7}}},
        {"pots 1 2 3", {{0xF0, 0x7D, 0x51, 0x56, 0x11, 1, 2, 3, 0xF7}}},
    };
    for (const auto& c : cases)
    {
        Control control;
        std::string error;
        // Parsing must succeed before the control is looked at, and the parser's own error text is
        // printed when it does not.
        ASSERT_TRUE(pl::tools::parseControl(c.line, control, error)) << c.line << ": " << error;
        EXPECT_EQ(control.kind, Control::Kind::send) << c.line;
        EXPECT_EQ(bytesOf(control), c.bytes) << c.line;
    }
}

TEST(StandInController, WaitQuitAndBlankLines)
{
    // The same Control is used for every line here, so each parse has to overwrite the kind left
    // by the one before. After "quit", a blank line must come back as nothing and not as another
    // quit.
    Control control;
    std::string error;
    ASSERT_TRUE(pl::tools::parseControl("wait 500", control, error));
    EXPECT_EQ(control.kind, Control::Kind::wait);
    EXPECT_EQ(control.waitMs, 500);
    ASSERT_TRUE(pl::tools::parseControl("quit", control, error));
    EXPECT_EQ(control.kind, Control::Kind::quit);
    // A line with no command is a success that does nothing, so a script may hold blank lines and
    // comments.
    for (const char* line : {"", "   ", "# a comment"})
    {
        ASSERT_TRUE(pl::tools::parseControl(line, control, error)) << line;
        EXPECT_EQ(control.kind, Control::Kind::nothing) << line;
    }
}

TEST(StandInController, WrongCommandsAreRefused)
{
    // Several entries sit just outside a limit: pot 30 follows the last pot, buttons 1 and 25
    // flank the accepted 2 and 24, and 128 and 200 do not fit a seven-bit data byte. An encoder
    // turn of 0 is no turn, and by the 64 minus steps rule +64 would leave the value 0. The rest
    // have missing, surplus or malformed words, such as the trailing x in "6x".
    const char* const wrong[] = {"pot 30 1",   "pot 3 128", "pot 3",       "pot -1 5",    "pot 3 6x",
                                 "button 1",   "button 25", "button 3 on", "encoder 0",   "encoder +64",
                                 "encoder",    "click 2",   "wait -1",     "wait 600001", "pots",
                                 "pots 1 200", "fly away",  "quit now"};
    for (const char* line : wrong)
    {
        Control control;
        std::string error;
        EXPECT_FALSE(pl::tools::parseControl(line, control, error)) << line;
        // The error has to quote the whole refused line, so that a reader of a long script can
        // find it.
        EXPECT_NE(error.find(line), std::string::npos) << error;
    }
    // Each value is legal by itself, so only their number, 31, can be the reason for the refusal.
    std::string tooMany = "pots";
    for (int i = 0; i < 31; ++i)
        tooMany += " 1";
    Control control;
    std::string error;
    EXPECT_FALSE(pl::tools::parseControl(tooMany, control, error));
}

TEST(StandInController, TheTextPictureShowsWhereADisplayIsLit)
{
    pl::ControllerDevice device;
    // Display 5, page 2 (rows 16-23), columns 8-11 all lit: block row 2 and
    // block column 2 (counted from 0) of that display in the picture.
    std::vector<std::uint8_t> data = {0x7D, 0x51, 0x56, 0x01, 5, 2};
    // Starts all dark, so the four columns set below are the only lit ones.
    std::array<std::uint8_t, pl::kRowBytes> row{};
    for (int x = 8; x < 12; ++x)
        row[(std::size_t)x] = 0xFF;
    // The six header bytes stay in front and the packed row follows them. For 128 columns that is
    // 18 groups of 8 bytes and a last one of 3, 147 in all. The F0 and F7 framing is left out
    // because receiveSysEx takes only the body.
    data.resize(data.size() + pl::kPackedRowBytes);
    pl::packRow(row.data(), data.data() + 6);
    // If the device took this for anything but a row, the picture would stay dark and the checks
    // below would mislead, so the test stops here.
    ASSERT_EQ(device.receiveSysEx(data.data(), (int)data.size()), pl::ControllerDevice::Received::row);

    std::istringstream view(pl::tools::coarseView(device));
    std::vector<std::string> lines;
    for (std::string line; std::getline(view, line);)
        lines.push_back(line);
    // Rows of four displays: a label line, a frame, four block lines, a frame.
    ASSERT_GE(lines.size(), 14u);
    // Display 5 is the second in its row of four, so its blocks begin one full width plus its own
    // left frame bar into the line: 35 + 1 = 36.
    const std::size_t width = 32 + 3;       // a display's blocks, its two frame bars, one space
    // This is index 11: seven lines for the first row of displays, then a label, a frame and two
    // block lines. The size check above guarantees 14 lines, enough for both rows.
    const auto& lit = lines[7 + 1 + 1 + 2]; // second row of displays, its third block line
    // A block is four columns wide, so columns 8-11 are block 2: two blanks, the mark, then 29
    // blanks make up the 32 blocks.
    EXPECT_EQ(lit.substr(width + 1, 32), "  #" + std::string(29, ' ')) << lit;
    // Each other line must hold no mark at all, which catches a block drawn in the wrong row or
    // drawn twice. The lit line is told apart by its address, not its text.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (&lines[i] != &lit)
        {
            EXPECT_EQ(lines[i].find('#'), std::string::npos) << i << ": " << lines[i];
        }
}

TEST(StandInController, WithoutASequencerItSaysSoInOneLine)
{
    // The failure can only be provoked where the sequencer device is missing, so other machines
    // skip the test.
    if (juce::File("/dev/snd/seq").exists()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    juce::ChildProcess tool;
    // Passing the arguments as an array keeps a tool path with spaces in one piece.
    ASSERT_TRUE(tool.start(juce::StringArray{PL_CONTROLLER_TOOL, "--no-view"}));
    // Reading comes before waiting: it drains the pipe until the tool closes it, so the tool
    // cannot stall on a full pipe. The exit code is asked for only after the process has ended.
    const auto output = tool.readAllProcessOutput();
    EXPECT_TRUE(tool.waitForProcessToFinish(10000));
    EXPECT_NE(tool.getExitCode(), 0u);
    EXPECT_TRUE(output.containsIgnoreCase("sequencer")) << output;
    // Trimming removes the final newline, so a newline that remains means a second line of output.
    EXPECT_EQ(output.trim().indexOfChar('\n'), -1) << output;
}

} // namespace
