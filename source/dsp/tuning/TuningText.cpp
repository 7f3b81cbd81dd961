/*
 * Validates a tuning file's text, walks its lines and reads the words and numbers on them. Size
 * and encoding are tested by check alone; the line walk does not repeat those tests. Lines and
 * words are views into the caller's text, which must outlive them. The number readers answer
 * failure with an empty optional, leaving the message to their caller.
 */
#include "dsp/tuning/TuningText.h"

#include <charconv>
#include <cmath>

namespace pl::dsp
{
namespace
{

bool isBlank(char c) noexcept
{
    // The carriage return counts as blank, so lines ending in "\r\n" trim to the same text as
    // those ending in "\n".
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) noexcept
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// The length of the well-formed UTF-8 sequence at the start of s, or 0.
std::size_t utf8SequenceLength(std::string_view s) noexcept
{
    const auto byte = [&](std::size_t i) { return (unsigned char)s[i]; };
    // Reads the first byte untested, so s must not be empty; the loop in check guarantees that.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // The smallest value that needs this many bytes. C3 A9 decodes to E9, which is at least 80 and
    // passes; C0 80 decodes to 0 and is refused as overlong.
    std::uint32_t least = 0, value = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, least = 0x80, value = lead & 0x1Fu;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, least = 0x800, value = lead & 0x0Fu;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, least = 0x10000, value = lead & 0x07u;
    else
        return 0;
    // A sequence cut off by the end of the text stops here, before the loop could read past it.
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::string TuningLines::check(std::string_view text)
{
    if (text.size() > kMaxTuningFileBytes)
        return "the file is " + std::to_string(text.size()) + " bytes long, more than any scale or map (" +
               std::to_string(kMaxTuningFileBytes) + " at most)";
    int line = 1;
    for (std::size_t i = 0; i < text.size();)
    {
        if (text[i] == '\n') ++line;
        if (text[i] == '\0') return lineError(line, "the text holds a zero byte: this is not a text file");
        const std::size_t length = utf8SequenceLength(text.substr(i));
        if (length == 0) return lineError(line, "the text is not UTF-8");
        i += length;
    }
    return {};
}

TuningLines::TuningLines(std::string_view text) noexcept : rest(text)
{
    // trimmed does not remove this mark, so if left in place it would hide a "!" at the start of
    // the first line.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (rest.substr(0, byteOrderMark.size()) == byteOrderMark) rest.remove_prefix(byteOrderMark.size());
}

bool TuningLines::next(Line& line, bool skipBlank) noexcept
{
    while (!rest.empty())
    {
        const std::size_t end = rest.find('\n');
        const std::string_view raw = rest.substr(0, end);
        // A last line without a line break has end at npos, and npos + 1 would wrap to 0, remove
        // nothing and loop for ever.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Counted before the skips, so comments and blank lines still advance the number that
        // messages show.
        ++number;
        const std::string_view text = trimmed(raw);
        if (!text.empty() && text.front() == '!') continue;
        if (skipBlank && text.empty()) continue;
        line = {number, text};
        return true;
    }
    return false;
}

std::string lineError(int line, std::string_view message)
{
    return "line " + std::to_string(line) + ": " + std::string(message);
}

std::string_view firstWord(std::string_view line) noexcept
{
    // A line that starts with a blank or "!" gives an empty word; "3/2! fifth" gives "3/2".
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end]) && line[end] != '!')
        ++end;
    return line.substr(0, end);
}

std::optional<std::int64_t> wholeNumber(std::string_view word, std::int64_t limit) noexcept
{
    const bool negative = !word.empty() && word.front() == '-';
    const std::string_view digits = negative ? word.substr(1) : word;
    // Refuses an empty word and a lone minus sign alike.
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    // With limit 127, the last digit of "127" passes because 12 is not above (127 - 7) / 10 = 12,
    // while that of "128" fails because 12 is above (127 - 8) / 10 = 11.
    for (const char c : digits)
    {
        if (!isDigit(c)) return std::nullopt;
        // Checked before the step, which could otherwise overflow.
        if (value > (limit - (c - '0')) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

bool isDecimalForm(std::string_view word) noexcept
{
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.remove_prefix(1);
    int digits = 0, periods = 0;
    for (const char c : word)
    {
        if (isDigit(c))
            ++digits;
        else if (c == '.')
            ++periods;
        else
            return false;
    }
    return digits > 0 && periods <= 1;
}

std::optional<double> decimalNumber(std::string_view word) noexcept
{
    // from_chars alone would also accept "1e3", "inf" and "nan". Passing this test also means the
    // word is not empty, so front() below is valid.
    if (!isDecimalForm(word)) return std::nullopt;
    std::string_view body = word;
    if (body.front() == '-' || body.front() == '+') body.remove_prefix(1);
    // from_chars takes no plus sign; the sign is put back by hand.
    double value = 0.0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(value))
        return std::nullopt;
    return word.front() == '-' ? -value : value;
}

std::string quoted(std::string_view word)
{
    constexpr std::size_t kLongest = 24;
    if (word.size() <= kLongest) return "\"" + std::string(word) + "\"";
    // Cut between characters, never inside one.
    std::size_t cut = kLongest;
    // word[cut] is the first byte left out. If it continues a character, the cut moves back to
    // that character's start: a two-byte character at bytes 23 and 24 moves it from 24 to 23.
    while (cut > 0 && ((unsigned char)word[cut] & 0xC0) == 0x80)
        --cut;
    return "\"" + std::string(word.substr(0, cut)) + "...\"";
}

} // namespace pl::dsp
