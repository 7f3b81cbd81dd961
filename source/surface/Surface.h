#pragma once

// The program's side of the Quorvane Controller for one processor: the
// controller's user-interface state (page, bank, main-display mode, browsing,
// the overlay), what each round of its thread does, and the hand-off of
// patch operations to the message thread. Three parts have a type and a file
// of their own: PotTakeover (how a pot takes over a parameter it does not
// match), SurfaceControls (the buttons, the encoder and the menu) and
// ScreenThread (the thread, the canvases it draws, the frames it publishes
// for the editor's replica and the rows it sends through the controller
// link). SurfaceInput.cpp decodes the device's messages and moves the pots.
//
// Threads:
// - surface thread (ScreenThread): step(); it alone draws, renders and sends;
// - MIDI input thread (through the link, under its clients lock):
//   handleMessage and the controls it decodes to;
// - audio thread (controller messages in the host's MIDI): queueHostMessage
//   and handleSysEx, which only store atomics and wake the thread;
// - message thread: construction and destruction, startThread,
//   controllerOwnershipChanged, the editor's calls, the state restore, and
//   everything posted;
// - any thread: showOverlay, notify, the published frames.
// Fields touched by more than one thread are atomic; the overlay sits under
// its own lock and the published frames under a spin lock.

#include "surface/ControllerLink.h"
#include "surface/PotTakeover.h"
#include "surface/ScreenModel.h"
#include "surface/ScreenThread.h"
#include "surface/SurfaceControls.h"
#include "surface/SurfaceHost.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace pl
{

class Surface : public ControllerLink::Client, private ScreenSources
{
public:
    // Milliseconds on a steady clock; the program's is the framework's
    // high-resolution millisecond counter. Tests drive one of their own.
    using Clock = std::function<double()>;
    static double systemClock();

    static constexpr int kFrameBytes = ScreenThread::kFrameBytes;
    using Frames = ScreenThread::Frames;

    // Waits of the loop: busy (the controller or the sound in use, an
    // overlay, a mode other than home) and idle.
    static constexpr int kBusyWaitMs = 33;
    static constexpr int kIdleWaitMs = 90;
    static constexpr double kActivityMs = 3000.0;
    // A pending preview loads once the control that chose it rested this long.
    static constexpr double kBrowsePreviewMs = 380.0;
    static constexpr double kCategoryPreviewMs = 450.0;
    static constexpr double kPatchPreviewMs = 220.0;
    static constexpr double kBrowseTimeoutMs = 4000.0;
    static constexpr double kMetersMs = 40.0;
    static constexpr double kOverlayMs = 1700.0;
    static constexpr int kStopTimeoutMs = 2000;

    // One pot's record (the takeover bookkeeping the input side keeps).
    using PotRecord = PotTakeover::Record;

    // The surface draws and publishes at once; it sends nothing until the
    // processor registers it with the link, and its thread runs once started.
    Surface(SurfaceHost& host, std::shared_ptr<ControllerLink> link, Clock clock = {});
    // Drops posted work, stops the thread (up to 2 s) and leaves the link.
    ~Surface() override;

    // From the link.
    void controllerMessage(const juce::MidiMessage& message) override { handleMessage(message); }
    void controllerOwnershipChanged(bool owned) override;

    // A message from the device, through the link or the host's MIDI.
    void handleMessage(const juce::MidiMessage& message);
    // The data of a SysEx message between F0 and F7 (the host's copy is
    // handed over this way, so that the audio thread makes no message of it).
    void handleSysEx(const std::uint8_t* data, int size);
    static bool isControllerMessage(const juce::MidiMessage& message);
    // A controller message from the host's MIDI, on the audio thread: kept
    // in a small lock-free queue and acted on by the surface thread's next
    // round, so the audio thread only copies three bytes and wakes it.
    // Messages beyond the queue's room are dropped.
    void queueHostMessage(const juce::MidiMessage& message);

    // The controls (SurfaceInput.cpp). Device input arrives on the MIDI
    // input thread, the editor's on the message thread; both write only
    // atomics or the overlay, set parameters through the host processor and post
    // patch operations to the message thread.
    void pot(int pot, int value); // pot 0-29, value 0-127
    void encoder(int steps);      // positive: clockwise
    void encoderClick();
    void button(int number, bool down);                      // buttons 2-24
    void guiSetPot(int pot, float normalised, bool gesture); // a replica knob, no takeover
    // 0 JUMP, 1 SCALE, 2 PICKUP; kept in the settings file for every instance.
    void setTakeover(int mode);

    // Overlays on the main display last kOverlayMs unless replaced or cleared.
    void showOverlay(const juce::String& title, const juce::String& text, int kind, int index);
    void clearOverlay();
    // Runs `work` on the message thread later, unless this surface is gone by then.
    void post(std::function<void()> work);

    // The page and the four-pot bank (the host state keeps them).
    void selectPage(int page);
    void setBank(int bank);
    int getPage() const noexcept { return currentPage.load(); }
    int getSection() const noexcept { return currentSection.load(); }
    int getBank() const noexcept { return bank.load(); }
    int getLastPageOfSection(int section) const noexcept;
    int getTakeover() const noexcept { return potTakeover.mode(); }
    int getMode() const noexcept { return mode.load(); }

    // Where pot p points (a parameter, or -2 page, -3 category, -4 patch, -1
    // none) and where its target's value sits, 0-1.
    int potTarget(int pot) const;
    float potNorm(int pot) const;
    const PotRecord& potRecord(int pot) const { return potTakeover.record(pot); }

    // The editor's copy of the newest frames, and a counter that grows with
    // every publication.
    void copyFrames(Frames& destination) const { screenThread.copyFrames(destination); }
    std::uint32_t getFrameCounter() const noexcept { return screenThread.getFrameCounter(); }

    // The surface's thread (ScreenThread), started by the processor once
    // the surface is on the link; notify wakes it for a round at once.
    bool startThread(juce::Thread::Priority priority) { return screenThread.startThread(priority); }
    bool stopThread(int timeoutMs) { return screenThread.stopThread(timeoutMs); }
    bool isThreadRunning() const { return screenThread.isThreadRunning(); }
    void notify() const { screenThread.notify(); }

    double now() const { return clock(); }
    // One round of the loop without its wait: previews, browse timeout,
    // meters, rendering, publishing and the transfer. The thread calls it;
    // tests call it with a time of their choosing, the thread not running.
    void step(double timeMs);
    // How long the loop waits before the next step.
    int chooseWaitMs(double timeMs) const;

    const DisplayTransfer& getTransfer() const noexcept { return screenThread.getTransfer(); }
    ControllerLink& getLink() const noexcept { return *link; }
    bool isOwner() const noexcept { return owned.load(); }

    // Builds the frame's view of the state (what the screens draw from).
    SurfaceView makeView(double timeMs) const;
    const ScreenSources& sources() const noexcept { return *this; }

    // The input side and the tools use these to put the surface in a state.
    void setMode(int newMode, double timeMs);
    void setBrowse(int category, int index, bool fromCategoryPot, double timeMs);
    // The patch the browsing points at, index -1 when none is pending;
    // takeBrowseIndex also ends the browsing (it returns the index it took).
    int getBrowseCategory() const noexcept { return browseCategory.load(); }
    int getBrowseIndex() const noexcept { return browseIndex.load(); }
    int takeBrowseIndex() noexcept { return browseIndex.exchange(-1); }
    void noteControllerActivity(double timeMs) noexcept { lastActivity = timeMs; }
    void notePotMoved(int pot, double timeMs) noexcept;

private:
    void drainHostMessages();
    void loadPendingPreview(double timeMs);
    void copyMeters(double timeMs);

    // ScreenSources
    float value(int param) const override;
    int patchCount(int category) const override;
    juce::String patchName(int category, int index) const override;
    const float* waveFrame(int table, int frame) const override;

    SurfaceHost& host;
    const std::shared_ptr<ControllerLink> link;
    const Clock clock;
    const std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    PotTakeover potTakeover;
    std::atomic<int> currentSection{0}, currentPage{0}, bank{0};
    std::array<std::atomic<int>, 9> lastPageOfSection{};

    std::atomic<double> lastActivity{-1.0e12};
    std::atomic<int> lastPot{-1};
    std::atomic<double> lastPotTime{-1.0e12};

    std::atomic<int> browseCategory{-1}, browseIndex{-1};
    std::atomic<bool> categoryBrowse{false};
    std::atomic<double> browseTime{0.0};

    std::atomic<int> mode{kModeHome};
    std::atomic<double> modeTime{0.0};

    SurfaceControls controls{*this, host};

    // Controller messages from the host's MIDI: written by the audio thread,
    // read by the surface thread.
    static constexpr int kHostQueueSize = 256;
    juce::AbstractFifo hostQueue{kHostQueueSize};
    std::array<std::array<std::uint8_t, 3>, kHostQueueSize> hostMessages{};

    mutable juce::CriticalSection overlayLock;
    juce::String overlayTitle, overlayText;
    int overlayKind = kOverlayText, overlayIndex = -1;
    double overlayUntil = 0.0;

    std::atomic<bool> owned{false};

    // The meters copy: the surface thread's alone.
    std::array<float, 32> voiceLevels{};
    float peak = 0.0f, geyserOutput = 0.0f, phase = 0.0f;
    double metersTime = -1.0e12;

    // Last: it runs rounds on everything above until the destructor stops it.
    ScreenThread screenThread{[this] { return chooseWaitMs(now()); }, [this] { step(now()); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Surface)
};

} // namespace pl
