/*
 * Holds the controller's navigation state and turns it, once per round, into screen pictures.
 * Input handlers store pages, modes, browsing and overlays, then mostly wake the screen thread;
 * step() picks the changes up, copies the meters, freezes everything into a SurfaceView and has it
 * drawn, published and, if this instance owns an open device, sent. Simple state is atomic and the
 * overlay has its own lock, while the meter copies belong to the round alone. Patch loads leave
 * the round through post() and run on the message thread.
 */
#include "surface/Surface.h"

#include "dsp/oscillators/WavetableBank.h"
#include "params/Pages.h"
#include "patches/Categories.h"
#include "surface/ControllerMessages.h"
#include "surface/ControllerMessages.h"
#include "surface/SurfaceScreens.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>

namespace pl
{
namespace
{

constexpr int kWaveLevel = 4; // 256 samples a frame: enough for a 48-pixel picture
constexpr float kPhaseStep = 0.4f;
constexpr float kPhaseWrap = 1000.0f;

} // namespace

double Surface::systemClock()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// An empty clock falls back to systemClock. Until a section has been visited, its remembered page
// is its first one.
Surface::Surface(SurfaceHost& owner, std::shared_ptr<ControllerLink> controllerLink, Clock surfaceClock)
    : host(owner), link(std::move(controllerLink)),
      clock(surfaceClock ? std::move(surfaceClock) : Clock(systemClock)),
      potTakeover(owner, owner.storedTakeover())
{
    jassert(link != nullptr);
    for (int s = 0; s < (int)lastPageOfSection.size(); ++s)
        lastPageOfSection[(size_t)s] = firstPageOfSection(s);
}

Surface::~Surface()
{
    // Posted work finds the flag cleared and does nothing from here on.
    alive->store(false);
    screenThread.signalThreadShouldExit();
    notify();
    screenThread.stopThread(kStopTimeoutMs);
    // Only now: until the thread has stopped it may still be sending.
    link->removeClient(*this);
}

// ---- Input from the device ----------------------------------------------

bool Surface::isControllerMessage(const juce::MidiMessage& message)
{
    // The pl:: prefix picks the free function; without it the member would call itself for ever.
    return pl::isControllerMessage(message);
}

void Surface::controllerOwnershipChanged(bool isOwned)
{
    // Stored before the wake-up, so the round that follows already sees the new ownership and
    // sends, or stays quiet, accordingly.
    owned = isOwned;
    screenThread.requestResync();
    notify();
}

// ---- State -----------------------------------------------------------------

void Surface::showOverlay(const juce::String& title, const juce::String& text, int kind, int index)
{
    {
        // All five fields change under one lock, so makeView() cannot pair a new title with an old
        // text or expiry time.
        const juce::ScopedLock scoped(overlayLock);
        overlayTitle = title;
        overlayText = text;
        overlayKind = kind;
        overlayIndex = index;
        overlayUntil = now() + kOverlayMs;
    }
    notify();
}

void Surface::clearOverlay()
{
    {
        const juce::ScopedLock scoped(overlayLock);
        // Expiring the overlay is enough: makeView() copies the strings only while it is showing.
        overlayUntil = 0.0;
    }
    notify();
}

void Surface::post(std::function<void()> work)
{
    // The callback can outlive this object, so it holds only a weak reference to the flag. Check
    // and work share one message-thread callback, so destruction on that thread cannot fall
    // between them.
    std::weak_ptr<std::atomic<bool>> flag = alive;
    juce::MessageManager::callAsync(
        [flag, work = std::move(work)]
        {
            const auto stillAlive = flag.lock();
            if (stillAlive != nullptr && stillAlive->load()) work();
        });
}

void Surface::selectPage(int page)
{
    const int clamped = juce::jlimit(0, (int)pages().size() - 1, page);
    const int section = pages()[(size_t)clamped].section;
    currentSection = section;
    currentPage = clamped;
    // Remembered per section, so that getLastPageOfSection() can lead back to the page last shown
    // there.
    lastPageOfSection[(size_t)section] = clamped;
    notify();
}

void Surface::setBank(int newBank)
{
    bank = juce::jlimit(0, kNumFeBanks - 1, newBank);
    notify();
}

int Surface::getLastPageOfSection(int section) const noexcept
{
    return juce::isPositiveAndBelow(section, (int)lastPageOfSection.size())
               ? lastPageOfSection[(size_t)section].load()
               : 0;
}

void Surface::setMode(int newMode, double timeMs)
{
    mode = juce::jlimit(kModeHome, kModeAbout, newMode);
    modeTime = timeMs;
    notify();
}

void Surface::setBrowse(int category, int index, bool fromCategoryPot, double timeMs)
{
    browseCategory = category;
    categoryBrowse = fromCategoryPot;
    browseTime = timeMs;
    browseIndex = index; // last: a pending index marks the rest as set
    notify();
}

void Surface::notePotMoved(int pot, double timeMs) noexcept
{
    // Time first, pot second: step() reads them in the opposite order, so a pot it sees comes with
    // a time stored no earlier than that pot's own.
    lastPotTime = timeMs;
    lastPot = pot;
}

// Resolves a pot to a parameter index, or to a negative marker for the page, category and patch
// pots and for no target. Page and bank pots depend on the current selection: with bank 1 chosen,
// the second bank pot gives kFeParams[1][1].
int Surface::potTarget(int pot) const
{
    if (kPageSelectorPot.contains(pot)) return kPageSelectorTarget;
    if (kPagePots.contains(pot)) return pages()[(size_t)currentPage.load()].pots[kPagePots.indexOf(pot)];
    if (kBankPots.contains(pot)) return kFeParams[(size_t)bank.load()][(size_t)kBankPots.indexOf(pot)];
    if (kCategoryPot.contains(pot)) return kCategoryTarget;
    if (kPatchPot.contains(pot)) return kPatchTarget;
    if (kMixerPots.contains(pot)) return kMixerParams[(size_t)kMixerPots.indexOf(pot)];
    if (kMacroPots.contains(pot)) return kFirstMacroParam + kMacroPots.indexOf(pot);
    return kNoTarget;
}

float Surface::potNorm(int pot) const
{
    const int target = potTarget(pot);
    if (target >= 0) return toNormalised(params()[(size_t)target], host.value(target));
    if (target == kPageSelectorTarget)
    {
        // The first page sits at 0 and the last at 1: with 10 pages, page 3 gives 3/9, about 0.33.
        // Short lists divide by 1, which also keeps an empty or single-entry list from dividing by
        // zero or less.
        const int count = (int)pages().size();
        return (float)currentPage.load() / (float)(count < 3 ? 1 : count - 1);
    }
    const auto identity = host.sound();
    // One sixteenth per category: category 8 gives 0.5 and category 16, the last, gives 1.
    if (target == kCategoryTarget) return (float)identity.category * 0.0625f;
    if (target == kPatchTarget)
    {
        if (identity.index < 0) return 0.0f;
        const int count = patchCount(identity.category);
        // The loaded patch may have left its list since (its file deleted
        // and the user folder read again): it shows at the list's end.
        return std::min(1.0f, (float)identity.index / (float)(count < 3 ? 1 : count - 1));
    }
    return 0.0f;
}

// ---- The loop ----------------------------------------------------------------

int Surface::chooseWaitMs(double t) const
{
    // One reason is enough for the short wait: recent use, a sounding voice, a visible overlay or
    // a mode other than home. The overlay counts because its expiry has to be drawn without anyone
    // waking the thread.
    const bool recentlyUsed = t - lastActivity.load() < kActivityMs;
    const bool sounding = host.engineDisplay().activeVoices.load(std::memory_order_relaxed) > 0;
    bool overlayShowing = false;
    {
        const juce::ScopedLock scoped(overlayLock);
        overlayShowing = t < overlayUntil;
    }
    const bool busy = recentlyUsed || sounding || overlayShowing || mode.load() != kModeHome;
    return busy ? kBusyWaitMs : kIdleWaitMs;
}

// Loads a previewed patch once the browsing has paused. Each setBrowse() restarts the delay, so
// turning a pot quickly through a list loads the entry it rests on, not those passed on the way.
void Surface::loadPendingPreview(double t)
{
    if (browseIndex.load() < 0) return;
    const double delay = mode.load() == kModeBrowse ? kBrowsePreviewMs
                         : categoryBrowse.load()    ? kCategoryPreviewMs
                                                    : kPatchPreviewMs;
    if (t - browseTime.load() < delay) return;
    const int category = browseCategory.load();
    // Taking the index and clearing it in one step makes the preview load once; the second check
    // covers an index cleared since the first. An empty category drops the request.
    const int index = browseIndex.exchange(-1);
    if (index < 0 || patchCount(category) < 1) return;
    auto& target = host;
    post([&target, category, index] { target.loadPatch(category, index); });
}

void Surface::copyMeters(double t)
{
    // Rounds may come faster than this; the early return also keeps the animation's speed tied to
    // the clock and not to the round rate.
    if (t - metersTime < kMetersMs) return;
    metersTime = t;
    const auto& display = host.engineDisplay();
    constexpr auto relaxed = std::memory_order_relaxed;
    for (size_t k = 0; k < voiceLevels.size(); ++k)
        voiceLevels[k] = display.voiceAmp[k].load(relaxed);
    peak = std::max(display.peakL.load(relaxed), display.peakR.load(relaxed));
    geyserOutput = display.geyserOutput.load(relaxed);
    // At 0.4 a copy, the phase starts again after about 2500 copies, which keeps the float small
    // enough to step evenly.
    phase += kPhaseStep;
    if (phase > kPhaseWrap) phase = 0.0f;
}

// Order matters: host messages and a due preview are handled first, and the meters are copied
// before makeView() reads them, so the frame shows this round's state.
void Surface::step(double t)
{
    drainHostMessages();
    loadPendingPreview(t);

    // A pending preview holds browse mode open past the timeout, since leaving would switch it to
    // another delay.
    if (mode.load() == kModeBrowse && t - modeTime.load() > kBrowseTimeoutMs && browseIndex.load() < 0)
        mode = kModeHome;

    copyMeters(t);

    const auto view = makeView(t);
    screenThread.draw(view, *this);
    screenThread.publish();

    // Drawing and publishing are already done, so the editor's replica stays current without a
    // device.
    if (!owned.load() || !link->isInputOpen() || !link->isOutputOpen()) return;
    DisplayTransfer::Situation situation;
    situation.now = t;
    situation.generation = link->getGeneration();
    situation.lastPot = lastPot.load();
    situation.lastPotTime = lastPotTime.load();
    situation.mainFirst = view.overlay.showing || view.mode != kModeHome;
    screenThread.send(situation, *link);
}

SurfaceView Surface::makeView(double t) const
{
    SurfaceView view;
    view.section = currentSection.load();
    view.page = currentPage.load();
    view.bank = bank.load();
    view.takeover = potTakeover.mode();
    view.mode = mode.load();
    view.menuCursor = controls.menuCursor();
    view.saveOverwrite = controls.saveOverwrite();
    view.browseIndex = browseIndex.load();
    view.browseCategory = browseCategory.load();
    view.categoryBrowse = categoryBrowse.load();
    {
        const juce::ScopedLock scoped(overlayLock);
        // Expiry is judged under the same lock as the copy, so one overlay's time never decides
        // for another's text.
        view.overlay.showing = t < overlayUntil;
        if (view.overlay.showing)
        {
            view.overlay.title = overlayTitle;
            view.overlay.text = overlayText;
            view.overlay.kind = overlayKind;
            view.overlay.index = overlayIndex;
        }
    }
    view.lastPot = lastPot.load();
    for (int p = 0; p < kNumPots; ++p)
    {
        auto& pot = view.pots[(size_t)p];
        pot.hasTarget = potTarget(p) >= 0;
        pot.position = potTakeover.record(p).position.load();
        pot.norm = potNorm(p);
    }
    view.voiceLevels = voiceLevels;
    view.peak = peak;
    view.geyserOutput = geyserOutput;
    view.phase = phase;
    view.hold = host.engineDisplay().hold.load(std::memory_order_relaxed);
    view.highQuality = host.isHighQuality();
    view.comparing = host.isComparing();
    view.edited = host.isModified();

    // Taken once, so that name, category, index and macro names describe the same patch even if
    // another is loaded meanwhile.
    const auto identity = host.sound();
    view.patch.name = identity.name;
    view.patch.category = identity.category;
    view.patch.index = identity.index;
    view.patch.isUser = identity.category == kUserCategory;
    view.patch.macroNames = identity.macroNames;
    int factory = 0;
    for (int c = 0; c < kNumFactoryCategories; ++c)
        factory += patchCount(c);
    view.factoryPatchCount = factory;
    return view;
}

// ---- What the screens look up ----------------------------------------------------

float Surface::value(int param) const
{
    // An index outside the table reads as 0 and does not reach the host.
    return juce::isPositiveAndBelow(param, kNumParams) ? host.value(param) : 0.0f;
}

int Surface::patchCount(int category) const
{
    return juce::isPositiveAndBelow(category, kNumCategories) ? host.patchCount(category) : 0;
}

juce::String Surface::patchName(int category, int index) const
{
    return host.patchName(category, index);
}

const float* Surface::waveFrame(int table, int frame) const
{
    // Both indices are checked before the bank is asked; a caller has to handle nullptr anyway, as
    // a frame may not be available yet.
    if (!juce::isPositiveAndBelow(table, dsp::WavetableBank::kNumTables) ||
        !juce::isPositiveAndBelow(frame, dsp::WavetableBank::kNumFrames))
        return nullptr;
    return dsp::WavetableBank::get().frame(table, kWaveLevel, frame);
}

} // namespace pl
