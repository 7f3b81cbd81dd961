// pumicelight-surface's work: its command line, the PBM it writes, and a run
// that leaves every file behind.

#include "support/TempFolder.h"
#include "surfacetool/SurfaceRender.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

using namespace pl::surfacetool;

// Exercises a command-line tool from inside the test process: arguments are parsed into a Request,
// a run turns that Request into image files, and a separate step packs a display's frame into a
// PBM bitmap. Refusals come back as false with a message in `error`, which the tests match by its
// wording. The run test needs an output folder that already exists, so it first tries without one
// and then creates it.
TEST(SurfaceTool, BadCommandLinesSayWhatIsWrongInOneLine)
{
    const juce::File here("/tmp");
    const std::vector<std::pair<juce::StringArray, juce::String>> cases{
        {{"--page", "28"}, "--page takes a whole number from 0 to 27"},
        {{"--page", "x"}, "--page takes a whole number"},
        {{"--bank", "4"}, "--bank takes a whole number from 0 to 3"},
        {{"--bank"}, "--bank needs a value"},
        {{"--out="}, "--out needs a folder"},
        {{"--loud"}, "unknown option \"--loud\""},
    };
    // Messages are matched by their beginning, so a case may give only the part it cares about, as
    // the one for "--page x" does.
    for (const auto& [args, message] : cases)
    {
        Request request;
        juce::String error;
        EXPECT_FALSE(parseCommandLine(args, here, request, error)) << args.joinIntoString(" ");
        EXPECT_TRUE(error.startsWith(message)) << error;
        EXPECT_FALSE(error.containsChar('\n'));
    }

    Request request;
    juce::String error;
    // Mixes the two ways of giving a value, "--patch=12" and "--page" followed by "27", and
    // repeats --set, whose values must be kept in order.
    ASSERT_TRUE(parseCommandLine({"--patch=12", "--set", "a_on=0", "--set", "f1_reso=0.5", "--page", "27",
                                  "--bank=3", "--notes", "--out", "sheet"},
                                 here, request, error))
        << error;
    EXPECT_EQ(request.patch, "12");
    EXPECT_EQ(request.settings, juce::StringArray({"a_on=0", "f1_reso=0.5"}));
    EXPECT_EQ(request.page, 27);
    EXPECT_EQ(request.bank, 3);
    EXPECT_TRUE(request.notes);
    // A relative folder is taken from the `here` passed in, so "sheet" becomes /tmp/sheet.
    EXPECT_EQ(request.outputFolder, here.getChildFile("sheet"));
}

TEST(SurfaceTool, PbmRowsReadLeftToRightWithTheLitPixelsAsOnes)
{
    // Display frames are pages of eight rows, one byte a column, bit 0 on top.
    std::array<std::uint8_t, 512> frame{};
    // For (9, 10) this is page 1, so byte 1 * 128 + 9 = 137, and bit 10 % 8 = 2.
    const auto light = [&](int x, int y)
    { frame[(size_t)((y / 8) * 128 + x)] |= (std::uint8_t)(1 << (y % 8)); };
    light(0, 0);
    light(9, 10);
    light(127, 31);
    const auto pbm = toPbm(frame.data(), 32);
    const juce::String header = "P4\n128 32\n";
    // A row of 128 pixels packs into 16 bytes, so the 10-character header is followed by 16 * 32 =
    // 512 bytes.
    ASSERT_EQ(pbm.getSize(), (size_t)header.length() + 16 * 32);
    EXPECT_EQ(juce::String::fromUTF8((const char*)pbm.getData(), header.length()), header);
    const auto* bits = static_cast<const std::uint8_t*>(pbm.getData()) + header.length();
    int lit = 0;
    for (int i = 0; i < 16 * 32; ++i)
        for (int b = 0; b < 8; ++b)
            lit += (bits[i] >> b) & 1;
    // Counting the set bits of the whole image catches stray pixels that the three spot checks
    // below would miss.
    EXPECT_EQ(lit, 3);
    EXPECT_EQ(bits[0], 0x80);            // (0, 0): the first byte's top bit
    EXPECT_EQ(bits[10 * 16 + 1], 0x40);  // (9, 10): row 10, byte 1, second bit
    EXPECT_EQ(bits[31 * 16 + 15], 0x01); // (127, 31): the last bit
}

TEST(SurfaceTool, ARunWritesSixteenDisplaysAndTheSheet)
{
    // Declared first so that it is destroyed last, keeping JUCE's GUI side up while images are
    // drawn and loaded.
    juce::ScopedJuceInitialiser_GUI juce;
    pl::test::TempFolder folder;
    Request request;
    request.patch = "3";
    request.settings = {"f1_cutoff=1500"};
    request.page = 21;
    request.outputFolder = folder.get().getChildFile("out");
    juce::String error;
    // No tool makes folders: a missing one is refused, an existing one filled.
    EXPECT_FALSE(run(request, error));
    EXPECT_TRUE(error.contains("does not exist")) << error;
    EXPECT_FALSE(request.outputFolder.exists());
    ASSERT_TRUE(request.outputFolder.createDirectory());
    ASSERT_TRUE(run(request, error)) << error;
    for (int d = 0; d < 16; ++d)
    {
        const auto file =
            request.outputFolder.getChildFile("display-" + juce::String(d).paddedLeft('0', 2) + ".pbm");
        // The last display is twice as tall, so its file takes 10 + 16 * 64 = 1034 bytes where the
        // others take 522.
        const int height = d == 15 ? 64 : 32;
        EXPECT_EQ(file.getSize(),
                  (juce::int64)juce::String("P4\n128 " + juce::String(height) + "\n").length() + 16 * height)
            << file.getFileName();
    }
    const auto sheet = juce::ImageFileFormat::loadFrom(request.outputFolder.getChildFile("surface.png"));
    EXPECT_TRUE(sheet.isValid());
    EXPECT_GT(sheet.getWidth(), 128 * 4);

    // A patch that does not exist: nothing written, one line.
    Request bad = request;
    bad.patch = "no such patch";
    // This folder is missing as well, yet the error expected is the patch's, so the patch must be
    // checked before the folder.
    bad.outputFolder = folder.get().getChildFile("bad");
    EXPECT_FALSE(run(bad, error));
    EXPECT_TRUE(error.startsWith("unknown patch \"no such patch\"")) << error;
    EXPECT_FALSE(bad.outputFolder.exists());
}

} // namespace
