/*
 * Turns encoder steps, clicks and button numbers into mode, page and browsing changes, parameter
 * writes and patch operations. The surface's mode decides what a turn or a click means, whereas
 * buttons act by number and only MENU and BACK look at the mode. Turning while browsing merely
 * marks a patch as pending in the surface, and a click takes that mark and posts the load.
 * Parameter writes, hold, panic and eruption go to the host at once, while patch operations are
 * posted and run later. Input that gets past the first checks ends by waking the surface thread,
 * so the new state is drawn without waiting out its pause.
 */
#include "surface/SurfaceControls.h"

#include "params/Choices.h"
#include "params/Pages.h"
#include "params/ValueFormat.h"
#include "patches/Categories.h"
#include "surface/ControllerLayout.h"
#include "surface/Surface.h"

#include <algorithm>
#include <cmath>

namespace pl
{
namespace
{

// MUTATE and UNDO held this long do the bigger thing.
constexpr double kLongPressMs = 600.0;
// Amounts handed to the host's mutate: the first two for a short and a long MUTATE press, the
// third for RANDOMIZE in the menu.
constexpr float kSmallMutation = 0.12f;
constexpr float kBigMutation = 0.35f;
constexpr float kRandomize = 0.6f;
// The encoder skips at most this many empty places looking for a patch.
constexpr int kMaxSkips = 33;

// Positions of the menu cursor, which menuClick switches on. The encoder keeps the cursor below
// kNumMenuItems, so an item added here is reachable only if that count covers it.
constexpr int kMenuSave = 0, kMenuInit = 1, kMenuRandomize = 2, kMenuPanic = 3, kMenuQuality = 4,
              kMenuTakeover = 5, kMenuAbout = 6;

juce::String choiceName(int param, float value)
{
    const auto& choices = params()[(size_t)param].choices;
    // Rounds to the nearest choice and clamps to the list: with three choices, 1.6 gives index 2
    // and so does 5.0. An empty list gives index 0, for which a StringArray returns an empty
    // string.
    const int k = juce::jlimit(0, std::max(0, choices.size() - 1), (int)std::lround(value));
    return choices[k];
}

} // namespace

// ---- Encoder ------------------------------------------------------------------

void SurfaceControls::browseBy(int steps, double t)
{
    // A pending patch is the starting point, so successive turns add up before anything loads.
    // With none pending, browsing starts at the sound being played; its index may be -1, from
    // which one step clockwise lands on patch 0.
    int category = surface.getBrowseCategory(), index = surface.getBrowseIndex();
    if (index < 0 || category < 0)
    {
        const auto identity = host.sound();
        category = juce::jlimit(0, kNumCategories - 1, identity.category);
        index = std::max(-1, identity.index);
    }
    const int direction = steps > 0 ? 1 : -1;
    // Each step makes its own search, so a fast turn crosses category borders correctly: from the
    // last patch of a category, two steps clockwise reach patch 1 of the next one if it holds at
    // least two.
    for (int s = 0; s < std::abs(steps); ++s)
    {
        int c = category, i = index;
        bool found = false;
        // An empty category costs one try. Going up, i becomes 0, which is not below a count of 0,
        // and the next try moves on again; going down, i becomes -1 and the next try steps to the
        // category before. The limit ends the search when no category holds a patch.
        for (int tries = 0; tries < kMaxSkips && !found; ++tries)
        {
            i += direction;
            if (i >= surface.sources().patchCount(c))
            {
                c = (c + 1) % kNumCategories;
                i = 0;
            }
            else if (i < 0)
            {
                c = (c + kNumCategories - 1) % kNumCategories;
                i = surface.sources().patchCount(c) - 1;
            }
            found = i >= 0 && i < surface.sources().patchCount(c);
        }
        // Leaves before the surface is touched, so the mode and the pending patch stay as they
        // were.
        if (!found) return; // nothing anywhere to browse
        category = c;
        index = i;
    }
    // Nothing loads here: the patch is only pending, and the false says that the category pot did
    // not choose it.
    surface.setBrowse(category, index, false, t);
    surface.setMode(kModeBrowse, t);
}

void SurfaceControls::encoder(int steps)
{
    if (steps == 0) return;
    const double t = surface.now();
    switch (surface.getMode())
    {
        case kModeHome:
        case kModeBrowse:
            browseBy(steps, t);
            break;
        case kModeMenu:
            // The menu stops at both ends instead of wrapping: on the last item, further clockwise
            // steps change nothing.
            cursor = juce::jlimit(0, kNumMenuItems - 1, cursor.load() + steps);
            break;
        case kModeSave:
            // One call flips the choice once, whatever its direction or number of steps. Outside
            // the user category the choice cannot be changed.
            if (host.sound().category == kUserCategory) overwriteChoice = overwriteChoice.load() == 0 ? 1 : 0;
            break;
        case kModeAbout:
            surface.setMode(kModeHome, t);
            break;
        default:
            break;
    }
    surface.notify();
}

void SurfaceControls::encoderClick()
{
    const double t = surface.now();
    switch (surface.getMode())
    {
        case kModeHome:
            // Enters browsing without choosing a patch, so a second click with no turn between
            // finds index -1 and just goes home.
            surface.setMode(kModeBrowse, t);
            break;
        case kModeMenu:
            menuClick(t);
            break;
        case kModeSave:
        {
            const auto identity = host.sound();
            // The category is tested again at the click, because the sound may have changed since
            // the choice was set.
            const bool overwrite = overwriteChoice.load() != 0 && identity.category == kUserCategory;
            // Capturing this is allowed because post drops the work once the surface is gone, and
            // these controls are a member of it. The name is the one at the click; the overlay
            // reads the name again after the save, so it shows what the host then calls the sound.
            surface.post(
                [this, name = identity.name, overwrite]
                {
                    if (host.saveCurrentAsUser(name, overwrite))
                        surface.showOverlay("SAVED", host.sound().name, kOverlayText, -1);
                    else
                        surface.showOverlay("NOT SAVED", "the disk refused", kOverlayText, -1);
                });
            surface.setMode(kModeHome, t);
            break;
        }
        case kModeBrowse:
        {
            const int category = surface.getBrowseCategory();
            // Taking the index is an atomic exchange that leaves -1 behind, so one pending choice
            // is handed out only once.
            const int index = surface.takeBrowseIndex();
            if (index >= 0 && surface.sources().patchCount(category) > 0)
            {
                auto& target = host;
                surface.post([&target, category, index] { target.loadPatch(category, index); });
            }
            surface.setMode(kModeHome, t);
            break;
        }
        case kModeAbout:
            surface.setMode(kModeHome, t);
            break;
        default:
            break;
    }
    surface.notify();
}

void SurfaceControls::menuClick(double t)
{
    // Posted work captures this reference to the host and needs nothing of the controls.
    auto& target = host;
    switch (cursor.load())
    {
        case kMenuSave:
            // Overwriting is preselected for a sound already in the user category; any other sound
            // starts, and stays, at saving a new one.
            overwriteChoice = host.sound().category == kUserCategory ? 1 : 0;
            surface.setMode(kModeSave, t);
            break;
        case kMenuInit:
            surface.post([&target] { target.initPatch(); });
            surface.setMode(kModeHome, t);
            surface.showOverlay("INIT PATCH", "a plain saw to start from", kOverlayText, -1);
            break;
        case kMenuRandomize:
            // The mode is left alone, so the menu stays open and another click randomizes again.
            surface.post([&target] { target.mutate(kRandomize); });
            surface.showOverlay("RANDOMIZE", "UNDO takes it back", kOverlayText, -1);
            break;
        case kMenuPanic:
            host.panic();
            surface.showOverlay("PANIC", "every voice stopped", kOverlayText, -1);
            break;
        case kMenuQuality:
        {
            // The wanted value is settled at the click and carried along, so the posted work sets
            // a definite state rather than toggling whatever it finds.
            const bool high = !host.isHighQuality();
            surface.post([&target, high] { target.setHighQuality(high); });
            break;
        }
        case kMenuTakeover:
            surface.setTakeover((surface.getTakeover() + 1) % 3);
            break;
        case kMenuAbout:
            surface.setMode(kModeAbout, t);
            break;
        default:
            break;
    }
}

// ---- Buttons ------------------------------------------------------------------

void SurfaceControls::button(int number, bool down)
{
    if (number < button::kFirst || number > button::kLast) return;
    const double t = surface.now();
    if (down)
        buttonPressed(number, t);
    else
        buttonReleased(number, t);
    surface.notify();
}

void SurfaceControls::stepSection(int section)
{
    const int first = firstPageOfSection(section);
    if (section == surface.getSection())
    {
        // Pressing the current section again goes to its next page and wraps: with first page 4
        // and three pages, page 6 gives 4 + (6 - 4 + 1) % 3 = 4. The minimum of 1 prevents a
        // division by zero.
        const int count = std::max(1, pagesInSection(section));
        surface.selectPage(first + (surface.getPage() - first + 1) % count);
        return;
    }
    const int remembered = surface.getLastPageOfSection(section);
    // The remembered page counts only if it exists and belongs to this section; the range test
    // must come first, as it guards the lookup. Without the section test, the 0 the records start
    // with could open another section's page.
    const bool inSection = juce::isPositiveAndBelow(remembered, (int)pages().size()) &&
                           pages()[(size_t)remembered].section == section;
    surface.selectPage(inSection ? remembered : first);
}

void SurfaceControls::buttonPressed(int number, double t)
{
    auto& target = host;
    // Section buttons are numbered in a row, so the distance from the first one is the section.
    if (number >= button::kFirstSection && number < button::kFirstSection + kNumSections)
    {
        stepSection(number - button::kFirstSection);
        return;
    }
    switch (number)
    {
        case button::kHold:
        {
            const bool wasOn = host.isHolding();
            host.setHold(!wasOn);
            surface.showOverlay("HOLD", wasOn ? "off" : "notes stay on: play a new chord to replace them",
                                kOverlayText, -1);
            break;
        }
        case button::kOnOff:
        {
            const auto& page = pages()[(size_t)surface.getPage()];
            // A page without a switch parameter ignores ON/OFF.
            if (page.switchParam < 0) break;
            const bool turnOn = host.value(page.switchParam) < 0.5f;
            host.setValue(page.switchParam, turnOn ? 1.0f : 0.0f);
            surface.showOverlay(page.title, turnOn ? "ON" : "OFF", kOverlayText, -1);
            break;
        }
        case button::kPage:
            // Passing the current section makes stepSection take its next-page branch.
            stepSection(surface.getSection());
            break;
        case button::kVoice:
        {
            const int next = ((int)std::lround(host.value(pid::v_mode)) + 1) % 3;
            host.setValue(pid::v_mode, (float)next);
            surface.showOverlay("VOICE", choice::kVoiceModes[(size_t)next], kOverlayText, -1);
            break;
        }
        case button::kGlide:
        {
            // Any glide mode other than 0 is switched off. From off, voice mode 2 selects glide
            // mode 2 and the other voice modes select 1, so the mode before switching off is not
            // restored.
            if (std::lround(host.value(pid::v_gmode)) != 0)
            {
                host.setValue(pid::v_gmode, 0.0f);
                surface.showOverlay("GLIDE", "OFF", kOverlayText, -1);
                break;
            }
            const bool legato = std::lround(host.value(pid::v_mode)) == 2;
            const int glideMode = legato ? 2 : 1;
            host.setValue(pid::v_gmode, (float)glideMode);
            surface.showOverlay("GLIDE",
                                juce::String(choice::kGlideModes[(size_t)glideMode]) + "  " +
                                    surface.sources().format(pid::v_glide, host.value(pid::v_glide), false),
                                kOverlayText, -1);
            break;
        }
        case button::kMenu:
            // Reset before the mode changes, so the menu opens on its first item.
            cursor = 0;
            surface.setMode(surface.getMode() == kModeMenu ? kModeHome : kModeMenu, t);
            break;
        case button::kBack:
            if (surface.getMode() != kModeHome)
                surface.setMode(kModeHome, t);
            else
                surface.clearOverlay();
            // Done in every mode, home included, so that a patch still waiting for its preview is
            // not loaded after BACK.
            surface.takeBrowseIndex(); // nothing pending any more
            break;
        case button::kFltEnv:
            surface.setBank((surface.getBank() + 1) % kNumFeBanks);
            break;
        case button::kArp:
        {
            const bool turnOn = host.value(pid::arp_on) < 0.5f;
            host.setValue(pid::arp_on, turnOn ? 1.0f : 0.0f);
            surface.showOverlay("ARP",
                                turnOn ? choiceName(pid::arp_mode, host.value(pid::arp_mode)) + "  " +
                                             choiceName(pid::arp_rate, host.value(pid::arp_rate))
                                       : juce::String("OFF"),
                                kOverlayText, -1);
            break;
        }
        case button::kSave:
            overwriteChoice = host.sound().category == kUserCategory ? 1 : 0;
            surface.setMode(kModeSave, t);
            break;
        case button::kErupt:
            if (host.value(pid::gy_on) > 0.5f)
            {
                host.requestEruption();
                surface.showOverlay("ERUPTION", "", kOverlayEruption, -1);
            }
            else
                surface.showOverlay("GEYSER IS OFF", "MOTION > GEYSER > ON/OFF", kOverlayText, -1);
            break;
        case button::kMutate:
            // Only the time is kept: the size of the step depends on how long the button is held,
            // so the work waits for the release.
            mutatePressed = t;
            break;
        case button::kUndo:
            undoPressed = t;
            break;
        case button::kCompare:
        {
            const bool on = !host.isComparing();
            surface.post([&target, on] { target.setCompare(on); });
            surface.showOverlay("COMPARE", on ? "the patch as stored" : "your edit", kOverlayText, -1);
            break;
        }
        default:
            break;
    }
}

void SurfaceControls::buttonReleased(int number, double t)
{
    auto& target = host;
    if (number == button::kMutate)
    {
        // The exchange clears the press, so a second release, or one without a press, does
        // nothing.
        const double pressed = mutatePressed.exchange(-1.0);
        if (pressed < 0.0) return;
        // Exactly 600 ms already counts as long: pressed at 1000 and released at 1600 mutates by
        // 0.35, released at 1599 by 0.12.
        const bool big = t - pressed >= kLongPressMs;
        const float amount = big ? kBigMutation : kSmallMutation;
        surface.post([&target, amount] { target.mutate(amount); });
        surface.showOverlay("MUTATE", big ? "a big step" : "a small step", kOverlayText, -1);
    }
    else if (number == button::kUndo)
    {
        const double pressed = undoPressed.exchange(-1.0);
        if (pressed < 0.0) return;
        // Decided at the release with the same limit as MUTATE, then carried into the posted work,
        // so a delay on the message thread cannot turn an undo into a redo.
        const bool redo = t - pressed >= kLongPressMs;
        surface.post(
            [&target, redo]
            {
                if (redo)
                    target.redo();
                else
                    target.undo();
            });
        surface.showOverlay(redo ? "REDO" : "UNDO", "", kOverlayText, -1);
    }
}

} // namespace pl
