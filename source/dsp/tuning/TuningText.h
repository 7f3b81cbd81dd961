#pragma once

// What the scale and keyboard-map readers share: the limits on a file, the
// walk over its lines (comments skipped, line numbers kept for messages) and
// the number forms Scala's files use. Message thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pl::dsp
{

// Larger than any real scale or map by far (a 1024-note scale with a comment
// on every line is some 100 kB), small enough to read at once.
inline constexpr std::size_t kMaxTuningFileBytes = 1 << 20;

// A reader's outcome: the value, or a message for the musician that names
// the line at fault.
template <typename T> struct TuningReading
{
    std::optional<T> value;
    std::string error;

    explicit operator bool() const noexcept { return value.has_value(); }
};

class TuningLines
{
public:
    struct Line
    {
        int number = 0;        // from 1
        std::string_view text; // without the line break and surrounding blanks
    };

    // An empty string when the text may be read; otherwise why not (too
    // large, or not UTF-8, naming the first line that is not).
    static std::string check(std::string_view text);

    explicit TuningLines(std::string_view text) noexcept;

    // The next line that is not a comment ("!" first); with skipBlank, the
    // next that holds anything at all. False at the end of the text.
    bool next(Line& line, bool skipBlank) noexcept;
    // The number a line after the last would have, for "the file ends" messages.
    int endLineNumber() const noexcept { return number + 1; }

private:
    std::string_view rest;
    int number = 0;
};

// "line 7: " and the message.
std::string lineError(int line, std::string_view message);
// The line's first word: up to a blank or a "!" (trailing text is a comment).
std::string_view firstWord(std::string_view line) noexcept;
// A whole number written with digits alone, after an optional minus sign,
// no larger than the limit in size.
std::optional<std::int64_t> wholeNumber(std::string_view word, std::int64_t limit) noexcept;
// Whether the word is written as a decimal number: digits, at most one
// period, an optional sign ("701.955", "-3.", ".5").
bool isDecimalForm(std::string_view word) noexcept;
// Its value; empty when it is not written so, or is too large to be finite.
std::optional<double> decimalNumber(std::string_view word) noexcept;
// The word in quotes for a message, cut short when long.
std::string quoted(std::string_view word);

} // namespace pl::dsp
