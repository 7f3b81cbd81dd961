// What the page, category and patch pots, the mixer and macro pots, the
// encoder in every mode, the menu's items and every button do, on the
// surface's own clock.

#include "InputRig.h"

#include "params/Choices.h"
#include "params/Pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

using pl::test::InputRig;
using pl::test::rigCategorySize;
namespace pid = pl::pid;

// Turns pots, the encoder and buttons on an InputRig and checks what follows in the surface's
// view, the processor, the patch library and the engine's flags. Each test builds its own rig,
// calls pot, encoder or button as the hardware would, and moves time on with step or advance.
// Effects on the surface, such as mode, page and overlay, are read straight after the call, while
// a patch load, save, undo or mutation is read after dispatch. The helpers below compare the
// previewed patch with the loaded one and check the overlay.
constexpr int kUser = pl::kUserCategory;

// A patch's place as category and index, used for both the previewed and the loaded patch. The
// defaulted comparison checks both numbers, which is what EXPECT_EQ needs; there is no printer, so
// a failure shows the raw bytes.
struct Where
{
    int category, index;
    bool operator==(const Where&) const = default;
};

Where browsed(const InputRig& rig)
{
    // The place being previewed, not yet loaded. An index of -1 means that no preview is pending.
    return {rig.view().browseCategory, rig.view().browseIndex};
}
Where current(const InputRig& rig)
{
    // The place the processor has loaded. It lags behind browsed until the waiting time has
    // passed, or a click has come, and dispatch has run.
    return {rig.processor->current().category, rig.processor->current().index};
}

void expectOverlay(const InputRig& rig, const juce::String& title, const juce::String& text,
                   int kind = pl::kOverlayText)
{
    // The checks look at one copy and do not stop at the first mismatch, so a failure shows title,
    // text and kind together. The index is left to the caller.
    const auto overlay = rig.view().overlay;
    EXPECT_TRUE(overlay.showing) << title;
    EXPECT_EQ(overlay.title, title);
    EXPECT_EQ(overlay.text, text);
    EXPECT_EQ(overlay.kind, kind);
}

void addUserPatch(InputRig& rig, const juce::String& name)
{
    auto p = pl::Patch::init();
    p.name = name;
    // A negative result counts as a failed save. ASSERT leaves just this helper, so the calling
    // test still runs on after a failure.
    ASSERT_GE(rig.library.saveUser(p, {}), 0);
}

// ---- Pots 0, 13, 14 and the overlay pots ---------------------------------------

TEST(SurfacePots, ThePagePotSpreadsThePagesOverItsTravel)
{
    InputRig rig;
    auto& surface = rig.surface();
    const int count = (int)pl::pages().size();
    for (const int v : {0, 4, 5, 63, 64, 100, 126, 127})
    {
        surface.pot(0, v);
        // Integer division gives each page a nearly equal stretch of the 128 positions. With 24
        // pages, for example, 5 gives 0, 64 gives 12 and 127 gives 23. The values sit at both ends
        // and around the middle, where rounding would show.
        const int expected = std::min(count - 1, v * count / 128);
        EXPECT_EQ(surface.getPage(), expected) << v;
        EXPECT_EQ(surface.getSection(), pl::pages()[(size_t)expected].section);
        // Turning the pot also updates the page remembered for the section, the one a section
        // button returns to.
        EXPECT_EQ(surface.getLastPageOfSection(surface.getSection()), expected);
        EXPECT_EQ(surface.potRecord(0).position.load(), v);
    }
}

TEST(SurfacePots, TheCategoryPotPicksACategoryAndItsFirstPatchLoadsAfter450Ms)
{
    InputRig rig;
    auto& surface = rig.surface();
    // With 17 categories, 127 * 17 / 128 is 16, the user category, and 120 * 17 / 128 is 15.
    surface.pot(13, 127);
    EXPECT_EQ(browsed(rig), (Where{kUser, 0})) << "the top of the travel is the user category";
    surface.pot(13, 120);
    EXPECT_EQ(browsed(rig), (Where{15, 0}));
    EXPECT_TRUE(rig.view().categoryBrowse);
    // The added 1 makes up for the rounding: 4 * 128 / 17 is 30, which still falls in category 3
    // (30 * 17 / 128), while 31 is the first position of category 4.
    surface.pot(13, 4 * 128 / 17 + 1); // category 4
    EXPECT_EQ(browsed(rig), (Where{4, 0}));

    // No time passes between the three turns, so 449 ms is just short of the wait and the next 2
    // ms carry it past 450.
    rig.step(449.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{0, 0})) << "still turning";
    rig.step(2.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{4, 0}));
    EXPECT_EQ(rig.view().browseIndex, -1) << "the preview is used up";

    // Within the same category nothing new is asked for.
    surface.pot(13, 4 * 128 / 17 + 2);
    // Position 32 is still category 4, which is now the loaded one, so no preview is started.
    EXPECT_EQ(rig.view().browseIndex, -1);

    // An empty category (the user one here) loads nothing.
    surface.pot(13, 127);
    // Well past the 450 ms wait, so a load that was pending would have happened by now.
    rig.step(500.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{4, 0}));
}

TEST(SurfacePots, ThePatchPotChoosesWithinTheCategoryAndLoadsAfter220Ms)
{
    InputRig rig;
    auto& surface = rig.surface();
    const int n = rigCategorySize(0);
    // With the four patches this category holds, the values lie on both sides of the borders: 31
    // gives 0, 32 gives 1, 95 gives 2 and 96 gives 3.
    for (const int v : {0, 31, 32, 95, 96, 127})
    {
        surface.pot(14, v);
        EXPECT_EQ(browsed(rig), (Where{0, std::min(n - 1, v * n / 128)})) << v;
        EXPECT_FALSE(rig.view().categoryBrowse);
    }
    // Counted from the last turn, to 127: at 219 ms the old patch stays, at 221 ms the last one of
    // the category is loaded.
    rig.step(219.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{0, 0}));
    rig.step(2.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{0, n - 1}));

    // After the category pot, the patch pot works in the category being previewed.
    surface.pot(13, 15 * 128 / 17 + 1);
    surface.pot(14, 127);
    EXPECT_EQ(browsed(rig), (Where{15, rigCategorySize(15) - 1}));
    // Past the patch pot's 220 ms but far short of the category pot's 450, so the load shows that
    // the shorter wait applies after both were turned.
    rig.step(221.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{15, rigCategorySize(15) - 1}));
}

TEST(SurfacePots, ThePatchPotOnAnEmptyCategoryDoesNothing)
{
    InputRig rig;
    rig.processor->initPatch();
    addUserPatch(rig, "Mine");
    // Makes the user category the current one before its only file goes, because the patch pot
    // works in the loaded patch's category when none is being previewed.
    rig.processor->loadPatch(kUser, 0);
    rig.userFolder.get().getChildFile("Mine.plpatch").deleteFile();
    // The library has to read the folder again to notice the deleted file; the assertion below
    // makes sure that the category really is empty.
    rig.library.rescanUser();
    ASSERT_EQ(rig.library.count(kUser), 0);
    rig.surface().pot(14, 90);
    EXPECT_EQ(rig.view().browseIndex, -1);
    // The position is kept even though nothing can be chosen with it.
    EXPECT_EQ(rig.surface().potRecord(14).position.load(), 90);
}

TEST(SurfacePots, ThePatchPotOfAPatchGoneFromItsListShowsAtTheEnd)
{
    // The third user patch loaded, then every user file deleted and the
    // folder read again: the loaded patch's place is past its list's end.
    InputRig rig;
    for (const char* name : {"One", "Two", "Three"})
        addUserPatch(rig, name);
    rig.processor->loadPatch(kUser, 2);
    ASSERT_EQ(rig.processor->current().index, 2);
    for (const auto& f : rig.userFolder.get().findChildFiles(juce::File::findFiles, false))
        f.deleteFile();
    rig.library.rescanUser();
    ASSERT_EQ(rig.library.count(kUser), 0);
    // The loaded index is 2 but the count is 0, so there is no place in the list to scale by; the
    // view has to settle on the end of the travel.
    EXPECT_EQ(rig.view().pots[14].norm, 1.0f);
}

TEST(SurfacePots, MixerAndMacroPotsSetTheirParametersAndRaiseTheirOverlays)
{
    InputRig rig;
    auto& surface = rig.surface();
    // With jump the parameter takes the pot's position at once. The rig starts in scale takeover,
    // where a single turn need not land on 100 / 127.
    surface.setTakeover(pl::kTakeoverJump);
    for (int p = 15; p <= 29; ++p)
    {
        SCOPED_TRACE(p);
        surface.pot(p, 100);
        // Pots 15 to 19 go through the mixer table at 0 to 4, and pots 20 to 29 map to parameters
        // 180 to 189, so pot 23 is 183.
        const int param = p < 20 ? pl::kMixerParams[(size_t)(p - 15)] : 180 + p - 20;
        EXPECT_EQ(surface.potTarget(p), param);
        EXPECT_NEAR(rig.norm(param), 100.0f / 127.0f, 1.0e-4f);
        expectOverlay(rig, p < 20 ? "MIXER" : "MACRO", "", p < 20 ? pl::kOverlayMixer : pl::kOverlayMacro);
        EXPECT_EQ(rig.view().overlay.index, p < 20 ? p - 15 : p - 20);
        // Cleared so that the overlay seen next can only come from the repeated value.
        rig.surface().clearOverlay();
        surface.pot(p, 100); // unchanged value: the overlay still comes up
        EXPECT_TRUE(rig.view().overlay.showing);
    }
    // Timed from the last call for pot 29, after which no pot is touched.
    rig.advance(1701.0);
    EXPECT_FALSE(rig.view().overlay.showing);
}

TEST(SurfacePots, AnEmptyPagePositionOnlyKeepsThePotsPlace)
{
    InputRig rig;
    rig.surface().selectPage(1); // UNISON A: pot 8 empty
    // The test depends on this position being empty; if the page layout changes, it stops here
    // instead of checking the wrong thing.
    ASSERT_EQ(rig.surface().potTarget(8), -1);
    rig.surface().pot(8, 77);
    EXPECT_EQ(rig.surface().potRecord(8).position.load(), 77);
    rig.surface().pot(30, 5); // no such pot
    rig.surface().pot(-1, 5);
    // Numbers outside the pots leave no trace: the last pot is still 8, not 30 or -1.
    EXPECT_EQ(rig.view().lastPot, 8);
}

// ---- The encoder -----------------------------------------------------------------

TEST(SurfaceEncoder, TurnsThroughAllPatchesSkippingEmptyCategoriesAndWrapping)
{
    InputRig rig;
    auto& surface = rig.surface();
    // Taken from the rig rather than written out, so the wrapping cases follow the size of
    // category 15.
    const int last15 = rigCategorySize(15) - 1;
    struct Turn
    {
        Where from;
        int steps;
        Where to;
    };
    // Steps count patches, not categories. From {1, 0}, nine steps use three to reach {1, 3}, four
    // for category 4, then {5, 0} and {5, 1}, with 2 and 3 costing nothing.
    const Turn turns[] = {
        {{0, 0}, 1, {0, 1}},
        {{0, 1}, 3, {1, 0}},
        {{1, 3}, 1, {4, 0}} /* 2 and 3 empty */,
        {{4, 0}, -1, {1, 3}},
        {{15, last15}, 1, {0, 0}} /* user empty */,
        {{0, 0}, -1, {15, last15}},
        {{0, 0}, -2, {15, last15 - 1}},
        {{1, 0}, 9, {5, 1}},
    };
    for (const auto& turn : turns)
    {
        // Each row starts from a loaded patch. A preview left from the row before would be the
        // starting point instead, which is why BACK follows.
        rig.processor->loadPatch(turn.from.category, turn.from.index);
        surface.button(17, true); // BACK: home, nothing pending
        surface.button(17, true);
        surface.encoder(turn.steps);
        EXPECT_EQ(browsed(rig), turn.to)
            << turn.from.category << "/" << turn.from.index << " by " << turn.steps;
        EXPECT_EQ(surface.getMode(), pl::kModeBrowse);
    }

    // With a user patch, the user category sits between 15 and 0 both ways.
    addUserPatch(rig, "Mine");
    // The same start as the row that wrapped straight to {0, 0}; the new user patch is what makes
    // the result differ.
    rig.processor->loadPatch(15, last15);
    surface.button(17, true);
    surface.encoder(1);
    EXPECT_EQ(browsed(rig), (Where{kUser, 0}));
    surface.encoder(1); // from the pending preview, not the current patch
    EXPECT_EQ(browsed(rig), (Where{0, 0}));
    surface.encoder(-1);
    EXPECT_EQ(browsed(rig), (Where{kUser, 0}));
}

TEST(SurfaceEncoder, BrowsingLoadsAfter380MsOrOnAClickAndTimesOutAfter4000)
{
    InputRig rig;
    auto& surface = rig.surface();
    surface.encoder(2);
    rig.step(379.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{0, 0}));
    rig.step(2.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{0, 2}));
    EXPECT_EQ(surface.getMode(), pl::kModeBrowse);
    // 379 + 2 + 3618 is 3999 ms since the turn, and the next 2 ms pass 4000. The load at 380 ms
    // therefore does not restart the browsing timeout.
    rig.step(3618.0);
    EXPECT_EQ(surface.getMode(), pl::kModeBrowse) << "4000 ms not yet passed since the turn";
    rig.step(2.0);
    EXPECT_EQ(surface.getMode(), pl::kModeHome);

    // A click loads the pending patch at once and goes home.
    surface.encoderClick();
    EXPECT_EQ(surface.getMode(), pl::kModeBrowse) << "a click at home opens browsing";
    // Moves on from {0, 2}, the patch loaded above, so the click has {0, 3} to load without any
    // waiting.
    surface.encoder(1);
    surface.encoderClick();
    EXPECT_EQ(surface.getMode(), pl::kModeHome);
    EXPECT_EQ(rig.view().browseIndex, -1);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{0, 3}));

    // BACK drops the pending patch.
    surface.encoder(1);
    surface.button(17, true);
    // Longer than the 380 ms wait, so a preview that BACK had failed to drop would have loaded.
    rig.step(500.0);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{0, 3}));
    EXPECT_EQ(surface.getMode(), pl::kModeHome);
}

TEST(SurfaceEncoder, InTheMenuSaveAndAboutScreens)
{
    InputRig rig;
    auto& surface = rig.surface();
    surface.button(16, true);
    ASSERT_EQ(surface.getMode(), pl::kModeMenu);
    // The cursor stops at both ends and does not wrap: 2 plus 10 stays at 6, and 5 minus 20 stays
    // at 0. Only the first pair names its type; the others take it from there.
    for (const auto& [steps, cursor] : {std::pair{2, 2}, {10, 6}, {-1, 5}, {-20, 0}})
    {
        surface.encoder(steps);
        EXPECT_EQ(rig.view().menuCursor, cursor);
    }

    // Save screen: a factory patch can only be saved as new.
    surface.button(20, true);
    ASSERT_EQ(surface.getMode(), pl::kModeSave);
    EXPECT_EQ(rig.view().saveOverwrite, 0);
    surface.encoder(1);
    EXPECT_EQ(rig.view().saveOverwrite, 0);
    // A user patch flips once a message, whatever the steps.
    addUserPatch(rig, "Mine");
    rig.processor->loadPatch(kUser, 0);
    // Pressed while the save screen is already open, it sets the choice up again for the patch now
    // loaded: a user patch starts on overwrite.
    surface.button(20, true);
    EXPECT_EQ(rig.view().saveOverwrite, 1);
    surface.encoder(3);
    EXPECT_EQ(rig.view().saveOverwrite, 0);
    surface.encoder(-1);
    EXPECT_EQ(rig.view().saveOverwrite, 1);

    // About: any turn, a click or BACK goes home.
    for (const int leave : {0, 1, 2})
    {
        surface.button(16, true);
        // Back to the top first, then down six to the last item, ABOUT, wherever the cursor stood.
        surface.encoder(-10);
        surface.encoder(6);
        surface.encoderClick();
        ASSERT_EQ(surface.getMode(), pl::kModeAbout);
        if (leave == 0) surface.encoder(-1);
        if (leave == 1) surface.encoderClick();
        if (leave == 2) surface.button(17, true);
        EXPECT_EQ(surface.getMode(), pl::kModeHome);
    }
}

// ---- The menu --------------------------------------------------------------------

void clickMenuItem(InputRig& rig, int item)
{
    auto& surface = rig.surface();
    // Pressing the menu button in an open menu would close it, so it is pressed only from another
    // mode. Items that leave the menu open can then be clicked one after the other.
    if (surface.getMode() != pl::kModeMenu) surface.button(16, true);
    // There are seven items and the cursor stops at the top, so ten steps back reach item 0 from
    // anywhere and the next call can count from there.
    surface.encoder(-10);
    surface.encoder(item);
    surface.encoderClick();
}

TEST(SurfaceMenu, EveryItem)
{
    InputRig rig;
    auto& surface = rig.surface();

    clickMenuItem(rig, 0); // SAVE PATCH
    EXPECT_EQ(surface.getMode(), pl::kModeSave);
    EXPECT_EQ(rig.view().saveOverwrite, 0);
    surface.button(17, true);
    EXPECT_EQ(surface.getMode(), pl::kModeHome);

    // Moved away from its default so that the reset is visible in the value checked at the end of
    // this block.
    rig.setNorm(pid::f1_reso, 0.9f);
    clickMenuItem(rig, 1); // INIT PATCH
    EXPECT_EQ(surface.getMode(), pl::kModeHome);
    expectOverlay(rig, "INIT PATCH", "a plain saw to start from");
    rig.dispatch();
    EXPECT_EQ(rig.processor->current().name, "INIT");
    // The start patch belongs to no list, so it has no index.
    EXPECT_EQ(rig.processor->current().index, -1);
    EXPECT_FLOAT_EQ(rig.value(pid::f1_reso), pl::params()[pid::f1_reso].defaultValue);

    // A copy of its own, not a view of the live tree, so it can be compared after the parameters
    // have changed.
    const auto before = rig.processor->parameters.copyState();
    clickMenuItem(rig, 2); // RANDOMIZE
    EXPECT_EQ(surface.getMode(), pl::kModeMenu) << "the menu stays open";
    rig.dispatch();
    EXPECT_FALSE(before.isEquivalentTo(rig.processor->parameters.copyState())) << "the sound moved";
    EXPECT_EQ(rig.view().overlay.title, "RANDOMIZE");
    EXPECT_EQ(rig.view().overlay.text, "UNDO takes it back");
    // Here BACK closes the menu and leaves the overlay up; a BACK pressed at home would clear it.
    surface.button(17, true);
    expectOverlay(rig, "RANDOMIZE", "UNDO takes it back");

    // Lowered first so that finding it raised proves the click did it. The flag is checked without
    // a dispatch, since the click sets it at once.
    rig.processor->engine.panic = false;
    clickMenuItem(rig, 3); // PANIC
    EXPECT_TRUE(rig.processor->engine.panic.load());
    EXPECT_EQ(surface.getMode(), pl::kModeMenu);
    EXPECT_EQ(rig.view().overlay.title, "PANIC");
    EXPECT_EQ(rig.view().overlay.text, "every voice stopped");

    const bool quality = rig.processor->isHighQuality();
    clickMenuItem(rig, 4); // QUALITY
    rig.dispatch();
    EXPECT_EQ(rig.processor->isHighQuality(), !quality);

    // The loop relies on this start: three clicks go from scale through pickup and jump and end on
    // scale again. Each choice is also written to the settings as its number in text form.
    ASSERT_EQ(surface.getTakeover(), pl::kTakeoverScale);
    for (const int expected : {pl::kTakeoverPickup, pl::kTakeoverJump, pl::kTakeoverScale})
    {
        clickMenuItem(rig, 5); // TAKEOVER
        EXPECT_EQ(surface.getTakeover(), expected);
        EXPECT_EQ(pl::Settings::get().getString("takeover", {}), juce::String(expected));
    }

    clickMenuItem(rig, 6); // ABOUT
    EXPECT_EQ(surface.getMode(), pl::kModeAbout);
}

// ---- Buttons ---------------------------------------------------------------------

TEST(SurfaceButtons, SectionButtonsGoToTheRememberedPageAndStepWithin)
{
    InputRig rig;
    auto& surface = rig.surface();
    // Section buttons start at 2, so section 5 is button 7 and section 8 is button 10.
    const int mod = 5, modButton = 2 + mod;
    const int firstMod = pl::firstPageOfSection(mod), modPages = pl::pagesInSection(mod);
    surface.button(modButton, true);
    EXPECT_EQ(surface.getPage(), firstMod);
    // The first press showed the first page. The press with k equal to modPages gives a remainder
    // of 0, so the loop ends on the first page again.
    for (int k = 1; k <= modPages; ++k)
    {
        surface.button(modButton, true);
        EXPECT_EQ(surface.getPage(), firstMod + k % modPages) << "pressed again: the next page, wrapping";
    }
    // Two more presses leave the section on its third page, which is the one it has to remember
    // while FX is shown.
    surface.button(modButton, true);
    surface.button(modButton, true);
    surface.button(2 + 8, true); // FX
    EXPECT_EQ(surface.getSection(), 8);
    surface.button(modButton, true);
    EXPECT_EQ(surface.getPage(), firstMod + 2) << "back to the page last shown in MOD";
    surface.button(13, true); // PAGE
    // One page beyond the remembered one, so the section needs at least four pages for this to
    // hold without wrapping.
    EXPECT_EQ(surface.getPage(), firstMod + 3);
    surface.button(modButton, false); // releases do nothing
    EXPECT_EQ(surface.getPage(), firstMod + 3);

    // A section of one page stays on it.
    surface.button(2 + 2, true);
    const int steam = surface.getPage();
    // With a single page, stepping wraps to the same one, so both presses must end where they
    // began.
    surface.button(13, true);
    EXPECT_EQ(pl::pages()[(size_t)surface.getPage()].section, 2);
    surface.button(13, true);
    EXPECT_EQ(surface.getPage(), steam);
}

TEST(SurfaceButtons, HoldOnOffVoiceGlideBankArp)
{
    InputRig rig;
    auto& surface = rig.surface();

    ASSERT_FALSE(rig.processor->engine.hold.load());
    surface.button(11, true);
    EXPECT_TRUE(rig.processor->engine.hold.load());
    expectOverlay(rig, "HOLD", "notes stay on: play a new chord to replace them");
    surface.button(11, true);
    EXPECT_FALSE(rig.processor->engine.hold.load());
    expectOverlay(rig, "HOLD", "off");

    // ON / OFF: the page's switch, or nothing where there is none.
    surface.selectPage(7);
    // The switch's state is read, not assumed, so the test holds whichever way the patch has it; a
    // second press must bring it back.
    const float on = rig.value(pid::f1_on);
    surface.button(12, true);
    EXPECT_FLOAT_EQ(rig.value(pid::f1_on), on < 0.5f ? 1.0f : 0.0f);
    expectOverlay(rig, "FILTER 1", on < 0.5f ? "ON" : "OFF");
    surface.button(12, true);
    EXPECT_FLOAT_EQ(rig.value(pid::f1_on), on);
    surface.selectPage(5); // SUB + MIX: no switch
    // The overlay from the FILTER 1 presses would still be showing and hide the fact that this
    // press raises none.
    surface.clearOverlay();
    const auto state = rig.processor->parameters.copyState();
    surface.button(12, true);
    EXPECT_TRUE(state.isEquivalentTo(rig.processor->parameters.copyState()));
    EXPECT_FALSE(rig.view().overlay.showing);

    // VOICE cycles the three modes.
    rig.processor->setValue(pid::v_mode, 0.0f);
    // Starts from mode 0 set above, so the third press has to wrap from 2 back to 0.
    for (const int expected : {1, 2, 0})
    {
        surface.button(14, true);
        EXPECT_EQ((int)rig.value(pid::v_mode), expected);
        expectOverlay(rig, "VOICE", pl::choice::kVoiceModes[(size_t)expected]);
    }

    // GLIDE: ALWAYS, or LEGATO in the legato voice mode; then OFF.
    rig.processor->setValue(pid::v_glide, 0.25f);
    // Formatted from the value read back, not from 0.25, so any rounding by the parameter is in
    // the expected text too.
    const auto glideText = pl::formatValue(pl::params()[pid::v_glide], rig.value(pid::v_glide), false);
    for (const int voiceMode : {0, 1, 2})
    {
        rig.processor->setValue(pid::v_mode, (float)voiceMode);
        // Glide is switched off before each round, so the first press turns it on and the second
        // one off. The mode it comes on with depends on the voice mode: 2 for voice mode 2,
        // otherwise 1.
        rig.processor->setValue(pid::v_gmode, 0.0f);
        surface.button(15, true);
        const int expected = voiceMode == 2 ? 2 : 1;
        EXPECT_EQ((int)rig.value(pid::v_gmode), expected) << voiceMode;
        expectOverlay(rig, "GLIDE",
                      juce::String(pl::choice::kGlideModes[(size_t)expected]) + "  " + glideText);
        surface.button(15, true);
        EXPECT_EQ((int)rig.value(pid::v_gmode), 0);
        expectOverlay(rig, "GLIDE", "OFF");
    }

    // FLT / ENV steps the four-pot bank and with it pots 9-12.
    for (const int expected : {1, 2, 3, 0})
    {
        surface.button(18, true);
        EXPECT_EQ(surface.getBank(), expected);
        // Pot 9 is the first of the four, so it must point at the first entry of the new bank's
        // row.
        EXPECT_EQ(surface.potTarget(9), pl::kFeParams[(size_t)expected][0]);
    }

    // ARP: the mode and rate when it comes on.
    rig.processor->setValue(pid::arp_on, 0.0f);
    // Set to known entries so that the overlay text can be put together from the same choice
    // tables.
    rig.processor->setValue(pid::arp_mode, 2.0f);
    rig.processor->setValue(pid::arp_rate, 4.0f);
    surface.button(19, true);
    EXPECT_FLOAT_EQ(rig.value(pid::arp_on), 1.0f);
    expectOverlay(rig, "ARP", juce::String(pl::choice::kArpModes[2]) + "  " + pl::choice::kArpRates[4]);
    surface.button(19, true);
    EXPECT_FLOAT_EQ(rig.value(pid::arp_on), 0.0f);
    expectOverlay(rig, "ARP", "OFF");
}

TEST(SurfaceButtons, MenuBackAndTheOverlay)
{
    InputRig rig;
    auto& surface = rig.surface();
    surface.button(16, true);
    EXPECT_EQ(surface.getMode(), pl::kModeMenu);
    // Moves the cursor off the top, so that finding it at 0 after reopening means it was reset.
    surface.encoder(3);
    surface.button(16, true);
    EXPECT_EQ(surface.getMode(), pl::kModeHome);
    surface.button(16, true);
    EXPECT_EQ(rig.view().menuCursor, 0) << "the menu opens at its top";
    surface.button(17, true);
    EXPECT_EQ(surface.getMode(), pl::kModeHome);

    surface.button(11, true);
    ASSERT_TRUE(rig.view().overlay.showing);
    surface.button(17, true);
    EXPECT_FALSE(rig.view().overlay.showing) << "BACK at home clears the overlay";
}

TEST(SurfaceButtons, EruptWithTheGeyserOnAndOff)
{
    InputRig rig;
    auto& surface = rig.surface();
    // Set explicitly, so neither half depends on the loaded patch. With the geyser off, the press
    // must leave the request unraised and say where to switch it on.
    rig.processor->setValue(pid::gy_on, 0.0f);
    surface.button(21, true);
    EXPECT_FALSE(rig.processor->engine.eruptionRequest.load());
    expectOverlay(rig, "GEYSER IS OFF", "MOTION > GEYSER > ON/OFF");
    rig.processor->setValue(pid::gy_on, 1.0f);
    surface.button(21, true);
    EXPECT_TRUE(rig.processor->engine.eruptionRequest.load());
    expectOverlay(rig, "ERUPTION", "", pl::kOverlayEruption);
}

// Mean distance the continuous, randomizable parameters moved, normalised.
float meanMove(const std::array<float, pl::kNumParams>& before, const InputRig& rig)
{
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < pl::kNumParams; ++i)
    {
        const auto& info = pl::params()[(size_t)i];
        // Stepped parameters would distort the mean, since one step can be a large part of their
        // range, and parameters that are not randomizable would only dilute it.
        if (!info.randomizable || info.kind != pl::Kind::Continuous) continue;
        // Both values are put on the 0 to 1 scale first, so that wide ranges do not outweigh
        // narrow ones.
        sum += std::abs(pl::toNormalised(info, before[(size_t)i]) - rig.norm(i));
        ++count;
    }
    // Avoids a division by zero if no parameter passes the filter.
    return sum / (float)std::max(count, 1);
}

std::array<float, pl::kNumParams> values(const InputRig& rig)
{
    std::array<float, pl::kNumParams> out{};
    // Plain values, indexed by parameter id; meanMove normalises them with the same index.
    for (int i = 0; i < pl::kNumParams; ++i)
        out[(size_t)i] = rig.value(i);
    return out;
}

TEST(SurfaceButtons, MutateByHoldTimeOnTheSurfaceClock)
{
    struct Hold
    {
        double ms;
        const char* text;
        bool big;
    };
    // One millisecond apart, to pin the border: exactly 600 ms already counts as a long hold.
    for (const auto hold : {Hold{599.0, "a small step", false}, Hold{600.0, "a big step", true}})
    {
        SCOPED_TRACE(hold.ms);
        // A new rig for each hold time, so both mutations start from the same patch.
        InputRig rig;
        rig.processor->setValue(pid::f1_reso, 0.5f);
        const auto before = values(rig);
        rig.surface().button(22, true);
        // The step is chosen at the release, from the time the button was down on the surface's
        // clock.
        rig.advance(hold.ms);
        rig.surface().button(22, false);
        expectOverlay(rig, "MUTATE", hold.text);
        rig.dispatch();
        // mutate(0.12) moves a continuous value about 0.03 on average, mutate(0.35) about 0.08.
        const float moved = meanMove(before, rig);
        // 0.05 lies between the two expected averages, about 0.03 and 0.08, with room for the
        // random spread on both sides.
        if (hold.big)
            EXPECT_GT(moved, 0.05f);
        else
            EXPECT_LT(moved, 0.05f);
        EXPECT_GT(moved, 0.0f);

        // A release with no press noted does nothing.
        rig.surface().clearOverlay();
        // The first release used up the press, so this one has no hold time to act on and must not
        // raise the overlay again.
        rig.surface().button(22, false);
        EXPECT_FALSE(rig.view().overlay.showing);
    }
}

TEST(SurfaceButtons, UndoByHoldTimeOnTheSurfaceClock)
{
    InputRig rig;
    auto& surface = rig.surface();
    auto& undo = rig.processor->undoManager;
    // Closes off whatever came before, so that one undo takes back the resonance change alone.
    undo.beginNewTransaction();
    const float before = rig.value(pid::f1_reso); // the first patch's
    rig.processor->setValue(pid::f1_reso, 0.8f);
    rig.processor->parameters.copyState(); // the tree takes the value (and the undo step) now
    // Ends the step holding the new value, so that later changes cannot join it.
    undo.beginNewTransaction();
    ASSERT_NE(rig.value(pid::f1_reso), before);

    surface.button(24, true);
    rig.advance(599.0);
    surface.button(24, false);
    expectOverlay(rig, "UNDO", "");
    rig.dispatch();
    EXPECT_NEAR(rig.value(pid::f1_reso), before, 1.0e-5f);
    // Brings the tree in line with the undone value, as above, before the redo is asked for.
    rig.processor->parameters.copyState();

    surface.button(24, true);
    // The same border as for mutate: 599 ms undoes, 600 ms redoes.
    rig.advance(600.0);
    surface.button(24, false);
    expectOverlay(rig, "REDO", "");
    rig.dispatch();
    EXPECT_FLOAT_EQ(rig.value(pid::f1_reso), 0.8f);
}

TEST(SurfaceButtons, CompareTogglesTheStoredPatch)
{
    InputRig rig;
    auto& surface = rig.surface();
    rig.processor->setValue(pid::f1_reso, 0.9f);
    surface.button(23, true);
    expectOverlay(rig, "COMPARE", "the patch as stored");
    rig.dispatch();
    EXPECT_TRUE(rig.processor->isComparing());
    // The stored patch's own resonance, heard in place of the edited 0.9.
    EXPECT_NEAR(rig.value(pid::f1_reso), 0.05f, 1.0e-5f);
    surface.button(23, true);
    expectOverlay(rig, "COMPARE", "your edit");
    rig.dispatch();
    EXPECT_FALSE(rig.processor->isComparing());
    // The edit has to come back from the comparison as it was, not as a reload of the stored
    // patch.
    EXPECT_NEAR(rig.value(pid::f1_reso), 0.9f, 1.0e-5f);
}

TEST(SurfaceButtons, SaveAFactoryPatchThenOverwriteTheUserPatch)
{
    InputRig rig;
    auto& surface = rig.surface();
    // Read before saving, because the name is needed after the processor has moved to the saved
    // user patch.
    const auto name = rig.processor->current().name;
    rig.processor->setValue(pid::f1_reso, 0.7f);
    surface.button(20, true);
    ASSERT_EQ(surface.getMode(), pl::kModeSave);
    // Confirms the choice the screen opened with, which for a factory patch is to save as new.
    surface.encoderClick();
    EXPECT_EQ(surface.getMode(), pl::kModeHome);
    rig.dispatch();
    EXPECT_EQ(current(rig), (Where{kUser, 0}));
    EXPECT_EQ(rig.library.count(kUser), 1);
    expectOverlay(rig, "SAVED", name);

    // Overwrite: the same file, no second patch.
    rig.processor->setValue(pid::f1_reso, 0.3f);
    surface.button(20, true);
    EXPECT_EQ(rig.view().saveOverwrite, 1);
    surface.encoderClick();
    rig.dispatch();
    EXPECT_EQ(rig.library.count(kUser), 1);
    // Read from the library rather than from the processor, which would show 0.3 even if nothing
    // had been stored.
    EXPECT_NEAR(rig.library.copy(kUser, 0).values[pid::f1_reso], 0.3f, 1.0e-5f);

    // Turned to SAVE AS NEW: a second patch with a name of its own.
    surface.button(20, true);
    // One turn flips the choice from overwrite to new. The name is taken by then, so the second
    // patch gets a 2 after it.
    surface.encoder(1);
    surface.encoderClick();
    rig.dispatch();
    EXPECT_EQ(rig.library.count(kUser), 2);
    expectOverlay(rig, "SAVED", name + " 2");
}

TEST(SurfaceButtons, ASaveTheDiskRefusesShowsNotSavedAndLeavesThePatchUnsaved)
{
    InputRig rig;
    // A user folder that cannot be made: its parent is a file (this holds
    // even for root, which writes into read-only folders).
    const auto blocker = rig.userFolder.get().getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("not a folder"));
    rig.library.setUserFolder(blocker.getChildFile("User Patches"));
    rig.processor->setValue(pid::f1_reso, 0.7f);
    // Called by hand, since no timer need run in the test; the modified flag is checked after it.
    rig.processor->timerCallback();
    ASSERT_TRUE(rig.processor->isModified());

    rig.surface().button(20, true);
    rig.surface().encoderClick();
    rig.dispatch();
    expectOverlay(rig, "NOT SAVED", "the disk refused");
    // A failed save must not move the processor to a user patch that does not exist; the factory
    // patch stays loaded.
    EXPECT_EQ(current(rig), (Where{0, 0}));
    EXPECT_EQ(rig.library.count(kUser), 0);
    // Run once more before looking at the flag, so that a state wrongly taken as saved would show
    // up as unmodified.
    rig.processor->timerCallback();
    EXPECT_TRUE(rig.processor->isModified());
}

} // namespace
