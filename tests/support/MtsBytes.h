#pragma once

// MIDI Tuning Standard messages as a device sends them, for the tests that
// retune: each a SysEx body without its F0 and F7 (as
// juce::MidiMessage::createSysExMessage takes it).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace pl::test
{

// The standard's three bytes for a pitch: a semitone and a 14-bit fraction
// above it (7F 7F 7F: leave the key alone).
struct MtsFrequency
{
    int semitone = 0, high = 0, low = 0;
};

// Real-time single-note tuning change: key and frequency pairs.
inline std::vector<std::uint8_t> mtsSingleNote(std::initializer_list<std::pair<int, MtsFrequency>> changes)
{
    std::vector<std::uint8_t> body{0x7F, 0x7F, 0x08, 0x02, 0x00, (std::uint8_t)changes.size()};
    for (const auto& [key, f] : changes)
        body.insert(body.end(),
                    {(std::uint8_t)key, (std::uint8_t)f.semitone, (std::uint8_t)f.high, (std::uint8_t)f.low});
    return body;
}

// Bulk tuning dump of all 128 keys, frequencyOf(key) each, its checksum right.
template <typename FrequencyOf> std::vector<std::uint8_t> mtsBulkDump(FrequencyOf&& frequencyOf)
{
    std::vector<std::uint8_t> body{0x7E, 0x7F, 0x08, 0x01, 0x00};
    for (char c : std::string("Test dump       "))
        body.push_back((std::uint8_t)c);
    for (int key = 0; key < 128; ++key)
    {
        const MtsFrequency f = frequencyOf(key);
        body.insert(body.end(), {(std::uint8_t)f.semitone, (std::uint8_t)f.high, (std::uint8_t)f.low});
    }
    std::uint8_t sum = 0;
    for (const std::uint8_t b : body)
        sum ^= b;
    body.push_back(sum & 0x7F);
    return body;
}

} // namespace pl::test
