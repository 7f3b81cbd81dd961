// The patch browser's behaviour: opening, listing, choosing, the save,
// rename and delete actions (the files themselves are the library's to
// write, rename and remove), the keys and the following of the library and
// the processor. Its painting is in PatchBrowserPaint.cpp.

#include "editor/PatchBrowser.h"

#include "editor/Theme.h"
#include "patches/Categories.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"

namespace pl
{
namespace
{

constexpr int kFadeInMs = 160;
constexpr int kFollowIntervalMs = 32; // about 31 refreshes a second
constexpr double kStatusShownMs = 6000.0;
constexpr int kRowLead = 80; // a chosen row's top sits this far below the view's top

const juce::String q("\"");

bool hasModifier(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
}

} // namespace

// ---------------------------------------------------------------------------

PatchBrowser::Geometry PatchBrowser::geometryFor(int w, int h)
{
    Geometry g;
    // The panel stops growing at 1320 x 860 and stays centred. In a browser of exactly that size
    // x0 is 40, y0 is 30 and b is 830, which leaves margins of 40 at the sides and 30 above and
    // below.
    g.W = std::min(w, 1320);
    g.H = std::min(h, 860);
    g.x0 = (w - g.W + 80) / 2;
    g.y0 = (h - g.H + 60) / 2;
    g.b = g.y0 + g.H - 60;
    g.cx = g.x0 + 904;
    g.cw = g.W - 1004;
    // At W = 1320 the right column is 316 wide: two halves of 154 with a gap of 8 between them.
    // Below W = 1004 cw turns negative, so the field rectangles clamp it where they use it, while
    // hw is clamped here.
    g.hw = std::max(0, (g.W - 1012) / 2);
    g.cx2 = g.x0 + 904 + (g.W - 996) / 2;
    return g;
}

juce::Rectangle<int> PatchBrowser::Geometry::button(Button which) const
{
    switch (which)
    {
        case saveAsNew:
            return {cx, b - 186, hw, 32};
        case overwrite:
            return {cx2, b - 186, hw, 32};
        case rename:
            return {cx, y0 + 212, hw, 32};
        case remove:
            return {cx2, y0 + 212, hw, 32};
        case showFolder:
            return {cx, b - 124, hw, 30};
        case initSound:
            return {cx2, b - 124, hw, 30};
        case close:
            return {x0 + W - 192, y0 + 22, 92, 34};
        case numButtons:
            break;
    }
    return {};
}

juce::Colour PatchBrowser::accent(int c)
{
    if (c == kUserCategory) return theme::sulfur;
    // Category 0 sits at 0.06 on the ramp and each step adds about 0.059. The clamp comes first,
    // so an index out of range takes the colour of the nearest factory category.
    return theme::prism((float)juce::jlimit(0, kNumFactoryCategories - 1, c) * 0.88f / 15.0f + 0.06f);
}

// ---------------------------------------------------------------------------

PatchBrowser::PatchBrowser(PumicelightProcessor& p, PatchLibrary& l)
    : processor(p), library(l), clock([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    setupField(searchField, "Search all patches", 0);
    setupField(nameField, "Name", kMaxPatchNameLength);
    setupField(renameField, "New name", kMaxPatchNameLength);
    // setupField() has just made all three fields visible, but this one shows only while a rename
    // is under way.
    renameField.setVisible(false);

    // The grid is a member, so the viewport must not take ownership and delete it.
    viewport.setViewedComponent(&grid, false);
    viewport.setScrollBarsShown(true, false);
    viewport.setScrollBarThickness(8);
    // Arrow keys choose cards; the viewport must not take them for scrolling.
    viewport.setWantsKeyboardFocus(false);
    addAndMakeVisible(viewport);
    grid.setSize(Grid::kWidth, 100);

    // The labels must stay in the order of the Button enum: the same index picks the label, the
    // danger flag and the slot that the actions below are assigned to.
    const std::array<const char*, numButtons> labels{"SAVE AS NEW", "OVERWRITE",  "RENAME", "DELETE",
                                                     "SHOW FOLDER", "INIT SOUND", "CLOSE"};
    for (int i = 0; i < numButtons; ++i)
    {
        buttons[(size_t)i] = std::make_unique<ActionButton>(labels[(size_t)i], i == remove);
        addAndMakeVisible(*buttons[(size_t)i]);
    }
    buttons[saveAsNew]->action = [this] { doSave(false); };
    buttons[overwrite]->action = [this] { doSave(true); };
    buttons[rename]->action = [this] { doRename(); };
    buttons[remove]->action = [this] { doDelete(); };
    buttons[showFolder]->action = [this] { showFolderAction(); };
    buttons[initSound]->action = [this] { initSoundAction(); };
    buttons[close]->action = [this] { hide(); };

    setWantsKeyboardFocus(true);
    setVisible(false);
}

// Each step ends something that could still reach this object: its timer, the rescan thread, and
// the animator, which belongs to the desktop and outlives the browser.
PatchBrowser::~PatchBrowser()
{
    stopTimer();
    rescanner.stopThread(-1); // a rescan cannot be cut short; it is brief
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
}

void PatchBrowser::setupField(juce::TextEditor& field, const juce::String& placeholder, int maxLength)
{
    field.setFont(theme::font(14.0f, false));
    field.setIndents(10, 7);
    field.setTextToShowWhenEmpty(placeholder, theme::textFaint);
    field.setMultiLine(false);
    field.setReturnKeyStartsNewLine(false);
    // A maxLength of 0 leaves the field unlimited. The true hands the filter over to the editor,
    // which deletes it.
    if (maxLength > 0)
        field.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maxLength, {}), true);
    field.addListener(this);
    addAndMakeVisible(field);
}

void PatchBrowser::resized()
{
    // mouseDown() tests clicks against the same geometry, so both have to keep using
    // geometryFor().
    const auto g = geometryFor(getWidth(), getHeight());
    searchField.setBounds(g.searchField());
    viewport.setBounds(g.viewport());
    renameField.setBounds(g.renameField());
    nameField.setBounds(g.nameField());
    for (int i = 0; i < numButtons; ++i)
        buttons[(size_t)i]->setBounds(g.button((Button)i));
}

// ---------------------------------------------------------------------------

void PatchBrowser::open(bool forSaving)
{
    const auto now = processor.current();
    // The folder is read again in the background; the list shown now is the
    // last one read, and tick() relists when the new one is in.
    if (!rescanner.isThreadRunning()) rescanner.startThread();

    clearSearch();
    searching = false;
    renaming = false;
    confirmDelete = false;
    renameField.setVisible(false);

    // The category is set and listed before the row is looked up, because rowOfCurrent() searches
    // only the entries now in the list.
    category = juce::jlimit(0, kNumCategories - 1, now.category);
    rebuild();
    selected = rowOfCurrent();
    // A name typed during an earlier visit is dropped here; while the flag is set,
    // followCurrentName() leaves the field alone.
    nameTyped = false;
    followCurrentName();

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation(this, false);
    // Starts transparent, but is made visible before the focus is asked for below, because a
    // component that is not showing cannot take the keyboard. Becoming visible also starts the
    // timer through visibilityChanged().
    setAlpha(0.0f);
    setVisible(true);
    toFront(false);
    animator.animateComponent(this, getBounds(), 1.0f, kFadeInMs, false, 1.0, 1.0);

    showSelected();
    // Works only after rebuild() has sized the grid, since the viewport limits its position to the
    // height of its content.
    if (selected >= 0) scrollRowNearTop(selected);

    if (forSaving)
    {
        nameField.grabKeyboardFocus();
        nameField.selectAll();
        setStatus("Name the sound and press Return, or SAVE AS NEW.", false);
    }
    else
        grabKeyboardFocus();
}

// Runs once per start, away from the message thread, and touches nothing of the browser itself.
// The result reaches the list through the library's user revision, which tick() compares.
void PatchBrowser::Rescanner::run()
{
    library.rescanUser();
}

void PatchBrowser::hide()
{
    // A fade still running from open() is stopped so that it does not go on working on a hidden
    // component. onClose comes last, when the browser is already invisible and its timer stopped.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    setVisible(false);
    if (onClose) onClose();
}

void PatchBrowser::visibilityChanged()
{
    if (isVisible())
        startTimer(kFollowIntervalMs);
    else
        stopTimer();
}

// Refills the entries from the search or from the category and resizes the grid, but leaves
// selected alone. That is a row number in the old list, so callers must set it again afterwards
// and then call showSelected().
void PatchBrowser::rebuild()
{
    entries.clear();
    if (searching)
    {
        const auto hits = library.search(searchField.getText());
        entries.reserve(hits.size());
        for (const auto& hit : hits)
            entries.push_back({hit.category, hit.index, library.name(hit.category, hit.index)});
    }
    else
    {
        // The count and the names are read in one hold of the library's
        // lock, so a rescan on another thread cannot shorten the list between.
        const juce::ScopedLock lock(library.getLock());
        const int n = library.count(category);
        entries.reserve((size_t)n);
        for (int i = 0; i < n; ++i)
            entries.push_back({category, i, library.name(category, i)});
    }
    // textEditorTextChanged() compares with this to recognise change messages for text that is
    // already listed.
    listedQuery = searchField.getText();
    seenRevision = library.userRevision();
    seenPatchCount = processor.getPatchCounter();

    // Rounds up to whole rows: 7 cards give (7 + 2) / 3 = 3 rows, 162 pixels high. The 2 is one
    // less than kColumns and has to change with it.
    const int rows = ((int)entries.size() + 2) / Grid::kColumns;
    grid.setSize(Grid::kWidth, std::max(100, rows * Grid::kPitchY));
    grid.repaint();
    repaint();
}

int PatchBrowser::rowOfCurrent() const
{
    // The answer is -1 when the current patch is not in the list, for instance while another
    // category is being browsed.
    const auto now = processor.current();
    for (int r = (int)entries.size() - 1; r >= 0; --r)
        if (entries[(size_t)r].category == now.category && entries[(size_t)r].index == now.index) return r;
    return -1;
}

bool PatchBrowser::selectedIsUser() const
{
    return juce::isPositiveAndBelow(selected, (int)entries.size()) &&
           entries[(size_t)selected].category == kUserCategory;
}

bool PatchBrowser::canOverwrite() const
{
    // This looks at the disk, and tick() asks on each call while the browser is visible. The
    // category is tested first, so a factory patch never gets as far as the file.
    const auto now = processor.current();
    return now.category == kUserCategory && now.userFile.isNotEmpty() &&
           juce::File(now.userFile).existsAsFile();
}

// Brings the buttons, their labels and the macro names in line with selected, renaming and
// confirmDelete. The buttons do not follow these by themselves, so this has to be called after
// changing any of them.
void PatchBrowser::showSelected()
{
    const bool user = selectedIsUser();
    // With no card selected (a search that found nothing) the details pane is
    // empty, and so are the actions on a card.
    const bool any = juce::isPositiveAndBelow(selected, (int)entries.size());
    buttons[rename]->setVisible(any);
    buttons[remove]->setVisible(any);
    buttons[rename]->setEnabled(user);
    buttons[remove]->setEnabled(user);
    buttons[remove]->label = confirmDelete ? "CONFIRM DELETE" : "DELETE";
    buttons[rename]->label = renaming ? "OK" : "RENAME";

    buttons[overwrite]->setEnabled(canOverwrite());

    // Cleared first, so that a row outside the list leaves no names behind from the card before.
    selectedMacros = {};
    if (juce::isPositiveAndBelow(selected, (int)entries.size()))
    {
        const auto& e = entries[(size_t)selected];
        selectedMacros = library.copy(e.category, e.index).macroNames;
    }

    for (auto& b : buttons)
        b->repaint();
    repaint();
}

void PatchBrowser::scrollRowNearTop(int row)
{
    viewport.setViewPosition(0, std::max(0, (row / Grid::kColumns) * Grid::kPitchY - kRowLead));
}

void PatchBrowser::choose(int row, bool closeAfter)
{
    // Choosing also auditions: the patch is loaded at once, with no separate step to confirm it. A
    // row outside the list is ignored, so callers may pass one unchecked.
    if (!juce::isPositiveAndBelow(row, (int)entries.size())) return;
    selected = row;
    // A rename in progress or a first press of DELETE was meant for the card before and must not
    // carry over to this one.
    renaming = false;
    confirmDelete = false;
    renameField.setVisible(false);

    const auto e = entries[(size_t)row];
    processor.loadPatch(e.category, e.index);
    // The load was the browser's own, so the counter is taken as seen; otherwise tick() would
    // follow it as a change from elsewhere.
    seenPatchCount = processor.getPatchCounter();
    followCurrentName();

    const int top = (row / Grid::kColumns) * Grid::kPitchY;
    const int viewY = viewport.getViewPositionY();
    const int viewH = viewport.getViewHeight();
    // Scrolls only when the card is not fully in view, and then just far enough to leave 10 pixels
    // beyond it. The 56 is kCellHeight plus that margin: with a view 400 high and a card at 540,
    // the view moves to 196 and ends at 596, 10 below the card's bottom at 586.
    if (top < viewY)
        viewport.setViewPosition(0, std::max(0, top - 10));
    else if (viewY + viewH < top + Grid::kCellHeight)
        viewport.setViewPosition(0, top + 56 - viewH);

    showSelected();
    grid.repaint();
    if (closeAfter) hide();
}

void PatchBrowser::clearSearch()
{
    // clear() also forgets the field's undo history. Its change message
    // arrives later and finds the text already listed, so it does nothing.
    searchField.clear();
    listedQuery = {};
}

void PatchBrowser::browseCategory(int c)
{
    category = juce::jlimit(0, kNumCategories - 1, c);
    // Has to be cleared before rebuild(), which decides by this flag whether to list the hits or
    // the category.
    searching = false;
    clearSearch();
    rebuild();
    selected = rowOfCurrent();
    viewport.setViewPosition(0, 0);
    showSelected();
}

// ---------------------------------------------------------------------------

void PatchBrowser::setStatus(const juce::String& text, bool error)
{
    status = text;
    statusIsError = error;
    statusTime = clock();
    statusWasShown = true;
    repaint();
}

bool PatchBrowser::isStatusShown() const
{
    // A message set at 10000 ms shows until just before 16000. Setting another one starts the six
    // seconds again.
    return status.isNotEmpty() && clock() - statusTime < kStatusShownMs;
}

void PatchBrowser::doSave(bool overwriteCurrent)
{
    auto name = nameField.getText().trim();
    // An empty field saves under the current patch's own name.
    if (name.isEmpty()) name = processor.current().name;

    if (!processor.saveCurrentAsUser(name, overwriteCurrent))
    {
        // On failure the list, the selection and the typed name are left as they were, so the save
        // can be tried again.
        setStatus("Could not write to " + library.userFolder().getFullPathName(), true);
        return;
    }

    const auto now = processor.current();
    // The list switches to User even if a search or a factory category was showing. It then holds
    // a single category, so comparing the index alone is enough to find the row below.
    category = kUserCategory;
    searching = false;
    clearSearch();
    rebuild();
    selected = -1;
    for (int r = (int)entries.size() - 1; r >= 0 && selected < 0; --r)
        if (entries[(size_t)r].index == now.index) selected = r;
    nameField.setText(name, false);
    nameTyped = false; // the next patch loaded proposes its own name again
    showSelected();
    if (selected >= 0) scrollRowNearTop(selected);
    setStatus("Saved " + q + name + q + " to your patches.", false);
}

void PatchBrowser::doRename()
{
    if (!selectedIsUser()) return;
    const auto card = entries[(size_t)selected];

    // Renaming takes two calls, told apart by this flag: the first shows the field with the card's
    // name in it, the second, from OK or from Return in the field, carries out the change.
    if (!renaming)
    {
        renaming = true;
        renameField.setText(card.name, false);
        renameField.setVisible(true);
        renameField.grabKeyboardFocus();
        renameField.selectAll();
        showSelected();
        return;
    }

    const auto newName = renameField.getText().trim();
    renaming = false;
    renameField.setVisible(false);
    // An empty or unchanged name ends the rename quietly, without touching the file.
    if (newName.isEmpty() || newName == card.name)
    {
        showSelected();
        return;
    }

    // The card must still be the library's patch, and its file still there.
    const auto file = library.renameUser(card.index, card.name, newName.substring(0, kMaxPatchNameLength));
    if (file == juce::File())
    {
        setStatus("Could not rename.", true);
        showSelected();
        return;
    }

    processor.refreshCurrentFromLibrary();
    rebuild();
    selected = -1;
    // A new name can move the patch within the list, so its row is found again through the file
    // and not through the old index.
    const int k = library.userIndexOfFile(file);
    for (int r = 0; r < (int)entries.size() && selected < 0; ++r)
        if (entries[(size_t)r].category == kUserCategory && entries[(size_t)r].index == k) selected = r;
    showSelected();
    setStatus("Renamed to " + q + newName.substring(0, kMaxPatchNameLength) + q + ".", false);
}

void PatchBrowser::doDelete()
{
    if (!selectedIsUser()) return;
    // A copy and not a reference, because rebuild() replaces the entries and the name is still
    // needed for the message at the end.
    const auto card = entries[(size_t)selected];

    if (!confirmDelete)
    {
        confirmDelete = true;
        showSelected();
        setStatus(PatchLibrary::hasTrash() ? "Press again to move it to the Trash."
                                           : "Press again to delete it.",
                  false);
        return;
    }
    confirmDelete = false;

    // A file already gone is a failure here, not a success: the user would
    // otherwise be told it went to the Trash when nothing was moved.
    const auto removal = library.removeUser(card.index, card.name);
    if (removal == PatchLibrary::Removal::failed)
    {
        setStatus("Could not delete.", true);
        showSelected();
        return;
    }

    processor.refreshCurrentFromLibrary();
    rebuild();
    // The selection stays on the same row, which now holds the following card: after deleting row
    // 1 of 5, row 1 is the former row 2. Deleting the last row steps back by one, and an emptied
    // list gives -1. The card is only selected, not loaded.
    selected = std::min(selected, (int)entries.size() - 1);
    showSelected();
    setStatus(q + card.name + q +
                  (removal == PatchLibrary::Removal::trashed ? " moved to the Trash." : " deleted."),
              false);
}

void PatchBrowser::showFolderAction()
{
    const auto folder = library.userFolder();
    // Created first, so that there is a folder to reveal even before any patch has been saved.
    folder.createDirectory();
    folder.revealToUser();
}

void PatchBrowser::initSoundAction()
{
    // The list and the name field are not touched here; following a change of patch is left to
    // tick().
    processor.initPatch();
    setStatus("A clean starting point.", false);
}

// ---------------------------------------------------------------------------

void PatchBrowser::tick()
{
    bool changed = false;
    if (library.userRevision() != seenRevision)
    {
        // A rescan elsewhere (another instance saving, a save from the
        // controller) may have moved the current user patch in the list.
        processor.refreshCurrentFromLibrary();
        const int before = selected;
        rebuild();
        selected = rowOfCurrent();
        // If the current patch is not listed, the selection keeps its row, pulled back when the
        // list got shorter: row 9 in a list that now holds 8 becomes row 7.
        if (selected < 0 && !entries.empty()) selected = std::min(before, (int)entries.size() - 1);
        showSelected();
        changed = true;
    }

    if (const auto count = processor.getPatchCounter(); count != seenPatchCount)
    {
        seenPatchCount = count;
        followCurrentName();
        const int row = rowOfCurrent();
        // A patch loaded from a category that is not listed leaves the selection where it is; the
        // browser does not change category by itself. An unchanged row is skipped so that the view
        // does not jump.
        if (!entries.empty() && row >= 0 && row != selected)
        {
            selected = row;
            scrollRowNearTop(row);
            showSelected();
        }
        changed = true;
    }

    // The current user file may have been deleted or moved outside the
    // program: OVERWRITE follows it.
    if (buttons[overwrite]->isEnabled() != canOverwrite())
    {
        showSelected();
        changed = true;
    }

    // The status line shows a message for six seconds: repaint once when
    // it runs out.
    if (statusWasShown && !isStatusShown())
    {
        statusWasShown = false;
        changed = true;
    }

    if (changed)
    {
        grid.repaint();
        repaint();
    }
}

// ---------------------------------------------------------------------------

bool PatchBrowser::keyPressed(const juce::KeyPress& key)
{
    // Tested before the check for an empty list, so that a search without hits can still be closed
    // from the keyboard.
    if (key.isKeyCode(juce::KeyPress::escapeKey) && !hasModifier(key))
    {
        hide();
        return true;
    }
    // Returning false passes the key on, so shortcuts with a modifier stay available to the
    // components above.
    if (hasModifier(key) || entries.empty()) return false;

    // Up and down move by a whole line of three cards, left and right by one, crossing line ends.
    // Both ends are clamped: with 7 cards, down from row 5 gives min(8, 6) = 6, and up from row 1
    // gives 0.
    const int last = (int)entries.size() - 1;
    // Return loads nothing itself; choose() did that when the card was picked.
    if (key.isKeyCode(juce::KeyPress::returnKey))
        hide();
    else if (key.isKeyCode(juce::KeyPress::upKey))
        choose(std::max(0, selected - Grid::kColumns), false);
    else if (key.isKeyCode(juce::KeyPress::downKey))
        choose(std::min(std::max(selected, 0) + Grid::kColumns, last), false);
    else if (key.isKeyCode(juce::KeyPress::leftKey))
        choose(std::max(0, selected - 1), false);
    else if (key.isKeyCode(juce::KeyPress::rightKey))
        choose(std::min(std::max(selected, 0) + 1, last), false);
    else
        return false;
    return true;
}

void PatchBrowser::mouseDown(const juce::MouseEvent& e)
{
    const auto g = geometryFor(getWidth(), getHeight());
    const auto p = e.getPosition();
    // The same area as Geometry::panel(), with the right and bottom edges excluded. A click on the
    // dimmed surround closes the browser.
    if (p.x < g.x0 || p.y < g.y0 || p.x >= g.x0 + g.W - 80 || p.y >= g.b)
    {
        hide();
        return;
    }
    for (int i = 0; i < kNumCategories; ++i)
        if (g.categoryRow(i).contains(p))
        {
            browseCategory(i);
            grabKeyboardFocus();
            return;
        }
    // Takes the focus back from a text field, so that the arrow keys reach keyPressed() again.
    grabKeyboardFocus();
}

void PatchBrowser::followCurrentName()
{
    if (nameTyped) return;
    const auto name = processor.current().name;
    // For INIT the field stays empty and shows its placeholder. The false suppresses the change
    // message, which would set nameTyped and stop the field from following later patches.
    nameField.setText(name == "INIT" ? juce::String() : name, false);
}

void PatchBrowser::textEditorTextChanged(juce::TextEditor& field)
{
    // Change messages come only from typing: the browser fills the field without one.
    if (&field == &nameField) nameTyped = true;
    if (&field != &searchField) return;
    // Change messages arrive after the fact; one for text already listed
    // (a clear the browser made itself) changes nothing.
    if (field.getText() == listedQuery) return;
    // Spaces alone do not count as a search and bring back the category's list. The first row is
    // selected without being loaded, so typing does not change the sound.
    searching = field.getText().trim().isNotEmpty();
    rebuild();
    selected = entries.empty() ? -1 : 0;
    viewport.setViewPosition(0, 0);
    showSelected();
}

void PatchBrowser::textEditorReturnKeyPressed(juce::TextEditor& field)
{
    if (&field == &nameField)
        doSave(false);
    else if (&field == &renameField)
        doRename();
    else if (&field == &searchField)
    {
        // The list may still be the one before the last keystroke.
        textEditorTextChanged(field);
        // This is where a search result gets loaded. The browser stays open, so further hits can
        // be tried.
        if (selected >= 0) choose(selected, false);
    }
}

void PatchBrowser::textEditorEscapeKeyPressed(juce::TextEditor& field)
{
    if (&field == &renameField)
    {
        // Escape goes back one step at a time: it abandons a rename or empties the search first,
        // and closes the browser only when there is neither to undo in the field that has the
        // focus.
        renaming = false;
        renameField.setVisible(false);
        showSelected();
        grabKeyboardFocus();
    }
    else if (&field == &searchField && field.getText().isNotEmpty())
    {
        // listedQuery still holds the old text here, so the direct call lists the category at
        // once. A change message arriving later then finds its text already listed.
        field.clear();
        textEditorTextChanged(field);
    }
    else
        hide();
}

} // namespace pl
