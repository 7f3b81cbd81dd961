// The renderer's command line: every option lands in the request, and
// anything it cannot take is refused with one line.

#include "render/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace pl::render
{
namespace
{

// Feeds argument lists to parseCommandLine and checks either the CommandLine it fills or the error
// it leaves. Two tables drive this: accepted lines bring their own check of the result, while
// refused lines all share the same few expectations. The working directory is passed in as an
// argument, so relative paths can be checked without changing that of the test process. The folder
// need not exist, as a juce::File merely holds a path.
const juce::File kWorkingDirectory("/scratch/project");

struct GoodLine
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* label;
    juce::StringArray args;
    // Runs only once the line has been accepted, and looks at the fields that matter to its row.
    std::function<void(const CommandLine&)> check;
};

// GoogleTest finds this through the argument's type, so it has to stay in the same namespace as
// GoodLine. Without it, a failure would print the struct as raw bytes.
void PrintTo(const GoodLine& c, std::ostream* os)
{
    *os << c.label;
}

class CommandLineAccepts : public ::testing::TestWithParam<GoodLine>
{
};

TEST_P(CommandLineAccepts, FillsTheRequest)
{
    CommandLine line;
    juce::String error;
    // A fatal assertion, so that the row's check does not run on a request that was refused
    // half-way and add misleading failures.
    ASSERT_TRUE(parseCommandLine(GetParam().args, kWorkingDirectory, line, error)) << error;
    GetParam().check(line);
}

// The tests are named like Lines/CommandLineAccepts.FillsTheRequest/defaults, which lets a single
// row be run by filter. The last two rows give neither an output nor notes, although a line
// without an output is otherwise refused: help and the patch list are taken before that matters.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineAccepts,
    ::testing::Values(
        GoodLine{"defaults",
                 {"--out", "x.wav", "--notes", "60:0:1"},
                 [](const CommandLine& c)
                 {
                     // Untouched options are compared with a freshly made request instead of fixed
                     // numbers, so a new default in RenderRequest does not break this row. What it
                     // checks is that the parser leaves them alone.
                     const RenderRequest defaults;
                     EXPECT_EQ(c.request.output, kWorkingDirectory.getChildFile("x.wav"));
                     EXPECT_EQ(c.request.noteList, "60:0:1");
                     // An empty juce::File stands for a file that was not given. Were the missing
                     // option resolved like a relative path, this would be the working directory
                     // instead.
                     EXPECT_EQ(c.request.midiFile, juce::File());
                     EXPECT_TRUE(c.request.patch.isEmpty());
                     EXPECT_EQ(c.request.sampleRate, defaults.sampleRate);
                     EXPECT_EQ(c.request.format, defaults.format);
                     EXPECT_EQ(c.request.highQuality, defaults.highQuality);
                     EXPECT_EQ(c.request.tailSeconds, defaults.tailSeconds);
                     EXPECT_EQ(c.request.blockSize, defaults.blockSize);
                     EXPECT_EQ(c.request.scaleFile, juce::File());
                     EXPECT_EQ(c.request.keyboardMapFile, juce::File());
                     EXPECT_FALSE(c.quiet);
                     EXPECT_FALSE(c.showHelp);
                 }},
        GoodLine{"everyOption",
                 {"-o",        "/abs/y.wav", "--midi",        "songs/a.mid", "--patch", "Deep Pad", "--set",
                  "a_semi=12", "--set",      "f1_cutoff=800", "--rate",      "96000",   "--bits",   "32f",
                  "--quality", "normal",     "--tail",        "0.5",         "--block", "64",       "-q"},
                 [](const CommandLine& c)
                 {
                     // An absolute path is kept as it is, while the relative MIDI path in the same
                     // line is put under the working directory.
                     EXPECT_EQ(c.request.output, juce::File("/abs/y.wav"));
                     EXPECT_EQ(c.request.midiFile, kWorkingDirectory.getChildFile("songs/a.mid"));
                     EXPECT_EQ(c.request.patch, "Deep Pad");
                     // A repeated --set adds to the list, in the order given, instead of replacing
                     // the earlier one. The settings remain plain text at this stage.
                     EXPECT_EQ(c.request.settings, juce::StringArray("a_semi=12", "f1_cutoff=800"));
                     EXPECT_EQ(c.request.sampleRate, 96000.0);
                     EXPECT_EQ(c.request.format, SampleFormat::float32);
                     EXPECT_FALSE(c.request.highQuality);
                     EXPECT_EQ(c.request.tailSeconds, 0.5);
                     EXPECT_EQ(c.request.blockSize, 64);
                     EXPECT_TRUE(c.quiet);
                 }},
        GoodLine{"equalsForm",
                 {"--out=z.wav", "--notes=60:0:1", "--set=a_wave=SULFUR", "--bits=16", "--quality=high"},
                 [](const CommandLine& c)
                 {
                     EXPECT_EQ(c.request.output, kWorkingDirectory.getChildFile("z.wav"));
                     EXPECT_EQ(c.request.noteList, "60:0:1");
                     // Only the first equals sign parts the option from its value:
                     // "--set=a_wave=SULFUR" leaves "a_wave=SULFUR" whole.
                     EXPECT_EQ(c.request.settings, juce::StringArray("a_wave=SULFUR"));
                     EXPECT_EQ(c.request.format, SampleFormat::int16);
                     EXPECT_TRUE(c.request.highQuality);
                 }},
        GoodLine{"tuningFiles",
                 {"--out", "x.wav", "--notes", "60:0:1", "--scl", "scales/19edo.scl", "--kbm=/abs/a432.kbm"},
                 [](const CommandLine& c)
                 {
                     // The two tuning options are given in different forms, one with a separate
                     // value and one with an equals sign, and one path is relative while the other
                     // is absolute.
                     EXPECT_EQ(c.request.scaleFile, kWorkingDirectory.getChildFile("scales/19edo.scl"));
                     EXPECT_EQ(c.request.keyboardMapFile, juce::File("/abs/a432.kbm"));
                 }},
        GoodLine{"bits24",
                 {"--out", "x.wav", "--notes", "60:0:1", "--bits", "24"},
                 [](const CommandLine& c) { EXPECT_EQ(c.request.format, SampleFormat::int24); }},
        GoodLine{"bitsFloat",
                 {"--out", "x.wav", "--notes", "60:0:1", "--bits", "float"},
                 [](const CommandLine& c) { EXPECT_EQ(c.request.format, SampleFormat::float32); }},
        GoodLine{"standardOutputAndTempo",
                 {"--out", "-", "--notes", "60:0:1", "--bpm", "96", "--patch-file", "a.plpatch"},
                 [](const CommandLine& c)
                 {
                     // A lone "-" is taken as standard output, and is not mistaken for an option
                     // or for the start of one.
                     EXPECT_TRUE(c.request.toStandardOutput);
                     EXPECT_EQ(c.request.bpm, 96.0);
                     EXPECT_EQ(c.request.patchFile, kWorkingDirectory.getChildFile("a.plpatch"));
                 }},
        GoodLine{"helpNeedsNothingElse", {"--help"}, [](const CommandLine& c) { EXPECT_TRUE(c.showHelp); }},
        GoodLine{"listNeedsNothingElse",
                 {"--list-patches"},
                 [](const CommandLine& c) { EXPECT_TRUE(c.listPatches); }}),
    [](const auto& info) { return std::string(info.param.label); });

// Needs no expected message: the test asks only that the line is refused with some error that fits
// on one line.
struct BadLine
{
    const char* label;
    juce::StringArray args;
};

// The same printer for the refused lines; each parameter type needs its own overload.
void PrintTo(const BadLine& c, std::ostream* os)
{
    *os << c.label;
}

class CommandLineRefuses : public ::testing::TestWithParam<BadLine>
{
};

TEST_P(CommandLineRefuses, WithOneLine)
{
    CommandLine line;
    juce::String error;
    EXPECT_FALSE(parseCommandLine(GetParam().args, kWorkingDirectory, line, error));
    EXPECT_FALSE(error.isEmpty());
    // A line break of either kind would spread the message over several lines of a terminal or
    // log.
    EXPECT_FALSE(error.containsAnyOf("\r\n")) << error;
}

// The first rows fail on the form of the line, such as "48k" for a number or "1.5" for a whole
// one. Later rows give values that read well but cannot be rendered: a block of 8, a tempo of 5 or
// a tail of -1. The last two differ in that --scl gets an empty value while --kbm gets none.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineRefuses,
    ::testing::Values(BadLine{"noOutput", {"--notes", "60:0:1"}}, BadLine{"emptyOutput", {"--out", ""}},
                      BadLine{"unknownOption", {"--out", "x.wav", "--volume", "3"}},
                      BadLine{"strayArgument", {"--out", "x.wav", "song.mid"}},
                      BadLine{"valueMissing", {"--out", "x.wav", "--patch"}},
                      BadLine{"bits8", {"--out", "x.wav", "--bits", "8"}},
                      BadLine{"qualityBest", {"--out", "x.wav", "--quality", "best"}},
                      BadLine{"rateNotANumber", {"--out", "x.wav", "--rate", "48k"}},
                      BadLine{"tailNotANumber", {"--out", "x.wav", "--tail", "long"}},
                      BadLine{"blockFraction", {"--out", "x.wav", "--block", "1.5"}},
                      // What the request asks for, before anything is read:
                      BadLine{"nothingToPlay", {"--out", "x.wav"}},
                      BadLine{"notesAndMidi", {"--out", "x.wav", "--notes", "60:0:1", "--midi", "a.mid"}},
                      BadLine{"unsupportedRate", {"--out", "x.wav", "--notes", "60:0:1", "--rate", "22050"}},
                      BadLine{"negativeTail", {"--out", "x.wav", "--notes", "60:0:1", "--tail", "-1"}},
                      BadLine{"tinyBlocks", {"--out", "x.wav", "--notes", "60:0:1", "--block", "8"}},
                      BadLine{"slowTempo", {"--out", "x.wav", "--notes", "60:0:1", "--bpm", "5"}},
                      BadLine{"patchTwice",
                              {"--out", "x.wav", "--notes", "60:0:1", "--patch", "1", "--patch-file",
                               "a.plpatch"}},
                      BadLine{"emptyScale", {"--out", "x.wav", "--scl", ""}},
                      BadLine{"mapMissing", {"--out", "x.wav", "--kbm"}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace pl::render
