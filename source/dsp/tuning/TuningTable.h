#pragma once

// The pitch of every key, in semitones on the MIDI scale (69 is A at 440 Hz,
// fractions allowed), and whether the key sounds at all. The voice turns a
// key's pitch into frequency just as it always turned the key's number, so
// the standard table (each key its own number) plays exactly as before.
// A plain value: copied, never allocated, safe on the audio thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pl::dsp
{

struct KeyboardMap;
struct Scale;

class TuningTable
{
public:
    static constexpr int kNumKeys = 128;
    // Pitches are held within these (about 2 Hz to 50 kHz): a key tuned
    // beyond them sounds at the limit. The engine's arithmetic stays finite.
    static constexpr float kLowestPitch = -24.0f;
    static constexpr float kHighestPitch = 151.0f;

    // Twelve-tone equal temperament on A = 440 Hz.
    TuningTable() noexcept;

    // The table a scale and a keyboard map make, or why they make none (the
    // map's reference key falls where nothing sounds).
    static std::optional<TuningTable> build(const Scale& scale, const KeyboardMap& map, std::string& error);

    bool isStandard() const noexcept { return standard; }
    bool sounds(int key) const noexcept { return inRange(key) && mapped[(size_t)key]; }
    float pitch(int key) const noexcept { return inRange(key) ? pitches[(size_t)key] : (float)key; }
    double frequency(int key) const noexcept;
    // Keys from one formal octave to the next (the mapping's size, or the
    // scale's with a linear mapping): how far the arpeggiator climbs per octave.
    int keysPerOctave() const noexcept { return octaveKeys; }

    // A MIDI Tuning Standard change: the key sounds from now on, at this pitch.
    void retune(int key, float pitch) noexcept;

    bool operator==(const TuningTable&) const = default;

private:
    static bool inRange(int key) noexcept { return key >= 0 && key < kNumKeys; }

    std::array<float, kNumKeys> pitches{};
    std::array<bool, kNumKeys> mapped{};
    int octaveKeys = 12;
    bool standard = true;
};

} // namespace pl::dsp
