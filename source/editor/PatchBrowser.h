#pragma once

// The editor's overlay for finding, auditioning, saving, renaming and
// deleting patches. It covers the whole editor content, dims what lies
// beneath and draws a centred panel with three columns: the categories, the
// card grid under a search field, and the selected patch's details with the
// rename, delete and save actions.
//
// It reads patches from the library and changes the current sound only
// through the processor's patch operations. Everything here runs on the
// message thread; the processor's current patch is read under its lock and
// the user list under the library's, never both at once.
//
// Created hidden; open() shows it, and while visible it follows the
// library's user revision and the processor's patch counter on a timer of
// its own, so patches saved or loaded elsewhere (the controller's PATCH knob,
// another instance) move the list and the selection.

#include "params/ParamIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pl
{

class PatchLibrary;
class PumicelightProcessor;

class PatchBrowser : public juce::Component, public juce::TextEditor::Listener, private juce::Timer
{
public:
    // One card: a library patch addressed by (category, index).
    struct Entry
    {
        int category = 0;
        int index = 0;
        juce::String name;
    };

    // The card grid inside the viewport: three columns of 196 x 46 cards
    // with gaps of 8.
    class Grid : public juce::Component
    {
    public:
        explicit Grid(PatchBrowser& owner);

        static constexpr int kColumns = 3;
        static constexpr int kCellWidth = 196, kCellHeight = 46;
        static constexpr int kPitchX = 204, kPitchY = 54;
        static constexpr int kWidth = 612;

        // The card under a point of the grid, or -1.
        int cardAt(juce::Point<float> p) const;
        static juce::Rectangle<int> cardBounds(int card);
        int getHovered() const noexcept { return hovered; }

        void paint(juce::Graphics&) override;
        void mouseMove(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void mouseDoubleClick(const juce::MouseEvent&) override;

    private:
        void setHovered(int card);

        PatchBrowser* browser;
        int hovered = -1;
    };

    // A flat button drawn in the theme: label, action, and hovered, pressed
    // and danger flags. Disabled buttons draw faint and do nothing.
    class ActionButton : public juce::Component
    {
    public:
        ActionButton(juce::String label, bool danger);

        juce::String label;
        std::function<void()> action;
        bool hovered = false, pressed = false, danger = false;

        void paint(juce::Graphics&) override;
        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
    };

    enum Button
    {
        saveAsNew,
        overwrite,
        rename,
        remove,
        showFolder,
        initSound,
        close,
        numButtons
    };

    // Where everything sits for a browser of width w and height h.
    struct Geometry
    {
        int W = 0, H = 0;    // the panel's extent before its margins
        int x0 = 0, y0 = 0;  // the panel's origin
        int b = 0;           // the panel's bottom
        int cx = 0, cw = 0;  // the right column
        int hw = 0, cx2 = 0; // half a right column, and where the second half starts

        juce::Rectangle<int> panel() const { return {x0, y0, W - 80, H - 60}; }
        juce::Rectangle<int> searchField() const { return {x0 + 260, y0 + 22, 420, 34}; }
        juce::Rectangle<int> viewport() const { return {x0 + 260, y0 + 74, 622, std::max(0, H - 178)}; }
        juce::Rectangle<int> renameField() const { return {cx, y0 + 110, std::max(0, cw), 34}; }
        juce::Rectangle<int> nameField() const { return {cx, b - 228, std::max(0, cw), 34}; }
        juce::Rectangle<int> categoryRow(int i) const { return {x0 + 20, y0 + 74 + 34 * i, 220, 30}; }
        juce::Rectangle<int> button(Button which) const;
    };
    static Geometry geometryFor(int width, int height);

    // The accent colour of a category: a step of the prism ramp for the
    // factory categories, the theme's accent for User.
    static juce::Colour accent(int category);

    // The browser works on `processor`'s current sound and lists `library`
    // (the processor's own: processor.getLibrary()). Both outlive it.
    PatchBrowser(PumicelightProcessor& processor, PatchLibrary& library);
    ~PatchBrowser() override;

    // Called after the browser hid itself (CLOSE, Escape, Return, a click
    // outside the panel, a double click on a card). May be empty.
    std::function<void()> onClose;

    // Shows the browser on the current patch's category, fading in; for
    // saving, the name field takes the keyboard focus.
    void open(bool forSaving);

    // Hides the browser and calls onClose.
    void hide();

    void rebuild();
    void showSelected();
    void choose(int row, bool close);
    void doSave(bool overwrite);
    void doRename();
    void doDelete();
    void browseCategory(int category);

    // Follows the library's user list and the processor's current patch;
    // the browser's timer calls it about 31 times a second while visible.
    void tick();

    // True while the user folder is being read again after open(); the
    // list follows when it is done.
    bool isRescanning() const { return rescanner.isThreadRunning(); }

    // The clock the status line's 6-second display is timed by (milliseconds);
    // tests move their own.
    void setClock(std::function<double()> millisecondsNow) { clock = std::move(millisecondsNow); }

    // What the browser shows, for the editor's tests and tools.
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    int getSelected() const noexcept { return selected; }
    int getBrowseCategory() const noexcept { return category; }
    bool isSearching() const noexcept { return searching; }
    bool isRenaming() const noexcept { return renaming; }
    bool isConfirmingDelete() const noexcept { return confirmDelete; }
    const juce::String& getStatus() const noexcept { return status; }
    bool isStatusError() const noexcept { return statusIsError; }
    bool isStatusShown() const;
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::TextEditor& getRenameField() noexcept { return renameField; }
    ActionButton& getButton(Button which) noexcept { return *buttons[(size_t)which]; }
    Grid& getGrid() noexcept { return grid; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void visibilityChanged() override;

    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

private:
    void timerCallback() override { tick(); }
    void setStatus(const juce::String& text, bool error);
    void clearSearch();
    void scrollRowNearTop(int row);
    int rowOfCurrent() const;
    bool selectedIsUser() const;
    bool canOverwrite() const;
    void setupField(juce::TextEditor& field, const juce::String& placeholder, int maxLength);
    void showFolderAction();
    void followCurrentName();
    void initSoundAction();

    void paintCategories(juce::Graphics&, const Geometry&, int currentCategory);
    void paintDetails(juce::Graphics&, const Geometry&);
    void paintStatusLine(juce::Graphics&, const Geometry&);

    PumicelightProcessor& processor;
    PatchLibrary& library;

    juce::TextEditor searchField, nameField, renameField;
    Grid grid{*this};
    juce::Viewport viewport;
    std::array<std::unique_ptr<ActionButton>, numButtons> buttons;

    std::vector<Entry> entries;
    int category = 0;
    int selected = -1;
    bool searching = false;
    bool renaming = false;
    bool confirmDelete = false;
    bool nameTyped = false; // the save name is the musician's own, no longer the current patch's
    std::int64_t seenRevision = -1;
    std::int64_t seenPatchCount = -1;
    juce::String listedQuery; // the search text the entries were built from
    std::array<juce::String, kNumMacros> selectedMacros;

    juce::String status;
    bool statusIsError = false;
    double statusTime = 0.0;
    bool statusWasShown = false; // so the line is repainted once when it expires

    std::function<double()> clock;

    // Reads the user folder on a thread of its own: with many user patches
    // that takes far longer than opening may, and the list follows the
    // library's revision anyway.
    class Rescanner : public juce::Thread
    {
    public:
        explicit Rescanner(PatchLibrary& l) : juce::Thread("Patch rescan"), library(l) {}
        void run() override;

    private:
        PatchLibrary& library;
    };
    Rescanner rescanner{library};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchBrowser)
};

} // namespace pl
