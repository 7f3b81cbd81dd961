// The committed font tables are what the generator makes of the font files
// installed here.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pl::test
{
namespace
{

TEST(OledFontGen, RegeneratedTablesMatchTheCommittedSource)
{
    const char* const fonts[] = {"misc/4x6.pcf.gz",   "misc/5x7.pcf.gz",       "misc/6x10.pcf.gz",
                                 "misc/7x14B.pcf.gz", "100dpi/helvB08.pcf.gz", "100dpi/helvB12.pcf.gz"};
    // One absent font skips the whole test before the generator is started.
    for (const char* font : fonts)
        if (!std::filesystem::exists(std::filesystem::path("/usr/share/fonts/X11") / font))
            GTEST_SKIP()
                << "/usr/share/fonts/X11/" << font
                << " is missing: install xfonts-base and xfonts-100dpi (scripts/setup does) to compare "
                   "the generated font tables";

    // The temporary file is deleted when this object goes out of scope, so it has to outlive the
    // loading below.
    const juce::TemporaryFile output(".cpp");
    juce::ChildProcess generator;
    ASSERT_TRUE(generator.start(juce::StringArray{PL_FONTGEN, output.getFile().getFullPathName()}));
    // Collects the output until the generator closes it, before the exit code is asked for. The
    // text then explains a non-zero code.
    const juce::String messages = generator.readAllProcessOutput();
    ASSERT_EQ(generator.getExitCode(), 0u) << messages;

    const juce::File committed = sourceDir().getChildFile("source/surface/OledFonts.cpp");
    juce::MemoryBlock generated, stored;
    ASSERT_TRUE(output.getFile().loadFileAsData(generated));
    ASSERT_TRUE(committed.loadFileAsData(stored));
    // The comparison is byte for byte, so even a change of white space or a hand edit in the
    // committed file fails.
    EXPECT_TRUE(generated == stored) << "source/surface/OledFonts.cpp differs from the generator's output; "
                                        "regenerate it with pumicelight-fontgen";
}

// Asked for help, it prints its usage and writes nothing (it used to write
// its tables into a file named "--help"); any other option is refused.
TEST(OledFontGen, HelpIsNotAFileName)
{
    const juce::TemporaryFile scratch;
    ASSERT_TRUE(scratch.getFile().createDirectory());
    for (const auto& [option, status] : {std::pair{"--help", 0}, std::pair{"-h", 0}, std::pair{"--out", 2}})
    {
        SCOPED_TRACE(option);
        juce::ChildProcess generator;
        ASSERT_TRUE(
            generator.start(juce::StringArray{"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" \"$2\"",
                                              scratch.getFile().getFullPathName(), PL_FONTGEN, option}));
        const juce::String messages = generator.readAllProcessOutput();
        ASSERT_TRUE(generator.waitForProcessToFinish(10000)); // its status is known once it is reaped
        EXPECT_EQ((int)generator.getExitCode(), status) << messages;
        EXPECT_TRUE(messages.startsWith("usage: pumicelight-fontgen")) << messages;
        EXPECT_EQ(scratch.getFile().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    }
    scratch.getFile().deleteRecursively();
}

} // namespace
} // namespace pl::test
