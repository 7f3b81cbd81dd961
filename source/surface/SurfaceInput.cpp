// The controller's input side: the device's messages decoded to controls,
// what the pots do (the takeover itself is PotTakeover's; the buttons, the
// encoder and the menu are SurfaceControls'), and the editor replica's
// knobs. Device input runs on the MIDI input thread, the replica's on the
// message thread, host-routed messages on the surface thread (queued by the
// audio thread). None of it draws: it stores atomics or the overlay, sets
// parameters through the host processor and posts patch operations to the
// message thread.

#include "surface/Surface.h"

#include "params/Pages.h"
#include "patches/Categories.h"
#include "surface/ControllerMessages.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace pl
{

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
    else if (number >= kFirstPotController && number < kFirstPotController + kNumPots)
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
    if (command == kRedrawRequestCommand) screenThread.requestResync();
    // Where the pots stand (the device reports them when it starts): the
    // takeover needs to know, but nothing changes value until a pot moves.
    if (command == kPotPositionsCommand)
    {
        const int count = std::min(size - kControllerSysExHeaderSize, kNumPots);
        for (int p = 0; p < count; ++p)
            potTakeover.setPosition(p, data[kControllerSysExHeaderSize + p] & 0x7f);
    }
    notify();
}

// Hands a message from the audio thread to the surface thread through a fixed ring, without
// waiting. When the ring is full the message is dropped. Three raw bytes are stored, which is what
// a controller message needs, and drainHostMessages() rebuilds the message from them.
void Surface::queueHostMessage(const juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 3) return;
    const auto* raw = message.getRawData();
    const auto scope = hostQueue.write(1);
    if (scope.blockSize1 + scope.blockSize2 < 1) return; // full: the surface thread is behind
    // One item was reserved, so exactly one of the two blocks holds it. The slot is taken from
    // whichever block is not empty.
    auto& slot = hostMessages[(size_t)(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    slot = {raw[0], raw[1], raw[2]};
    notify();
}

// Empties the ring on the surface thread and feeds each message through handleMessage(), so
// host-routed controllers behave like ones that come directly from the device.
void Surface::drainHostMessages()
{
    for (;;)
    {
        std::array<std::uint8_t, 3> bytes{};
        {
            // The inner braces end the read scope, which gives the slot back to the writer before
            // the message is handled. Handling may take a while, and the slot would otherwise stay
            // occupied.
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
    const int target = potTarget(p);

    if (target == kPageSelectorTarget)
    {
        potTakeover.setPosition(p, v);
        const int count = (int)pages().size();
        const int page = std::min(count - 1, v * count / 128);
        if (page != currentPage.load()) selectPage(page);
    }
    else if (target == kCategoryTarget)
    {
        potTakeover.setPosition(p, v);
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
        potTakeover.setPosition(p, v);
        const bool categoryPending = browseIndex.load() >= 0 && categoryBrowse.load();
        const int category = categoryPending ? browseCategory.load() : host.sound().category;
        const int count = patchCount(category);
        if (count > 0) setBrowse(category, std::min(count - 1, v * count / 128), false, t);
    }
    else if (target < 0)
        potTakeover.setPosition(p, v);
    else
        potTakeover.move(p, target, v);

    if (kMixerPots.contains(p)) showOverlay("MIXER", "", kOverlayMixer, kMixerPots.indexOf(p));
    if (kMacroPots.contains(p)) showOverlay("MACRO", "", kOverlayMacro, kMacroPots.indexOf(p));
    notify();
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
    potTakeover.setMode(newMode);
    notify();
    host.storeTakeover(potTakeover.mode());
}

// ---- Encoder and buttons ----------------------------------------------------------

void Surface::encoder(int steps)
{
    controls.encoder(steps);
}

void Surface::encoderClick()
{
    controls.encoderClick();
}

void Surface::button(int number, bool down)
{
    controls.button(number, down);
}

} // namespace pl
