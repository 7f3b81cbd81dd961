#pragma once

// The Quorvane Controller's side of the MIDI protocol, as a model that tests,
// the stand-in controller tool and the fuzzers share: it takes what the
// program sends (display rows into sixteen frames, heartbeats) and makes the
// messages the device sends (pots, buttons, encoder turns and clicks, the
// pot positions, the redraw request). It never answers what it receives.
//
// Not thread-safe: one thread at a time (DevicePorts locks around it).

#include "surface/ControllerProtocol.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pl
{

// The 128 bytes of a row from the 147 bytes packRow made of them.
void unpackRow(const std::uint8_t* packed, std::uint8_t* row) noexcept;

class ControllerDevice
{
public:
    enum class Received
    {
        ignored, // not ours, malformed, or a row that does not exist
        row,
        heartbeat
    };

    static constexpr int kFrameBytes = 8 * kRowBytes; // room for the main display's eight pages

    Received receive(const juce::MidiMessage& message);
    // The SysEx data between F0 and F7.
    Received receiveSysEx(const std::uint8_t* data, int size);

    // Page p of display d at frame(d)[p * 128]; pagesOfDisplay(d) pages.
    const std::uint8_t* frame(int display) const { return frames[(std::size_t)display].data(); }
    int frameBytes(int display) const { return pagesOfDisplay(display) * kRowBytes; }

    int rowsReceived() const noexcept { return rows; }
    int heartbeatsReceived() const noexcept { return heartbeats; }
    int messagesIgnored() const noexcept { return ignored; }

    // What the device sends. Values out of range are clamped to what the
    // device could send.
    static juce::MidiMessage pot(int pot, int value);
    static juce::MidiMessage button(int number, bool pressed);
    static juce::MidiMessage encoderTurn(int steps); // positive: forward
    static juce::MidiMessage encoderClick();
    static juce::MidiMessage potPositions(const std::vector<int>& values);
    static juce::MidiMessage redrawRequest();

private:
    std::array<std::array<std::uint8_t, kFrameBytes>, kNumDisplays> frames{};
    int rows = 0, heartbeats = 0, ignored = 0;
};

} // namespace pl
