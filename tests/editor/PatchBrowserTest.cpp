// The patch browser driven as a user drives it: mouse events and key presses
// through its window, on a real processor and library with real patch files
// in a scratch user folder; after each action the processor's current patch
// is checked. Positions come from the documented layout, not the drawing
// code.

#include "BrowserRig.h"

#include "editor/Theme.h"
#include "patches/PatchFile.h"

namespace
{

using pl::PatchBrowser;
using pl::test::BrowserRig;
using pl::test::kPerCategory;
using pl::test::pump;
constexpr int kUser = pl::kUserCategory;

// Category and index in one pair, so a single comparison checks both. An index of -1 stands for a
// sound that is no card in any list, such as the init sound or a patch whose file was deleted.
std::pair<int, int> where(const pl::PumicelightProcessor& p)
{
    const auto c = p.current();
    return {c.category, c.index};
}

// GoogleTest builds a new fixture for each test, so no patch, file or selection carries over from
// one test to the next. `browser` refers into `rig` and so has to be declared after it, since
// members are initialised in order of declaration.
class Browser : public ::testing::Test
{
protected:
    BrowserRig rig;
    PatchBrowser& browser = rig.browser;
};

TEST_F(Browser, OpensOnTheCurrentCategoryWithItsCardSelected)
{
    // Loaded before the window opens, so the category and card checked below can only come from
    // the processor's current patch.
    rig.processor.loadPatch(5, 2);
    rig.open();
    EXPECT_TRUE(browser.isVisible());
    EXPECT_EQ(browser.getBrowseCategory(), 5);
    EXPECT_EQ(rig.names(), (std::vector<juce::String>{"Bass 0", "Bass 1", "Bass 2", "Bass 3"}));
    EXPECT_EQ(browser.getSelected(), 2);
    EXPECT_EQ(browser.getNameField().getText(), "Bass 2");
    // With `false`, focus in a child does not count: the browser itself must hold it, not one of
    // its text fields.
    EXPECT_TRUE(browser.hasKeyboardFocus(false));
}

TEST_F(Browser, OpeningReadsTheUserFolderAgain)
{
    // Known is the only user patch at this point and therefore has index 0.
    rig.addUser("Known");
    rig.processor.loadPatch(kUser, 0);
    auto p = pl::Patch::init();
    p.name = "Dropped In";
    // Written straight to the folder without telling the library, so the patch can appear in the
    // list only if opening reads the folder again.
    ASSERT_TRUE(pl::writePatchFile(p, rig.folder.get().getChildFile("dropped.plpatch")));
    rig.open();
    EXPECT_EQ(rig.names(), (std::vector<juce::String>{"Dropped In", "Known"}));
    // Dropped In sorts before Known and pushes it from index 0 to 1. A selection that kept the old
    // index would now sit on the wrong card.
    EXPECT_EQ(browser.getSelected(), 1); // still the current patch
}

TEST_F(Browser, SavingFromTheInitSoundWithAnEmptyNameUsesTheCurrentName)
{
    rig.processor.initPatch();
    // Opening with `true` is opening to save: the focus goes to the name field rather than to the
    // browser, and the status asks for a name.
    rig.open(true);
    EXPECT_EQ(browser.getNameField().getText(), "");
    EXPECT_TRUE(browser.getNameField().hasKeyboardFocus(false));
    EXPECT_EQ(browser.getStatus(), "Name the sound and press Return, or SAVE AS NEW.");

    // The name field is still empty here, so the name INIT checked below has to come from the
    // current sound.
    rig.click(rig.buttonCentre(PatchBrowser::saveAsNew));
    const auto now = rig.processor.current();
    EXPECT_EQ(now.name, "INIT");
    EXPECT_EQ(now.category, kUser);
    EXPECT_EQ(rig.userFiles(), std::vector<juce::String>{"INIT.plpatch"});
    EXPECT_EQ(browser.getBrowseCategory(), kUser);
    // This has to stop the test on -1, because the next line casts the selection to an unsigned
    // index and would read far outside the list.
    ASSERT_GE(browser.getSelected(), 0);
    // The selection is a position in the shown list, while `index` is the patch's place in its
    // category, so the two are compared through the entry.
    EXPECT_EQ(browser.getEntries()[(size_t)browser.getSelected()].index, now.index);
    EXPECT_EQ(browser.getStatus(), "Saved \"INIT\" to your patches.");
    EXPECT_FALSE(browser.isStatusError());
}

TEST_F(Browser, ReturnInTheNameFieldSavesUnderTheTypedNameAndOverwriteKeepsTheFile)
{
    // A factory patch has no user file, so OVERWRITE can become available only through the save
    // that follows.
    rig.processor.loadPatch(2, 1);
    rig.open(true);
    rig.type("Warm Keys");
    rig.key(juce::KeyPress::returnKey);
    EXPECT_EQ(rig.processor.current().name, "Warm Keys");
    EXPECT_EQ(rig.userFiles(), std::vector<juce::String>{"Warm Keys.plpatch"});
    // Saving made the new file the current patch, which gives OVERWRITE a file to write to.
    EXPECT_TRUE(rig.button(PatchBrowser::overwrite).isEnabled());

    // OVERWRITE under another name writes the same file, only the name inside changes.
    browser.getNameField().setText("Warmer Keys", false);
    // The file name is settled by the first save. Warm Keys.plpatch keeps its name while the list
    // and the processor show Warmer Keys.
    rig.click(rig.buttonCentre(PatchBrowser::overwrite));
    EXPECT_EQ(rig.userFiles(), std::vector<juce::String>{"Warm Keys.plpatch"});
    EXPECT_EQ(rig.names(), std::vector<juce::String>{"Warmer Keys"});
    EXPECT_EQ(rig.processor.current().name, "Warmer Keys");
}

TEST_F(Browser, TheSaveNameFollowsTheCurrentPatchUntilTheMusicianTypesOne)
{
    auto& field = browser.getNameField();
    rig.processor.loadPatch(6, 0);
    rig.open();
    EXPECT_EQ(field.getText(), "Leads 0");

    rig.click(rig.cardCentre(2));
    EXPECT_EQ(field.getText(), "Leads 2") << "a click";
    // A press on the empty part of the left column gives the browser the keyboard focus, so the
    // arrow key below steps through the cards instead of moving a text cursor.
    rig.click({(float)rig.geometry().x0 + 100.0f, (float)rig.geometry().b - 60.0f});
    rig.key(juce::KeyPress::rightKey);
    EXPECT_EQ(field.getText(), "Leads 3") << "an arrow key";
    rig.click(rig.centreOf(rig.geometry().searchField()));
    rig.type("bass 1");
    rig.key(juce::KeyPress::returnKey);
    ASSERT_EQ(rig.processor.current().name, "Bass 1");
    EXPECT_EQ(field.getText(), "Bass 1") << "Return in the search field";
    // This step goes past the browser, which learns of it only at its next tick. Without the tick
    // the field would still read Bass 1.
    rig.processor.stepPatch(1);
    browser.tick();
    EXPECT_EQ(field.getText(), "Bass 2") << "a load from elsewhere";

    rig.click(rig.centreOf(rig.geometry().nameField()));
    // Selects the proposed name so that typing replaces it. The edit also marks the name as the
    // musician's own, which later loads must leave alone.
    field.selectAll();
    rig.type("Mine");
    // The search for "bass 1" is still active, so the list holds one hit and card 0 is Bass 1, not
    // the first card of a category.
    rig.click(rig.cardCentre(0)); // the search's hit
    ASSERT_EQ(rig.processor.current().name, "Bass 1");
    EXPECT_EQ(field.getText(), "Mine") << "what the musician typed stays";

    // Opening again drops the typed name, so Mine lasts for one opening only.
    rig.open();
    EXPECT_EQ(field.getText(), "Bass 1") << "a new opening proposes the current name again";
}

TEST_F(Browser, ASearchThatMatchesNothingThenEscapeReturnsToTheCategory)
{
    rig.processor.loadPatch(3, 1);
    rig.open();
    rig.click(rig.centreOf(rig.geometry().searchField()));
    ASSERT_TRUE(browser.getSearchField().hasKeyboardFocus(false));
    // The letters must occur in no patch or category name of the rig, or the list would not be
    // empty.
    rig.type("zq");
    EXPECT_TRUE(browser.isSearching());
    EXPECT_TRUE(browser.getEntries().empty());
    EXPECT_EQ(browser.getSelected(), -1);
    EXPECT_FALSE(rig.button(PatchBrowser::rename).isVisible()) << "nothing to rename in an empty pane";
    EXPECT_FALSE(rig.button(PatchBrowser::remove).isVisible());

    // The first Escape only ends the search: the field is cleared and category 3, browsed before
    // the search, is listed again.
    rig.key(juce::KeyPress::escapeKey);
    EXPECT_FALSE(browser.isSearching());
    EXPECT_TRUE(rig.button(PatchBrowser::rename).isVisible());
    EXPECT_TRUE(rig.button(PatchBrowser::remove).isVisible());
    EXPECT_EQ(browser.getSearchField().getText(), "");
    EXPECT_EQ(rig.names().front(), "Bells & Mallets 0");
    EXPECT_TRUE(browser.isVisible());

    // A second Escape in the now empty field closes.
    rig.key(juce::KeyPress::escapeKey);
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(rig.closes, 1);
}

TEST_F(Browser, TheEmptyUserCategoryListsNothingAndCountsZero)
{
    rig.open();
    // The rig starts without user patches, so this row leads to an empty list, and RENAME and
    // DELETE have no card to act on.
    rig.click(rig.centreOf(rig.geometry().categoryRow(kUser)));
    EXPECT_EQ(browser.getBrowseCategory(), kUser);
    EXPECT_TRUE(browser.getEntries().empty());
    EXPECT_EQ(browser.getSelected(), -1);
    EXPECT_EQ(rig.library.count(kUser), 0);
    EXPECT_FALSE(rig.button(PatchBrowser::rename).isEnabled());
    EXPECT_FALSE(rig.button(PatchBrowser::remove).isEnabled());
}

TEST_F(Browser, RenameAndDeleteAreForUserCardsOnly)
{
    rig.addUser("Mine");
    rig.open();
    rig.click(rig.cardCentre(1));
    // The click loaded a factory card, so there is no user file that the three buttons checked
    // next could change.
    EXPECT_EQ(where(rig.processor), std::make_pair(0, 1));
    EXPECT_FALSE(rig.button(PatchBrowser::rename).isEnabled());
    EXPECT_FALSE(rig.button(PatchBrowser::remove).isEnabled());
    EXPECT_FALSE(rig.button(PatchBrowser::overwrite).isEnabled());

    // A press on a disabled DELETE does nothing.
    rig.click(rig.buttonCentre(PatchBrowser::remove));
    EXPECT_FALSE(browser.isConfirmingDelete());

    rig.click(rig.centreOf(rig.geometry().categoryRow(kUser)));
    rig.click(rig.cardCentre(0));
    EXPECT_EQ(where(rig.processor), std::make_pair(kUser, 0));
    EXPECT_TRUE(rig.button(PatchBrowser::rename).isEnabled());
    EXPECT_TRUE(rig.button(PatchBrowser::remove).isEnabled());
    // OVERWRITE depends on the current patch, RENAME and DELETE on the selected card. The click on
    // the user card made both the same patch.
    EXPECT_TRUE(rig.button(PatchBrowser::overwrite).isEnabled());
}

TEST_F(Browser, OverwriteIsDisabledOnceTheCurrentFileIsDeletedOutside)
{
    rig.addUser("Doomed");
    rig.processor.loadPatch(kUser, 0);
    rig.open();
    ASSERT_TRUE(rig.button(PatchBrowser::overwrite).isEnabled());
    // The path is taken from the processor, so it is the very file OVERWRITE would write to. It is
    // removed without the library being told.
    ASSERT_TRUE(juce::File(rig.processor.current().userFile).deleteFile());
    // Nothing reports the deletion to the browser. The tick is where it finds the file gone and
    // disables the button.
    browser.tick();
    EXPECT_FALSE(rig.button(PatchBrowser::overwrite).isEnabled());
}

TEST_F(Browser, ChoosingAnotherCardCancelsTheDeleteConfirmation)
{
    rig.addUser("A");
    rig.addUser("B");
    rig.processor.loadPatch(kUser, 0);
    rig.open();
    // The first press only arms the button, and its label changes to say so. A second press on the
    // same card would delete.
    rig.click(rig.buttonCentre(PatchBrowser::remove));
    EXPECT_TRUE(browser.isConfirmingDelete());
    EXPECT_EQ(rig.button(PatchBrowser::remove).label, "CONFIRM DELETE");

    rig.click(rig.cardCentre(1));
    EXPECT_FALSE(browser.isConfirmingDelete());
    EXPECT_EQ(rig.button(PatchBrowser::remove).label, "DELETE");

    // The next press asks again rather than deleting.
    rig.click(rig.buttonCentre(PatchBrowser::remove));
    // Both files are still there, so the confirmation given for A was not carried over to B.
    EXPECT_EQ(rig.userFiles().size(), 2u);
    EXPECT_TRUE(browser.isConfirmingDelete());
}

TEST_F(Browser, RenamingToTheSameNameOrToBlanksChangesNothing)
{
    rig.addUser("Keep Me");
    rig.processor.loadPatch(kUser, 0);
    rig.open();
    const auto file = juce::File(rig.processor.current().userFile);
    // The whole text of the file is kept, so any rewrite that altered its contents would show
    // below.
    const auto before = file.loadFileAsString();

    for (const char* typed : {"Keep Me", "   ", ""})
    {
        SCOPED_TRACE(typed);
        // An unchanged revision shows that the library did not record a change either, which the
        // file's text alone could not tell.
        const auto revision = rig.library.userRevision();
        // The first press turns the button into OK and opens the field with the old name. Return
        // then ends the renaming in all three cases, without a status.
        rig.click(rig.buttonCentre(PatchBrowser::rename));
        ASSERT_TRUE(browser.isRenaming());
        EXPECT_EQ(rig.button(PatchBrowser::rename).label, "OK");
        EXPECT_EQ(browser.getRenameField().getText(), "Keep Me");
        // `false` sets the text without sending the editor's change message.
        browser.getRenameField().setText(typed, false);
        rig.key(juce::KeyPress::returnKey);
        EXPECT_FALSE(browser.isRenaming());
        EXPECT_EQ(file.loadFileAsString(), before);
        EXPECT_EQ(rig.library.userRevision(), revision);
        EXPECT_EQ(browser.getStatus(), "");
    }
}

TEST_F(Browser, RenamingRewritesTheSameFileAndFollowsTheCurrentPatch)
{
    rig.addUser("Alpha");
    rig.addUser("Beta");
    rig.processor.loadPatch(kUser, 0);
    rig.open();
    rig.click(rig.buttonCentre(PatchBrowser::rename));
    browser.getRenameField().selectAll();
    rig.type("Zeta");
    rig.key(juce::KeyPress::returnKey);
    EXPECT_EQ(browser.getStatus(), "Renamed to \"Zeta\".");
    // Zeta sorts after Beta, so the renamed patch moves from index 0 to 1, and both the selection
    // and the processor's index must move with it.
    EXPECT_EQ(rig.names(), (std::vector<juce::String>{"Beta", "Zeta"}));
    EXPECT_EQ(browser.getSelected(), 1);
    // The file is still called Alpha.plpatch: renaming changes the name inside the file, not the
    // file's own name.
    EXPECT_EQ(rig.userFiles(), (std::vector<juce::String>{"Alpha.plpatch", "Beta.plpatch"}));
    EXPECT_EQ(rig.processor.current().name, "Zeta");
    EXPECT_EQ(where(rig.processor), std::make_pair(kUser, 1));
}

TEST_F(Browser, ArrowKeysStepWithinTheListAndNeverClose)
{
    rig.processor.loadPatch(0, 1);
    rig.open();
    struct Case
    {
        int from;
        int key;
        int to;
    };
    // The cards lie three to a row, so four cards make one full row and a second row holding only
    // card 3. Down from 0 gives 3, while Down from 1 would give 4 and stops at 3.
    const int last = kPerCategory - 1;
    const Case cases[] = {
        {1, juce::KeyPress::upKey, 0},          // Up from the second card of the first row
        {last, juce::KeyPress::rightKey, last}, // Right from the last card stays
        {0, juce::KeyPress::downKey, 3},
        {1, juce::KeyPress::downKey, last}, // Down past the end stops on the last card
        {0, juce::KeyPress::leftKey, 0},
        {2, juce::KeyPress::rightKey, 3},
        {3, juce::KeyPress::upKey, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " key " + juce::String(c.key));
        // Sets the starting card afresh for each case, so no case depends on where the one before
        // it ended.
        browser.choose(c.from, false);
        rig.key(c.key);
        EXPECT_EQ(browser.getSelected(), c.to);
        EXPECT_EQ(where(rig.processor), std::make_pair(0, c.to));
        EXPECT_TRUE(browser.isVisible());
    }

    // With a modifier the key is not the browser's.
    browser.choose(0, false);
    rig.key(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(browser.getSelected(), 0);

    // With the focus on the browser, Return chooses the card and closes. In the search field it
    // chooses and stays open.
    rig.key(juce::KeyPress::returnKey);
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(rig.closes, 1);
    EXPECT_EQ(where(rig.processor), std::make_pair(0, 0));
}

TEST_F(Browser, DeletingTheLastUserCardSelectsTheNewLastOrNothing)
{
    // Added in alphabetical order, so the list order is the same and index 2 is Two.
    for (const char* n : {"One", "Three", "Two"})
        rig.addUser(n);
    rig.processor.loadPatch(kUser, 2);
    rig.open();
    ASSERT_EQ(browser.getSelected(), 2);

    // Deleting card 2 of three leaves 1 as the last, deleting that leaves 0, and after the third
    // delete there is no card to select.
    const int expectedAfter[] = {1, 0, -1};
    for (int step = 0; step < 3; ++step)
    {
        SCOPED_TRACE(step);
        // Read before the delete, because afterwards the selection stands on another card and the
        // status could not be checked against the right name.
        const auto name = browser.getEntries()[(size_t)browser.getSelected()].name;
        rig.click(rig.buttonCentre(PatchBrowser::remove));
        rig.click(rig.buttonCentre(PatchBrowser::remove));
        EXPECT_EQ(browser.getSelected(), expectedAfter[step]);
        EXPECT_EQ(browser.getEntries().size(), (size_t)(2 - step));
        // No trash in the scratch home: the file is deleted, and said so.
        EXPECT_EQ(browser.getStatus(), "\"" + name + "\" deleted.");
        EXPECT_EQ(rig.userFiles().size(), (size_t)(2 - step));
        // Skipped after the third delete, when the list is empty and its size minus one would be
        // -1.
        if (expectedAfter[step] >= 0) browser.choose((int)browser.getEntries().size() - 1, false);
    }
    // The current patch's file went with the first delete.
    EXPECT_EQ(rig.processor.current().index, -1);
}

TEST_F(Browser, DeletingMovesTheFileToTheTrashWhereThereIsOne)
{
    // The tilde stands for the home folder, so the run needs a scratch home: the end of this test
    // deletes the whole Trash folder in it.
    const auto trash = juce::File("~/.local/share/Trash/files");
    ASSERT_TRUE(trash.createDirectory());
    rig.addUser("Trashy");
    rig.processor.loadPatch(kUser, 0);
    rig.open();
    rig.click(rig.buttonCentre(PatchBrowser::remove));
    EXPECT_EQ(browser.getStatus(), "Press again to move it to the Trash.");
    rig.click(rig.buttonCentre(PatchBrowser::remove));
    EXPECT_EQ(browser.getStatus(), "\"Trashy\" moved to the Trash.");
    EXPECT_TRUE(rig.userFiles().empty());
    EXPECT_TRUE(trash.getChildFile("Trashy.plpatch").existsAsFile());
    // Removes the parent folder as well, so that tests expecting a plain delete find no Trash
    // again.
    trash.getParentDirectory().deleteRecursively();
}

TEST_F(Browser, DrivenByKeysAndMouseTheProcessorFollowsEveryChoice)
{
    rig.addUser("Bass Of Mine");
    rig.open();
    rig.click(rig.centreOf(rig.geometry().searchField()));
    rig.type("bass");
    ASSERT_TRUE(browser.isSearching());
    EXPECT_EQ(rig.names(),
              (std::vector<juce::String>{"Bass 0", "Bass 1", "Bass 2", "Bass 3", "Bass Of Mine"}));
    // Position 0 in the hits is Bass 0 of category 5. Typing moves the selection but leaves the
    // processor on its starting patch.
    EXPECT_EQ(browser.getSelected(), 0);
    EXPECT_EQ(where(rig.processor), std::make_pair(0, 0)); // selected, not loaded

    // Return in the search field chooses the selected card without closing.
    rig.key(juce::KeyPress::returnKey);
    EXPECT_EQ(where(rig.processor), std::make_pair(5, 0));
    EXPECT_TRUE(browser.isVisible());

    // The arrow keys go to the browser once it has the focus back.
    // (a press on the panel's empty left column, under the categories)
    rig.click({(float)rig.geometry().x0 + 100.0f, (float)rig.geometry().b - 60.0f});
    ASSERT_TRUE(browser.hasKeyboardFocus(false));
    rig.key(juce::KeyPress::downKey);
    // Down adds a row of three within the hits, from position 0 to 3, which is Bass 3.
    EXPECT_EQ(where(rig.processor), std::make_pair(5, 3));
    rig.key(juce::KeyPress::rightKey);
    // Position 4 is the user patch: the arrow keys follow the list of hits across categories, not
    // the indices of one category.
    EXPECT_EQ(where(rig.processor), std::make_pair(kUser, 0));

    // A single click on a card loads it and stays open.
    rig.click(rig.cardCentre(2));
    EXPECT_EQ(where(rig.processor), std::make_pair(5, 2));
    EXPECT_EQ(browser.getSelected(), 2);
    EXPECT_TRUE(browser.isVisible());

    // A click in the gap between two cards chooses nothing.
    rig.click(rig.cardCentre(0).translated(98.0f + 4.0f, 0.0f));
    // Half a card is 98 wide, so a point 98 + 4 right of the centre lies 4 past the card's edge.
    // The patch from the click before must still be current.
    EXPECT_EQ(where(rig.processor), std::make_pair(5, 2));

    // A double click loads and closes.
    rig.doubleClick(rig.cardCentre(1));
    EXPECT_EQ(where(rig.processor), std::make_pair(5, 1));
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(rig.closes, 1);
}

TEST_F(Browser, ClickingACategoryListsItAndAPressOutsideThePanelCloses)
{
    rig.open();
    rig.click(rig.centreOf(rig.geometry().categoryRow(9)));
    EXPECT_EQ(browser.getBrowseCategory(), 9);
    EXPECT_EQ(rig.names().front(), "Textures 0");
    // The current patch is in category 0, so category 9 has no card to show as selected.
    EXPECT_EQ(browser.getSelected(), -1);
    EXPECT_EQ(where(rig.processor), std::make_pair(0, 0)); // browsing loads nothing

    // Five to the left of the panel's edge, which is on the backdrop.
    rig.click({(float)rig.geometry().x0 - 5.0f, 300.0f});
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(rig.closes, 1);
}

TEST_F(Browser, CloseAndInitSoundButtons)
{
    rig.processor.loadPatch(4, 3);
    rig.open();
    double now = 1000.0;
    // The clock has to be replaced before the click, so that the status is stamped at 1000. The
    // lambda holds a reference, so changing `now` moves the browser's time.
    browser.setClock([&now] { return now; });
    rig.click(rig.buttonCentre(PatchBrowser::initSound));
    EXPECT_EQ(rig.processor.current().name, "INIT");
    // The init sound puts the category back to 0, although a patch of category 4 was loaded.
    EXPECT_EQ(where(rig.processor), std::make_pair(0, -1));
    EXPECT_EQ(browser.getStatus(), "A clean starting point.");

    // The status shows for six seconds, then the hint returns.
    now += 5999.0;
    // The clock reads 6999, which is 5999 ms after the status was set. Two more make it 6001 and
    // the status is no longer shown.
    EXPECT_TRUE(browser.isStatusShown());
    now += 2.0;
    EXPECT_FALSE(browser.isStatusShown());
    // The text itself outlives its display, so `isStatusShown` has to be asked to know whether it
    // is visible.
    EXPECT_EQ(browser.getStatus(), "A clean starting point.");

    rig.click(rig.buttonCentre(PatchBrowser::close));
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(rig.closes, 1);
}

TEST_F(Browser, FollowsPatchesLoadedAndSavedElsewhere)
{
    rig.processor.loadPatch(6, 0);
    rig.open();
    rig.processor.loadPatch(6, 3); // the controller's PATCH knob, say
    browser.tick();
    EXPECT_EQ(browser.getSelected(), 3);

    rig.addUser("Elsewhere");
    rig.click(rig.centreOf(rig.geometry().categoryRow(kUser)));
    ASSERT_EQ(rig.names(), std::vector<juce::String>{"Elsewhere"});
    rig.addUser("Another"); // saved by another instance
    // The category is already listed and nobody clicks, so it is the tick that notices the change
    // in the library and lists Another ahead of Elsewhere.
    browser.tick();
    EXPECT_EQ(rig.names(), (std::vector<juce::String>{"Another", "Elsewhere"}));
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(Browser, SavingIntoAReadOnlyFolderShowsTheDangerStatusAndKeepsTheList)
{
    rig.addUser("Existing");
    rig.processor.loadPatch(kUser, 0);
    rig.open(true);
    // Protected only after opening, so the list is complete and saving is the only step that
    // fails. Where the protection does not take hold, the save would succeed and the test is
    // skipped.
    if (!rig.folder.protect()) GTEST_SKIP() << "this file system cannot make the folder read-only";
    const auto before = rig.names();
    rig.type("New One");
    rig.click(rig.buttonCentre(PatchBrowser::saveAsNew));
    // Lifted straight after the save, before any check, so that the folder is writable again
    // whatever the checks find.
    rig.folder.unprotect();
    EXPECT_EQ(browser.getStatus(), "Could not write to " + rig.folder.get().getFullPathName());
    EXPECT_TRUE(browser.isStatusError());
    EXPECT_EQ(rig.names(), before);
    EXPECT_EQ(rig.userFiles(), std::vector<juce::String>{"Existing.plpatch"});
    // A failed save must not make New One the current patch.
    EXPECT_EQ(rig.processor.current().name, "Existing");
}

TEST_F(Browser, RenameAndDeleteFailCleanlyWhenTheFileWentBehindTheBrowsersBack)
{
    enum What
    {
        renamedAway,
        deleted
    };
    // Four combinations: the file moved away or deleted, each followed by RENAME and by DELETE.
    for (const What what : {renamedAway, deleted})
        for (const bool renaming : {true, false})
        {
            SCOPED_TRACE(juce::String(what == renamedAway ? "renamed away, " : "deleted, ") +
                         (renaming ? "RENAME" : "DELETE"));
            // A rig for each combination, because each one spoils its file and leaves an error
            // status behind.
            BrowserRig r;
            r.addUser("Ghost");
            r.processor.loadPatch(kUser, 0);
            r.open();
            const juce::File file(r.processor.current().userFile);
            // The new name also loses the .plpatch ending, so it no longer passes for a patch
            // file.
            if (what == renamedAway)
                ASSERT_TRUE(file.moveFileTo(file.getSiblingFile("Elsewhere.txt")));
            else
                ASSERT_TRUE(file.deleteFile());
            // Taken after the file has gone, so a rename that wrote Ghost back to disk would show
            // as an extra file.
            const auto filesBefore = r.userFiles();

            if (renaming)
            {
                r.click(r.buttonCentre(PatchBrowser::rename));
                r.browser.getRenameField().setText("Poltergeist", false);
                // The second press on the same button confirms the new name, as Return does in the
                // field.
                r.click(r.buttonCentre(PatchBrowser::rename));
                EXPECT_EQ(r.browser.getStatus(), "Could not rename.");
            }
            else
            {
                r.click(r.buttonCentre(PatchBrowser::remove));
                r.click(r.buttonCentre(PatchBrowser::remove));
                EXPECT_EQ(r.browser.getStatus(), "Could not delete.");
            }
            EXPECT_TRUE(r.browser.isStatusError());
            // The card stays listed after the failure, although its file is gone.
            EXPECT_EQ(r.names(), std::vector<juce::String>{"Ghost"});
            EXPECT_EQ(r.userFiles(), filesBefore); // nothing brought back, nothing else touched
        }
}

// ---------------------------------------------------------------------------
// What it looks like

TEST_F(Browser, PaintsTheDocumentedColoursInTheDocumentedPlacesAndWritesAPreview)
{
    rig.addUser("Sulfur Bloom");
    rig.addUser("Pumice Drift");
    rig.processor.loadPatch(1, 2);
    rig.open();
    // The pointer rests on card 0 while card 2 is selected, so one picture holds a hovered, a
    // selected and a plain card.
    rig.moveTo(rig.cardCentre(0));
    const auto image = browser.createComponentSnapshot(browser.getLocalBounds(), true, 1.0f);

    const auto out = juce::File(PL_BINARY_DIR).getChildFile("previews").getChildFile("patch-browser.png");
    out.getParentDirectory().createDirectory();
    // `FileOutputStream` appends to an existing file, so an old preview has to go first or the new
    // image would land behind it.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));

    const auto g = rig.geometry();
    // Allows each channel to differ by 3, which covers rounding when the colours are blended.
    auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
               std::abs(a.getBlue() - b.getBlue()) <= 3;
    };
    // The backdrop outside the panel: black at alpha 0x9E over nothing.
    EXPECT_EQ(image.getPixelAt(4, 4).getAlpha(), 0x9E);
    // Each category's dot (8 pixels at row x + 10, row y + 11) in its accent.
    for (int c = 0; c < pl::kNumCategories; ++c)
    {
        const auto row = g.categoryRow(c);
        // The dot's centre: 10 + 4 across and 11 + 4 down, clear of its softened edge.
        const auto pixel = image.getPixelAt(row.getX() + 14, row.getY() + 15);
        EXPECT_TRUE(near(pixel, PatchBrowser::accent(c))) << c << ": " << pixel.toDisplayString(true);
    }
    // The accents: User is the accent colour; factory categories walk the prism.
    EXPECT_EQ(PatchBrowser::accent(kUser), pl::theme::sulfur);
    EXPECT_EQ(PatchBrowser::accent(0), pl::theme::prism(0.06f));
    EXPECT_EQ(PatchBrowser::accent(15), pl::theme::prism(0.94f));

    // Cards: the selected one (2) filled 0xFF23262C, the hovered one (0)
    // 0xFF1E2025, another (3) 0xFF17191D, sampled where no text lies.
    auto cardPixel = [&](int i)
    {
        const auto centre = rig.cardCentre(i).toInt();
        // A card reaches 98 to each side of its centre and 23 up and down, so this point lies 18
        // inside the right edge and 5 above the bottom.
        return image.getPixelAt(centre.x + 80, centre.y + 18);
    };
    EXPECT_TRUE(near(cardPixel(2), juce::Colour(0xff23262c))) << cardPixel(2).toDisplayString(true);
    EXPECT_TRUE(near(cardPixel(0), juce::Colour(0xff1e2025))) << cardPixel(0).toDisplayString(true);
    EXPECT_TRUE(near(cardPixel(3), juce::Colour(0xff17191d))) << cardPixel(3).toDisplayString(true);
    // The accent bar of card 3 (3 x 22 at x + 8, y + 12) in Atmospheres' accent.
    const auto bar = rig.cardCentre(3).toInt() + juce::Point<int>(-98 + 9, -23 + 20);
    // From the card's centre, -98 + 9 and -23 + 20 give x + 9 and y + 20, the middle column of the
    // bar and well within its height.
    EXPECT_TRUE(near(image.getPixelAt(bar.x, bar.y), PatchBrowser::accent(1)));

    // While searching, the same cards carry their category under the name;
    // and with a status showing. Written to look at.
    rig.click(rig.centreOf(g.searchField()));
    rig.type("p");
    // User patches come after the factory ones among the hits, so the last entry is one. DELETE
    // would be disabled on a factory card.
    browser.choose((int)browser.getEntries().size() - 1, false); // a user patch
    // One press only, so the picture shows the question and no file is deleted.
    rig.click(rig.buttonCentre(PatchBrowser::remove));
    EXPECT_EQ(browser.getStatus(), "Press again to delete it.");
    const auto searching = browser.createComponentSnapshot(browser.getLocalBounds(), true, 1.0f);
    const auto searchOut = out.getSiblingFile("patch-browser-search.png");
    searchOut.deleteFile();
    juce::FileOutputStream searchStream(searchOut);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(searching, searchStream));
}

} // namespace
