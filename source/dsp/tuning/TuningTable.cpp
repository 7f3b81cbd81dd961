/*
 * Lays out one pitch per key from a scale and a keyboard map, and answers and edits that layout
 * afterwards. The build measures each key and the map's reference key in cents from degree 0, then
 * adds their difference to the pitch of the reference frequency. Degree 0 itself therefore never
 * needs a frequency of its own.
 */
#include "dsp/tuning/TuningTable.h"

#include "dsp/tuning/KeyboardMap.h"
#include "dsp/tuning/Scale.h"

#include <algorithm>
#include <cmath>

namespace pl::dsp
{
namespace
{

constexpr double kCentsPerSemitone = 100.0;
constexpr double kSemitonesPerOctave = 12.0;
constexpr double kA4Hz = 440.0;
constexpr int kA4Key = 69;

// Cents of a key above degree 0 (on the middle key), or none when it does not sound.
std::optional<double> keyCents(const Scale& scale, const KeyboardMap& map, int key)
{
    const auto degree = map.degreeOf(key);
    if (!degree) return std::nullopt;
    // Each repeat of a sized map adds the cents of octaveDegree. On twelve equal steps with
    // octaveDegree 12, entry 4 at repeat -1 gives 400 - 1200 = -800.
    const double repeatCents = map.mapSize == 0 ? 0.0 : scale.degreeCents(map.octaveDegree);
    return scale.degreeCents(degree->entry) + (double)degree->repeats * repeatCents;
}

} // namespace

TuningTable::TuningTable() noexcept
{
    for (int key = 0; key < kNumKeys; ++key)
    {
        pitches[(size_t)key] = (float)key;
        mapped[(size_t)key] = true;
    }
}

std::optional<TuningTable> TuningTable::build(const Scale& scale, const KeyboardMap& map, std::string& error)
{
    if (scale.size() == 0)
    {
        error = "the scale holds no notes";
        return std::nullopt;
    }
    const auto referenceCents = keyCents(scale, map, map.referenceKey);
    if (!referenceCents)
    {
        error = "the keyboard map's reference key " + std::to_string(map.referenceKey) +
                " is unmapped, so nothing says where the scale lies";
        return std::nullopt;
    }
    // 220 Hz is one octave below A, so it gives 69 - 12 = 57.
    const double referencePitch = kA4Key + kSemitonesPerOctave * std::log2(map.referenceHz / kA4Hz);

    TuningTable table;
    table.standard = false;
    table.octaveKeys = std::clamp(map.mapSize == 0 ? scale.size() : map.mapSize, 1, kNumKeys);
    for (int key = 0; key < kNumKeys; ++key)
    {
        const auto cents =
            key >= map.firstKey && key <= map.lastKey ? keyCents(scale, map, key) : std::nullopt;
        table.mapped[(size_t)key] = cents.has_value();
        // A silent key keeps its own number as pitch, so the table has a usable value for it.
        const double pitch =
            cents ? referencePitch + (*cents - *referenceCents) / kCentsPerSemitone : (double)key;
        // The finite test comes first because clamp would let a NaN through.
        table.pitches[(size_t)key] =
            std::isfinite(pitch) ? (float)std::clamp(pitch, (double)kLowestPitch, (double)kHighestPitch)
                                 : (float)key;
    }
    return table;
}

double TuningTable::frequency(int key) const noexcept
{
    return kA4Hz * std::exp2(((double)pitch(key) - kA4Key) / kSemitonesPerOctave);
}

void TuningTable::retune(int key, float newPitch) noexcept
{
    if (!inRange(key) || !std::isfinite(newPitch)) return;
    pitches[(size_t)key] = std::clamp(newPitch, kLowestPitch, kHighestPitch);
    mapped[(size_t)key] = true;
    // Cleared even when the new pitch equals the key's own number.
    standard = false;
}

} // namespace pl::dsp
