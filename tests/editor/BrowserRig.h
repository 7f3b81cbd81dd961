#pragma once

// A patch browser on a real processor and library, in a window on the
// (virtual) display, with a scratch user folder of real patch files, and a
// small factory bank of four patches in each category. Mouse and keys go in
// through the window's peer, as the windowing system delivers them, so hit
// testing, focus, click counting and the text fields' own key handling all
// take part.

#include "editor/LookAndFeel.h"
#include "editor/PatchBrowser.h"

#include "patches/Categories.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace juce
{
// The framework's own dispatch of one pending message (declared inside its
// message manager, not in a header).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace pl::test
{

inline constexpr int kPerCategory = 4;

// DesktopAtoms.cpp: makes the virtual display look enough like a desktop
// for the framework to open windows on it.
void prepareDesktopAtoms();

// Four patches per category, "<Category> <i>", each with its own macro labels.
inline void smallBank(std::vector<Patch>& bank)
{
    for (int c = 0; c < kNumFactoryCategories; ++c)
        for (int i = 0; i < kPerCategory; ++i)
        {
            auto p = Patch::init();
            p.name = juce::String(kCategoryNames[(size_t)c]) + " " + juce::String(i);
            p.category = c;
            for (int k = 0; k < kNumMacros; ++k)
                p.macroNames[(size_t)k] =
                    "C" + juce::String(c) + "P" + juce::String(i) + "M" + juce::String(k);
            bank.push_back(p);
        }
}

// A user folder of its own inside the test program's scratch home, removed
// (with any write protection a test put on it) at the end.
class UserFolder
{
public:
    UserFolder() : folder(juce::File("~").getChildFile("browser-" + juce::Uuid().toString())) {}
    ~UserFolder()
    {
        unprotect();
        folder.deleteRecursively();
    }
    const juce::File& get() const noexcept { return folder; }

    // Makes the folder refuse new files. The permission bits are enough for
    // an ordinary user; root ignores them, so there the folder is also made
    // immutable. False when neither works on this file system.
    bool protect()
    {
        folder.createDirectory();
        folder.setReadOnly(true, false);
        if (!writable()) return true;
        immutable =
            std::system(("chattr +i '" + folder.getFullPathName() + "' 2>/dev/null").toRawUTF8()) == 0;
        return !writable();
    }
    void unprotect()
    {
        if (immutable) (void)std::system(("chattr -i '" + folder.getFullPathName() + "'").toRawUTF8());
        immutable = false;
        folder.setReadOnly(false, false);
    }

private:
    bool writable() const
    {
        const auto probe = folder.getChildFile(".probe");
        const bool ok = probe.replaceWithText("x");
        probe.deleteFile();
        return ok;
    }

    juce::File folder;
    bool immutable = false;
};

// Runs what the message queue holds: the text fields tell their listeners
// about changes, Return and Escape through posted messages.
inline void pump()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

class BrowserRig
{
public:
    static constexpr int kWidth = 1200, kHeight = 800;

    explicit BrowserRig(bool inWindow = true)
    {
        window.setLookAndFeel(&lookAndFeel);
        window.setOpaque(true);
        window.setBounds(0, 0, kWidth, kHeight);
        window.addChildComponent(browser);
        browser.setBounds(window.getLocalBounds());
        browser.onClose = [this] { ++closes; };
        if (inWindow)
        {
            prepareDesktopAtoms();
            window.addToDesktop(0);
            window.setVisible(true);
            pump();
        }
    }
    ~BrowserRig()
    {
        if (window.isOnDesktop()) window.removeFromDesktop();
        window.setLookAndFeel(nullptr);
    }

    void addUser(const juce::String& name)
    {
        auto p = Patch::init();
        p.name = name;
        p.macroNames[0] = "U-" + name;
        ASSERT_GE(library.saveUser(p, {}), 0) << name.toStdString();
    }

    // Opens the browser, finishes its fade at once, and lets it take in
    // the user folder it reads again in the background.
    void open(bool forSaving = false)
    {
        browser.open(forSaving);
        juce::Desktop::getInstance().getAnimator().cancelAnimation(&browser, true);
        while (browser.isRescanning())
            juce::Thread::sleep(1);
        browser.tick();
        pump();
    }

    PatchBrowser::Geometry geometry() const { return PatchBrowser::geometryFor(kWidth, kHeight); }

    // The centre of card i in window coordinates, from the documented grid:
    // column i mod 3 at 204 pixels, row i / 3 at 54, inside the viewport.
    juce::Point<float> cardCentre(int i)
    {
        auto& viewport = browser.getViewport();
        const float x = (float)(geometry().viewport().getX() + (i % 3) * 204 + 98);
        const float y =
            (float)(geometry().viewport().getY() + (i / 3) * 54 + 23 - viewport.getViewPositionY());
        return {x, y};
    }
    juce::Point<float> centreOf(juce::Rectangle<int> r) const { return r.getCentre().toFloat(); }

    juce::ComponentPeer& peer() { return *window.getPeer(); }

    void mouse(juce::Point<float> at, bool down)
    {
        time += 30;
        peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }
    void moveTo(juce::Point<float> at) { mouse(at, false); }
    void click(juce::Point<float> at)
    {
        time += 1000; // well apart from any earlier click
        moveTo(at);
        mouse(at, true);
        mouse(at, false);
        pump();
    }
    void doubleClick(juce::Point<float> at)
    {
        time += 1000;
        moveTo(at);
        mouse(at, true);
        mouse(at, false);
        mouse(at, true);
        mouse(at, false);
        pump();
    }

    // A key as the window's peer hands it on: to the component with the
    // keyboard focus, then up through its parents.
    void key(const juce::KeyPress& k)
    {
        peer().handleKeyPress(k);
        pump();
    }
    void key(int code, juce::ModifierKeys mods = {}) { key(juce::KeyPress(code, mods, 0)); }
    void type(const juce::String& text)
    {
        for (auto c : text)
            key(juce::KeyPress((int)c, {}, c));
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> out;
        for (const auto& e : browser.getEntries())
            out.push_back(e.name);
        return out;
    }
    std::vector<juce::String> userFiles() const
    {
        std::vector<juce::String> out;
        for (const auto& f : folder.get().findChildFiles(juce::File::findFiles, false, "*"))
            out.push_back(f.getFileName());
        std::sort(out.begin(), out.end());
        return out;
    }
    PatchBrowser::ActionButton& button(PatchBrowser::Button b) { return browser.getButton(b); }
    juce::Point<float> buttonCentre(PatchBrowser::Button b) const { return centreOf(geometry().button(b)); }

    UserFolder folder;
    PatchLibrary library{folder.get(), smallBank};
    PumicelightProcessor processor{library};
    PumicelightLookAndFeel lookAndFeel; // the editor's, as the shell sets it
    juce::Component window;
    PatchBrowser browser{processor, library};
    int closes = 0;
    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace pl::test
