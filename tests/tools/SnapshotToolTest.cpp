// pumicelight-snapshot's command line: the page and the part of the window
// it is asked for, and what it says when either is not one it has.

#include "editor/EditorSettings.h"
#include "snapshot/Snapshot.h"

#include <gtest/gtest.h>

namespace
{

using namespace pl::snapshot;

TEST(SnapshotTool, BadPagesAndPartsAreRefusedInOneLine)
{
    const juce::File here("/tmp");
    const std::vector<std::pair<juce::StringArray, juce::String>> cases{
        {{"--page", "28"}, "--page takes a page number from 0 to 27"},
        {{"--page", "-1"}, "--page takes a page number from 0 to 27"},
        {{"--page", "3.5"}, "--page takes a page number"},
        {{"--part", "footer"}, "--part takes one of header, spring, panel, replica, keys"},
        {{"--part"}, "--part needs a value"},
    };
    for (const auto& [args, message] : cases)
    {
        Request request;
        juce::String error;
        EXPECT_FALSE(parseCommandLine(args, here, request, error)) << args.joinIntoString(" ");
        EXPECT_TRUE(error.startsWith(message)) << error;
        EXPECT_FALSE(error.containsChar('\n'));
    }
}

TEST(SnapshotTool, TakesAPageAndAPart)
{
    Request request;
    juce::String error;
    ASSERT_TRUE(parseCommandLine({"--page", "27", "--part=replica"}, juce::File("/tmp"), request, error))
        << error;
    EXPECT_EQ(request.page, 27);
    EXPECT_EQ(request.part, "replica");

    ASSERT_TRUE(parseCommandLine({}, juce::File("/tmp"), request, error));
    EXPECT_EQ(request.page, -1);
    EXPECT_TRUE(request.part.isEmpty());
}

TEST(SnapshotTool, EveryPartLiesInsideTheWindowAndTheyTileItsTop)
{
    const juce::Rectangle<int> window{0, 0, pl::kEditorWidth,
                                      pl::kEditorHeightWithKeys}; // the keyboard shown
    for (const auto& part : partNames())
    {
        const auto bounds = partBounds(part);
        EXPECT_FALSE(bounds.isEmpty()) << part;
        EXPECT_TRUE(window.contains(bounds)) << part;
    }
    EXPECT_TRUE(partBounds("footer").isEmpty());
    // The header, the spring and the panel side by side, the replica below.
    EXPECT_EQ(partBounds("header").getBottom(), partBounds("spring").getY());
    EXPECT_EQ(partBounds("spring").getRight(), partBounds("panel").getX());
    EXPECT_EQ(partBounds("spring").getBottom(), partBounds("replica").getY());
    // The replica runs to the foot of the design, the keyboard's row below it.
    EXPECT_EQ(partBounds("replica").getBottom(), pl::kEditorHeight);
    EXPECT_GE(partBounds("keys").getY(), pl::kEditorHeight);
}

} // namespace
