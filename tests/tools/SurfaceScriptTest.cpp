// pumicelight-surface's control scripts: what they accept, what they refuse
// with a one-line error, and that worked on a surface they lead where the
// same controls would.

#include "surfacetool/SurfaceRender.h"

#include "device/DevicePorts.h"
#include "processor/PluginProcessor.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

using pl::surfacetool::Control;
using K = Control::Kind;

// Checks control scripts in two layers: as text turned into a list of controls, and as controls
// run against a processor's surface. The parsing tests hand parseScript or parseCommandLine their
// input and compare the list, the result and the error text. The last test passes parsed lists to
// runScript with a clock it shares with the processor, then reads the mode, the overlay and the
// current patch. Its three scripts run on one surface, so each starts from the state the one
// before left.
TEST(SurfaceScript, ReadsEveryControl)
{
    std::vector<Control> controls;
    juce::String error;
    ASSERT_TRUE(
        pl::surfacetool::parseScript("pot 3 64\n  button 11 # hold\n\nrelease 22 after 700; release 24\n"
                                     "encoder +2;encoder -3\nclick\nwait 500",
                                     controls, error))
        << error;
    // A semicolon splits like a newline, and blank lines and text after # yield nothing, so the
    // string comes to eight controls. A release without "after" expects 0, and the encoder steps
    // keep their signs.
    const std::vector<std::tuple<K, int, int>> expected{
        {K::pot, 3, 64},    {K::button, 11, 0},  {K::release, 22, 700}, {K::release, 24, 0},
        {K::encoder, 2, 0}, {K::encoder, -3, 0}, {K::click, 0, 0},      {K::wait, 500, 0}};
    // Stops here on a mismatch, since the loop below indexes controls by the expected count.
    ASSERT_EQ(controls.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ(controls[k].kind, std::get<0>(expected[k])) << k;
        EXPECT_EQ(controls[k].a, std::get<1>(expected[k])) << k;
        EXPECT_EQ(controls[k].b, std::get<2>(expected[k])) << k;
    }
}

TEST(SurfaceScript, RefusesWhatItCannotReadAndKeepsWhatItHad)
{
    for (const char* bad : {"pot 30 5", "pot 3 128", "pot 3", "button 1", "button 25", "release 22 later 5",
                            "encoder 0", "encoder two", "click 3", "wait -1", "wave 3", "pot 3 6 7"})
    {
        // One control is there beforehand and a valid click precedes the bad text. A size of 1
        // afterwards rules out a cleared list as well as a click appended before the error was
        // met.
        std::vector<Control> controls{Control{}};
        juce::String error;
        EXPECT_FALSE(pl::surfacetool::parseScript(juce::String("click; ") + bad, controls, error)) << bad;
        EXPECT_TRUE(error.contains(juce::String(bad).trim())) << error;
        EXPECT_FALSE(error.containsChar('\n'));
        EXPECT_EQ(controls.size(), 1u) << "nothing appended";
    }
}

TEST(SurfaceScript, CommandLineTakesScriptsAndInlineControls)
{
    pl::test::TempFolder folder;
    ASSERT_TRUE(folder.get().getChildFile("a.txt").replaceWithText("button 16\nencoder +6\n"));
    pl::surfacetool::Request request;
    juce::String error;
    ASSERT_TRUE(pl::surfacetool::parseCommandLine({"--script", "a.txt", "--do", "click"}, folder.get(),
                                                  request, error))
        << error;
    // Two controls from a.txt, found relative to the folder, plus the inline click; its index 2
    // shows that options apply in the order given.
    ASSERT_EQ(request.controls.size(), 3u);
    EXPECT_EQ(request.controls[2].kind, K::click);
    EXPECT_FALSE(
        pl::surfacetool::parseCommandLine({"--script", "missing.txt"}, folder.get(), request, error));
    EXPECT_TRUE(error.contains("missing.txt"));
    EXPECT_FALSE(pl::surfacetool::parseCommandLine({"--do", "pot 99 1"}, folder.get(), request, error));
}

TEST(SurfaceScript, ControlsActOnTheSurfaceInOrderOnItsClock)
{
    juce::ScopedJuceInitialiser_GUI juceLifetime;
    pl::test::TempFolder ownerFolder;
    // Shared by the processor's time callback and runScript, so a wait that moves this value moves
    // the time the surface sees.
    auto clock = std::make_shared<std::atomic<double>>(1000.0);
    auto link = std::make_shared<pl::ControllerLink>(pl::ControllerLink::Environment{
        std::make_shared<pl::DevicePorts>(), [] { return 1.7e12; }, ownerFolder.get(), false});
    pl::PumicelightProcessor processor(pl::PatchLibrary::get(),
                                       {link, [clock] { return clock->load(); }, false});
    auto& surface = processor.getSurface();

    std::vector<Control> controls;
    juce::String error;
    ASSERT_TRUE(pl::surfacetool::parseScript("button 16; encoder +6; click", controls, error));
    pl::surfacetool::runScript(controls, surface, *clock);
    EXPECT_EQ(surface.getMode(), pl::kModeAbout);

    // A held UNDO redoes; the wait is on the surface's clock.
    controls.clear();
    ASSERT_TRUE(pl::surfacetool::parseScript("button 17; button 24; release 24 after 700", controls, error));
    const double before = clock->load();
    pl::surfacetool::runScript(controls, surface, *clock);
    // A lower bound only, which leaves room for time spent on the other controls.
    EXPECT_GE(clock->load() - before, 700.0);
    const auto view = surface.makeView(clock->load());
    EXPECT_EQ(view.overlay.title, "REDO");

    // The patch pot's preview loads once its 220 ms have passed.
    controls.clear();
    // 127 is the top of the pot's range, so the last patch of category 0 is expected; 300 ms
    // clears the delay by 80.
    ASSERT_TRUE(pl::surfacetool::parseScript("pot 14 127; wait 300", controls, error));
    pl::surfacetool::runScript(controls, surface, *clock);
    EXPECT_EQ(processor.current().category, 0);
    EXPECT_EQ(processor.current().index, pl::PatchLibrary::get().count(0) - 1);
}

} // namespace
