// The controller's input side: what the device's messages, the pots, the
// encoder and the buttons do, the three ways a pot takes over a value it does
// not match, and the editor replica's knobs. Device input runs on the MIDI
// input thread, the replica's on the message thread, host-routed messages on
// the surface thread (queued by the audio thread). None of it draws: it
// stores atomics or the overlay, sets parameters through the host processor and
// posts patch operations to the message thread.

#include "surface/Surface.h"

#include "params/Choices.h"
#include "params/Pages.h"
#include "patches/Categories.h"
#include "surface/ControllerMessages.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace pl
{
namespace
{

// A pot's value counts as changed elsewhere (editor, automation, a patch
// load) when it moved this far from what the pot last wrote.
constexpr float kMovedElsewhere = 2.0f / 127.0f;
// Close enough for a pot to pick a value up.
constexpr float kPickupTolerance = 1.5f / 127.0f;
// Once a scaled value has overtaken the pot, only a near-exact meeting engages.
constexpr float kOvertakenTolerance = 0.0001f;
// MUTATE and UNDO held this long do the bigger thing.
constexpr double kLongPressMs = 600.0;
constexpr float kSmallMutation = 0.12f;
constexpr float kBigMutation = 0.35f;
constexpr float kRandomize = 0.6f;
// The encoder skips at most this many empty places looking for a patch.
constexpr int kMaxSkips = 33;

constexpr int kButtonHold = 11, kButtonOnOff = 12, kButtonPage = 13, kButtonVoice = 14, kButtonGlide = 15,
              kButtonMenu = 16, kButtonBack = 17, kButtonBank = 18, kButtonArp = 19, kButtonSave = 20,
              kButtonErupt = 21, kButtonMutate = 22, kButtonCompare = 23, kButtonUndo = 24;
constexpr int kFirstSectionButton = 2;
constexpr int kMenuSave = 0, kMenuInit = 1, kMenuRandomize = 2, kMenuPanic = 3, kMenuQuality = 4,
              kMenuTakeover = 5, kMenuAbout = 6;

juce::String choiceName(int param, float value)
{
    const auto& choices = params()[(size_t)param].choices;
    const int k = juce::jlimit(0, std::max(0, choices.size() - 1), (int)std::lround(value));
    return choices[k];
}

} // namespace

// ---- Messages ---------------------------------------------------------------

void Surface::handleMessage(const juce::MidiMessage& message)
{
    if (message.isSysEx())
    {
        handleSysEx(message.getSysExData(), message.getSysExDataSize());
        return;
    }
    if (!isControllerMessage(message)) return;
    noteControllerActivity(now());
    const int number = message.getControllerNumber();
    const int value = message.getControllerValue();
    if (number == kEncoderTurnController)
        encoder(64 - value);
    else if (number == kEncoderPushController)
    {
        if (value > 63) encoderClick();
    }
    else if (number >= kFirstPotController && number < kFirstPotController + kPotCount)
        pot(number - kFirstPotController, value);
    else if (number >= kFirstButtonController && number <= kLastButtonController)
        button(number, value > 63);
    notify();
}

void Surface::handleSysEx(const std::uint8_t* data, int size)
{
    if (data == nullptr || size < kControllerSysExHeaderSize ||
        !std::equal(std::begin(kControllerSysExId), std::end(kControllerSysExId), data))
        return;
    const auto command = data[3];
    // The device lost its screens (it restarted, or it was plugged into
    // another port): everything goes again.
    if (command == kRedrawRequestCommand) transfer.requestResync();
    // Where the pots stand (the device reports them when it starts): the
    // takeover needs to know, but nothing changes value until a pot moves.
    if (command == kPotPositionsCommand)
    {
        const int count = std::min(size - kControllerSysExHeaderSize, kNumPots);
        for (int p = 0; p < count; ++p)
            pots[(size_t)p].position = data[kControllerSysExHeaderSize + p] & 0x7f;
    }
    notify();
}

void Surface::queueHostMessage(const juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 3) return;
    const auto* raw = message.getRawData();
    const auto scope = hostQueue.write(1);
    if (scope.blockSize1 + scope.blockSize2 < 1) return; // full: the surface thread is behind
    auto& slot = hostMessages[(size_t)(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    slot = {raw[0], raw[1], raw[2]};
    notify();
}

void Surface::drainHostMessages()
{
    for (;;)
    {
        std::array<std::uint8_t, 3> bytes{};
        {
            const auto scope = hostQueue.read(1);
            if (scope.blockSize1 + scope.blockSize2 < 1) return;
            bytes = hostMessages[(size_t)(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }
        handleMessage(juce::MidiMessage(bytes[0], bytes[1], bytes[2]));
    }
}

// ---- Pots ---------------------------------------------------------------------

void Surface::pot(int p, int value)
{
    if (!juce::isPositiveAndBelow(p, kNumPots)) return;
    const double t = now();
    const int v = juce::jlimit(0, 127, value);
    notePotMoved(p, t);
    auto& record = pots[(size_t)p];
    const int target = potTarget(p);

    if (target == kPageSelectorTarget)
    {
        record.position = v;
        const int count = (int)pages().size();
        const int page = std::min(count - 1, v * count / 128);
        if (page != currentPage.load()) selectPage(page);
    }
    else if (target == kCategoryTarget)
    {
        record.position = v;
        const int category = kNumCategories * v / 128; // 127 is the user category
        // Time and flag first: the surface thread reads a pending index as
        // the sign that the rest is set.
        const bool otherCategory = category != browseCategory.load() || !categoryBrowse.load();
        browseTime = t;
        categoryBrowse = true;
        if (otherCategory)
        {
            browseCategory = category;
            browseIndex = 0;
        }
    }
    else if (target == kPatchTarget)
    {
        record.position = v;
        const bool categoryPending = browseIndex.load() >= 0 && categoryBrowse.load();
        const int category = categoryPending ? browseCategory.load() : host.sound().category;
        const int count = patchCount(category);
        if (count > 0) setBrowse(category, std::min(count - 1, v * count / 128), false, t);
    }
    else if (target < 0)
        record.position = v;
    else
        takeOver(p, target, v, t);

    if (p >= 15 && p <= 19) showOverlay("MIXER", "", kOverlayMixer, p - 15);
    if (p >= 20 && p <= 29) showOverlay("MACRO", "", kOverlayMacro, p - 20);
    notify();
}

void Surface::takeOver(int p, int param, int v, double)
{
    auto& record = pots[(size_t)p];
    const int m = takeover.load();
    const int old = record.position.exchange(v);
    const float cur = toNormalised(params()[(size_t)param], host.value(param));

    if (record.boundParam.load() != param)
    {
        record.boundParam = param;
        record.engaged = m == kTakeoverJump;
        record.lastSent = -1.0f;
        record.scaleRef = -1.0f;
    }

    const float lastSent = record.lastSent.load();
    const bool moved = lastSent >= 0.0f && std::abs(cur - lastSent) > kMovedElsewhere;
    if (m != kTakeoverJump && record.engaged.load() && moved) record.engaged = false;

    const float w = (float)v / 127.0f;
    if (record.engaged.load())
    {
        writePot(record, param, w);
        return;
    }

    const float scaleRef = record.scaleRef.load();
    const float base = (m == kTakeoverScale && scaleRef >= 0.0f && !moved) ? scaleRef : cur;
    const float prev = old >= 0 ? (float)old / 127.0f : -1.0f;
    const bool crossed = prev >= 0.0f && (w - base) * (prev - base) <= 0.0f;

    if (m == kTakeoverPickup)
    {
        if (crossed || std::abs(w - base) <= kPickupTolerance)
        {
            record.engaged = true;
            writePot(record, param, w);
        }
        return;
    }

    // SCALE (JUMP is always engaged).
    if (crossed)
    {
        record.engaged = true;
        writePot(record, param, w);
        return;
    }
    if (prev < 0.0f || v == old) return;
    const bool up = w > prev;
    float next = up ? base + (1.0f - base) * (w - prev) / (1.0f - prev) : base - base * (prev - w) / prev;
    next = juce::jlimit(0.0f, 1.0f, next);
    const bool behind = up ? next <= w : next >= w;
    const float tolerance = behind ? kPickupTolerance : kOvertakenTolerance;
    if (std::abs(next - w) <= tolerance)
    {
        record.engaged = true;
        writePot(record, param, w);
    }
    else
        writePot(record, param, next);
}

void Surface::writePot(PotRecord& record, int param, float normalised)
{
    host.setNormalised(param, normalised, true);
    record.scaleRef = normalised;
    record.lastSent = toNormalised(params()[(size_t)param], host.value(param));
}

void Surface::guiSetPot(int p, float normalised, bool gesture)
{
    if (!juce::isPositiveAndBelow(p, kNumPots)) return;
    const double t = now();
    notePotMoved(p, t);
    const float x = std::isfinite(normalised) ? juce::jlimit(0.0f, 1.0f, normalised) : 0.0f;
    const int target = potTarget(p);
    if (target >= 0)
        host.setNormalised(target, x, gesture);
    else if (target == kPageSelectorTarget)
    {
        const int count = (int)pages().size();
        selectPage(juce::jlimit(0, count - 1, (int)std::lround(x * (float)(count - 1))));
    }
    else if (target == kCategoryTarget)
        setBrowse((int)std::lround(16.0f * x), 0, true, t);
    else if (target == kPatchTarget)
    {
        const int category = host.sound().category;
        const int count = patchCount(category);
        if (count > 0) setBrowse(category, (int)std::lround(x * (float)(count - 1)), false, t);
    }
    notify();
}

void Surface::setTakeover(int newMode)
{
    const int m = juce::jlimit(kTakeoverJump, kTakeoverPickup, newMode);
    takeover = m;
    for (auto& record : pots)
        record.boundParam = -99;
    notify();
    host.storeTakeover(m);
}

// ---- Encoder ------------------------------------------------------------------

void Surface::browseBy(int steps, double t)
{
    int category = browseCategory.load(), index = browseIndex.load();
    if (index < 0 || category < 0)
    {
        const auto identity = host.sound();
        category = juce::jlimit(0, kNumCategories - 1, identity.category);
        index = std::max(-1, identity.index);
    }
    const int direction = steps > 0 ? 1 : -1;
    for (int s = 0; s < std::abs(steps); ++s)
    {
        int c = category, i = index;
        bool found = false;
        for (int tries = 0; tries < kMaxSkips && !found; ++tries)
        {
            i += direction;
            if (i >= patchCount(c))
            {
                c = (c + 1) % kNumCategories;
                i = 0;
            }
            else if (i < 0)
            {
                c = (c + kNumCategories - 1) % kNumCategories;
                i = patchCount(c) - 1;
            }
            found = i >= 0 && i < patchCount(c);
        }
        if (!found) return; // nothing anywhere to browse
        category = c;
        index = i;
    }
    setBrowse(category, index, false, t);
    setMode(kModeBrowse, t);
}

void Surface::encoder(int steps)
{
    if (steps == 0) return;
    const double t = now();
    switch (mode.load())
    {
        case kModeHome:
        case kModeBrowse:
            browseBy(steps, t);
            break;
        case kModeMenu:
            menuCursor = juce::jlimit(0, kNumMenuItems - 1, menuCursor.load() + steps);
            break;
        case kModeSave:
            if (host.sound().category == kUserCategory) saveOverwrite = saveOverwrite.load() == 0 ? 1 : 0;
            break;
        case kModeAbout:
            setMode(kModeHome, t);
            break;
        default:
            break;
    }
    notify();
}

void Surface::encoderClick()
{
    const double t = now();
    switch (mode.load())
    {
        case kModeHome:
            setMode(kModeBrowse, t);
            break;
        case kModeMenu:
            menuClick(t);
            break;
        case kModeSave:
        {
            const auto identity = host.sound();
            const bool overwrite = saveOverwrite.load() != 0 && identity.category == kUserCategory;
            post(
                [this, name = identity.name, overwrite]
                {
                    if (host.saveCurrentAsUser(name, overwrite))
                        showOverlay("SAVED", host.sound().name, kOverlayText, -1);
                    else
                        showOverlay("NOT SAVED", "the disk refused", kOverlayText, -1);
                });
            setMode(kModeHome, t);
            break;
        }
        case kModeBrowse:
        {
            const int category = browseCategory.load();
            const int index = browseIndex.exchange(-1);
            if (index >= 0 && patchCount(category) > 0)
            {
                auto& target = host;
                post([&target, category, index] { target.loadPatch(category, index); });
            }
            setMode(kModeHome, t);
            break;
        }
        case kModeAbout:
            setMode(kModeHome, t);
            break;
        default:
            break;
    }
    notify();
}

void Surface::menuClick(double t)
{
    auto& target = host;
    switch (menuCursor.load())
    {
        case kMenuSave:
            saveOverwrite = host.sound().category == kUserCategory ? 1 : 0;
            setMode(kModeSave, t);
            break;
        case kMenuInit:
            post([&target] { target.initPatch(); });
            setMode(kModeHome, t);
            showOverlay("INIT PATCH", "a plain saw to start from", kOverlayText, -1);
            break;
        case kMenuRandomize:
            post([&target] { target.mutate(kRandomize); });
            showOverlay("RANDOMIZE", "UNDO takes it back", kOverlayText, -1);
            break;
        case kMenuPanic:
            host.panic();
            showOverlay("PANIC", "every voice stopped", kOverlayText, -1);
            break;
        case kMenuQuality:
        {
            const bool high = !host.isHighQuality();
            post([&target, high] { target.setHighQuality(high); });
            break;
        }
        case kMenuTakeover:
            setTakeover((takeover.load() + 1) % 3);
            break;
        case kMenuAbout:
            setMode(kModeAbout, t);
            break;
        default:
            break;
    }
}

// ---- Buttons ------------------------------------------------------------------

void Surface::button(int number, bool down)
{
    if (number < kFirstButtonController || number > kLastButtonController) return;
    const double t = now();
    if (down)
        buttonPressed(number, t);
    else
        buttonReleased(number, t);
    notify();
}

void Surface::stepSection(int section)
{
    const int first = firstPageOfSection(section);
    if (section == currentSection.load())
    {
        const int count = std::max(1, pagesInSection(section));
        selectPage(first + (currentPage.load() - first + 1) % count);
        return;
    }
    const int remembered = getLastPageOfSection(section);
    const bool inSection = juce::isPositiveAndBelow(remembered, (int)pages().size()) &&
                           pages()[(size_t)remembered].section == section;
    selectPage(inSection ? remembered : first);
}

void Surface::buttonPressed(int number, double t)
{
    auto& target = host;
    if (number >= kFirstSectionButton && number < kFirstSectionButton + kNumSections)
    {
        stepSection(number - kFirstSectionButton);
        return;
    }
    switch (number)
    {
        case kButtonHold:
        {
            const bool wasOn = host.isHolding();
            host.setHold(!wasOn);
            showOverlay("HOLD", wasOn ? "off" : "notes stay on: play a new chord to replace them",
                        kOverlayText, -1);
            break;
        }
        case kButtonOnOff:
        {
            const auto& page = pages()[(size_t)currentPage.load()];
            if (page.switchParam < 0) break;
            const bool turnOn = host.value(page.switchParam) < 0.5f;
            host.setValue(page.switchParam, turnOn ? 1.0f : 0.0f);
            showOverlay(page.title, turnOn ? "ON" : "OFF", kOverlayText, -1);
            break;
        }
        case kButtonPage:
            stepSection(currentSection.load());
            break;
        case kButtonVoice:
        {
            const int next = ((int)std::lround(host.value(pid::v_mode)) + 1) % 3;
            host.setValue(pid::v_mode, (float)next);
            showOverlay("VOICE", choice::kVoiceModes[(size_t)next], kOverlayText, -1);
            break;
        }
        case kButtonGlide:
        {
            if (std::lround(host.value(pid::v_gmode)) != 0)
            {
                host.setValue(pid::v_gmode, 0.0f);
                showOverlay("GLIDE", "OFF", kOverlayText, -1);
                break;
            }
            const bool legato = std::lround(host.value(pid::v_mode)) == 2;
            const int glideMode = legato ? 2 : 1;
            host.setValue(pid::v_gmode, (float)glideMode);
            showOverlay("GLIDE",
                        juce::String(choice::kGlideModes[(size_t)glideMode]) + "  " +
                            format(pid::v_glide, host.value(pid::v_glide), false),
                        kOverlayText, -1);
            break;
        }
        case kButtonMenu:
            menuCursor = 0;
            setMode(mode.load() == kModeMenu ? kModeHome : kModeMenu, t);
            break;
        case kButtonBack:
            if (mode.load() != kModeHome)
                setMode(kModeHome, t);
            else
                clearOverlay();
            browseIndex = -1;
            break;
        case kButtonBank:
            setBank((bank.load() + 1) % kNumFeBanks);
            break;
        case kButtonArp:
        {
            const bool turnOn = host.value(pid::arp_on) < 0.5f;
            host.setValue(pid::arp_on, turnOn ? 1.0f : 0.0f);
            showOverlay("ARP",
                        turnOn ? choiceName(pid::arp_mode, host.value(pid::arp_mode)) + "  " +
                                     choiceName(pid::arp_rate, host.value(pid::arp_rate))
                               : juce::String("OFF"),
                        kOverlayText, -1);
            break;
        }
        case kButtonSave:
            saveOverwrite = host.sound().category == kUserCategory ? 1 : 0;
            setMode(kModeSave, t);
            break;
        case kButtonErupt:
            if (host.value(pid::gy_on) > 0.5f)
            {
                host.requestEruption();
                showOverlay("ERUPTION", "", kOverlayEruption, -1);
            }
            else
                showOverlay("GEYSER IS OFF", "MOTION > GEYSER > ON/OFF", kOverlayText, -1);
            break;
        case kButtonMutate:
            mutatePressed = t;
            break;
        case kButtonUndo:
            undoPressed = t;
            break;
        case kButtonCompare:
        {
            const bool on = !host.isComparing();
            post([&target, on] { target.setCompare(on); });
            showOverlay("COMPARE", on ? "the patch as stored" : "your edit", kOverlayText, -1);
            break;
        }
        default:
            break;
    }
}

void Surface::buttonReleased(int number, double t)
{
    auto& target = host;
    if (number == kButtonMutate)
    {
        const double pressed = mutatePressed.exchange(-1.0);
        if (pressed < 0.0) return;
        const bool big = t - pressed >= kLongPressMs;
        const float amount = big ? kBigMutation : kSmallMutation;
        post([&target, amount] { target.mutate(amount); });
        showOverlay("MUTATE", big ? "a big step" : "a small step", kOverlayText, -1);
    }
    else if (number == kButtonUndo)
    {
        const double pressed = undoPressed.exchange(-1.0);
        if (pressed < 0.0) return;
        const bool redo = t - pressed >= kLongPressMs;
        post(
            [&target, redo]
            {
                if (redo)
                    target.redo();
                else
                    target.undo();
            });
        showOverlay(redo ? "REDO" : "UNDO", "", kOverlayText, -1);
    }
}

} // namespace pl
