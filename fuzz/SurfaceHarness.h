#pragma once

// What the controller targets share: a processor whose surface owns an
// in-process controller (the device model behind in-process ports) through a
// link of its own, on a clock the target moves, with its owner file and
// settings in a scratch folder; and the properties that must hold whatever
// the controller sent.

#include "FuzzSupport.h"

#include "device/ControllerDevice.h"
#include "device/DevicePorts.h"
#include "params/Pages.h"
#include "patches/Categories.h"
#include "patches/FactoryPatches.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"
#include "surface/DisplayTransfer.h"
#include "surface/Surface.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace juce
{
// The framework's own: runs one message of the message thread's queue.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace pl::fuzz
{

// A scratch folder of the process, made once; HOME points into it so that
// the settings file the takeover writes stays there too.
inline juce::File scratchFolder(const char* target)
{
    static const auto folder = processScratchFolder(juce::String("pl-") + target);
    return folder;
}

inline void useScratchHome(const char* target)
{
    scratchFolder(target).createDirectory();
    setenv("HOME", scratchFolder(target).getFullPathName().toRawUTF8(), 1);
}

struct SurfaceHarness
{
    // The thread runs on the driven clock when asked; otherwise the target
    // steps the loop itself.
    SurfaceHarness(const char* target, bool runThread) : folder(scratchFolder(target))
    {
        ports->plugIn();
        SurfaceSetup setup;
        setup.link = link;
        setup.clock = [c = clock] { return c->load(); };
        setup.startThread = runThread;
        processor = std::make_unique<PumicelightProcessor>(library, setup);
        processor->stopTimer(); // the target runs its work itself
        processor->setHighQuality(false);
        processor->prepareToPlay(48000.0, 64);
    }

    ~SurfaceHarness()
    {
        processor.reset();
        link.reset();
        folder.deleteRecursively();
    }

    Surface& surface() const { return processor->getSurface(); }

    // Every input starts from an empty user folder, as the first did: the
    // patches earlier inputs saved from the menu would otherwise pile up,
    // and every save reads them all again (the rate fell sixfold within a
    // quarter of an hour).
    void emptyUserFolder()
    {
        const auto saved = library.userFolder().findChildFiles(juce::File::findFilesAndDirectories, false);
        if (saved.isEmpty()) return;
        for (const auto& f : saved)
            f.deleteRecursively();
        library.rescanUser();
    }
    double now() const { return clock->load(); }
    void advance(double ms) { clock->store(clock->load() + ms); }

    static void dispatch()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    }

    int rowsOnDevice() const
    {
        int rows = 0;
        ports->withDevice([&](ControllerDevice& device) { rows = device.rowsReceived(); });
        return rows;
    }

    // Pulls the device out or plugs it in again, as a discovery pass sees it.
    void setPlugged(bool plugged)
    {
        if (plugged)
            ports->plugIn();
        else
            ports->unplug();
        link->rescan();
    }

    juce::ScopedJuceInitialiser_GUI juceLifetime;
    juce::File folder;
    PatchLibrary library{folder.getChildFile("User Patches"), buildFactoryPatches};
    std::shared_ptr<DevicePorts> ports = std::make_shared<DevicePorts>();
    std::shared_ptr<std::atomic<double>> linkClock = std::make_shared<std::atomic<double>>(1.7e12);
    std::shared_ptr<ControllerLink> link = std::make_shared<ControllerLink>(ControllerLink::Environment{
        ports, [c = linkClock] { return c->load(); }, folder.getChildFile("Owner"), false});
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(100000.0);
    std::unique_ptr<PumicelightProcessor> processor;
    juce::AudioBuffer<float> buffer{2, 64};
};

// Every parameter holds a value sanitising would keep.
inline void requireLegalParameters(const PumicelightProcessor& processor)
{
    const auto& table = params();
    for (int i = 0; i < kNumParams; ++i)
        require(isLegal(table[(size_t)i], processor.getValue(i)), "a parameter holds an illegal value");
}

// The controller's state stays where the screens can draw it.
inline void requireSurfaceInRange(const Surface& surface, double timeMs)
{
    const auto view = surface.makeView(timeMs);
    const int pageCount = (int)pages().size();
    require(view.page >= 0 && view.page < pageCount, "the page is out of range");
    require(view.section == pages()[(size_t)view.page].section, "the section is not the page's");
    require(view.bank >= 0 && view.bank < kNumFeBanks, "the four-pot bank is out of range");
    require(view.takeover >= kTakeoverJump && view.takeover <= kTakeoverPickup,
            "the takeover mode is out of range");
    require(view.mode >= kModeHome && view.mode <= kModeAbout, "the main display's mode is out of range");
    require(view.menuCursor >= 0 && view.menuCursor < kNumMenuItems, "the menu cursor is out of range");
    require(view.saveOverwrite == 0 || view.saveOverwrite == 1, "the save choice is out of range");
    require(view.browseCategory >= -1 && view.browseCategory < kNumCategories,
            "the browse category is out of range");
    require(view.browseIndex >= -1, "the browse index is out of range");
    require(view.browseIndex < 0 || view.browseCategory >= 0, "a pending preview has no category");
    require(view.lastPot >= -1 && view.lastPot < kNumPots, "the last pot is out of range");
    if (view.overlay.showing)
    {
        const auto& o = view.overlay;
        require(o.kind >= kOverlayText && o.kind <= kOverlayEruption, "the overlay's kind is out of range");
        const int maxIndex = o.kind == kOverlayMixer   ? kNumMixerPots - 1
                             : o.kind == kOverlayMacro ? kNumMacros - 1
                                                       : -1;
        require(o.index >= -1 && o.index <= maxIndex, "the overlay's index is out of range");
    }
    for (int p = 0; p < kNumPots; ++p)
    {
        const auto& pot = view.pots[(size_t)p];
        require(pot.position >= -1 && pot.position <= 127, "a pot position is out of range");
        require(pot.norm >= 0.0f && pot.norm <= 1.0f, "a pot's normalised value is out of range");
    }
}

// Every published frame is a display's pages and nothing else: the 128 x 32
// displays use the first half of their 1024 bytes and leave the rest clear.
inline void requirePublishedFrames(const Surface& surface)
{
    static Surface::Frames frames;
    surface.copyFrames(frames);
    for (int d = 0; d < kNumDisplays; ++d)
    {
        const auto used = (size_t)pagesOfDisplay(d) * (size_t)kRowBytes;
        require(used == 512 || used == 1024, "a display's frame is neither 512 nor 1024 bytes");
        const auto& frame = frames[(size_t)d];
        require(std::all_of(frame.begin() + (long)used, frame.end(), [](std::uint8_t b) { return b == 0; }),
                "a published frame uses bytes beyond its display's rows");
    }
}

// The transfer's token bucket as the device sees it: 100 rows a second, a
// burst of 40, one display's rows at most beyond it (a display's rows go
// together), and besides them one row of the slow refresh at most every
// 150 ms. Which passes refreshed is read from the transfer's refresh walk,
// not guessed from the clock: the transfer's refresh times carry over from
// earlier inputs, and a guess off by one pass charges a refresh row to the
// bucket while the bucket is full, which reads as one row too many.
class BucketModel
{
public:
    static constexpr double kRate = 100.0 / 1000.0;
    static constexpr double kBurst = 40.0;
    static constexpr double kRefreshMs = 150.0;
    static constexpr double kOneDisplay = 8.0;

    // The transfer's budget is at most the burst whatever happened before.
    void start(double timeMs)
    {
        tokens = DisplayTransfer::kBurstTicks;
        lastTime = DisplayTransfer::ticksOf(timeMs);
        refreshTime = -1.0e12;
    }

    // A pass at timeMs after which the device had `rows` more rows;
    // `refreshed`: the pass took its step of the slow refresh (which sends
    // one row when that row was sent before).
    void pass(double timeMs, int rows, bool refreshed)
    {
        // In the transfer's own whole units: the same sums give the same
        // result to the last unit, also at the bucket's edge.
        const auto now = DisplayTransfer::ticksOf(timeMs);
        tokens = std::min(tokens + std::max(now - lastTime, (std::int64_t)0), DisplayTransfer::kBurstTicks);
        lastTime = now;
        if (refreshed)
        {
            require(timeMs - refreshTime >= kRefreshMs, "the slow refresh ran again within 150 ms");
            refreshTime = timeMs;
            rows = std::max(0, rows - 1);
        }
        tokens -= rows * DisplayTransfer::kTicksPerRow;
        require(tokens > -(std::int64_t)kOneDisplay * DisplayTransfer::kTicksPerRow,
                "the transfer sent more rows than its token bucket holds");
    }

private:
    std::int64_t tokens = DisplayTransfer::kBurstTicks, lastTime = 0; // ticks, as the transfer counts
    double refreshTime = -1.0e12;
};

} // namespace pl::fuzz
