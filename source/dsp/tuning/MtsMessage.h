#pragma once

// The MIDI Tuning Standard's messages that retune keys: the real-time
// single-note tuning change (F0 7F dev 08 02 ...) and the bulk tuning dump
// (F0 7E dev 08 01 ...). Decoding allocates nothing and reads nothing
// outside the bytes it is given: the audio thread decodes them as they come.
// Every device number and tuning program is taken: there is one tuning.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pl::dsp
{

struct MtsMessage
{
    static constexpr int kNumKeys = 128;
    static constexpr int kBulkNameBytes = 16;

    // The keys the message retunes, in its order, and their new pitches in
    // semitones on the MIDI scale. Keys it leaves alone (7F 7F 7F) are not here.
    int count = 0;
    std::array<std::uint8_t, kNumKeys> keys{};
    std::array<float, kNumKeys> pitches{};

    // body: a SysEx message's bytes after F0, with or without the closing
    // F7. False, leaving nothing to apply, for anything but a whole, well-
    // formed tuning change or dump (a bulk dump's checksum must hold).
    static bool decode(const std::uint8_t* body, int size, MtsMessage& out) noexcept;

    // Whether a whole MIDI message (F0 ... F7) is one of the two, by its
    // header alone: what to pass on to the engine, which decodes it.
    static bool isTuningMessage(const std::uint8_t* message, int size) noexcept
    {
        return size > 6 && message[0] == 0xF0 && (message[1] == 0x7E || message[1] == 0x7F) &&
               message[3] == 0x08 && (message[4] == 0x01 || message[4] == 0x02);
    }

    // The standard's three-byte frequency: a key number, then a 14-bit
    // fraction of a semitone above it.
    static float pitchOf(std::uint8_t semitone, std::uint8_t high, std::uint8_t low) noexcept
    {
        return (float)semitone + (float)((high << 7) | low) / 16384.0f;
    }
};

} // namespace pl::dsp
