#pragma once

// A Scala scale: the pitches of one period above its first note, in cents,
// the last of them the period itself (usually the octave, but any interval).
// Read from a .scl file's text, as the Scala program's documentation gives
// the format. Message thread only.

#include "dsp/tuning/TuningText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pl::dsp
{

struct Scale
{
    static constexpr int kMaxNotes = 1024;
    // A pitch further than this from the first note (some 830 octaves) is a
    // broken file, not a scale.
    static constexpr double kLargestCents = 1.0e6;

    std::string description;
    std::vector<double> cents; // degrees 1..N; cents.back() is the period

    int size() const noexcept { return (int)cents.size(); }
    double period() const noexcept { return cents.back(); }
    // Any degree, counting on into the periods above and below: degree 0
    // is 0 cents, degree N one period.
    double degreeCents(std::int64_t degree) const noexcept;

    // Twelve equal steps of 100 cents to the octave.
    static Scale standard();
    // The scale in a .scl file's text, or why it is not one.
    static TuningReading<Scale> read(std::string_view text);
};

} // namespace pl::dsp
