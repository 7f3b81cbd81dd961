/*
 * Turns a scale's text into pitches in cents above its first note, and gives the pitch of a degree
 * that may lie whole periods above or below. read() takes the description, the count and then
 * exactly that many pitch lines, each converted by readPitch(), and stops at the first problem
 * with an empty scale and a message. The first note's 0 cents is not stored: cents[0] belongs to
 * degree 1 and the last entry is the period, which degreeCents() relies on.
 */
#include "dsp/tuning/Scale.h"

#include <cmath>
#include <cstdio>

namespace pl::dsp
{
namespace
{

constexpr double kCentsPerOctave = 1200.0;
// Ratios are written as whole numbers; this keeps their product exact in a double.
constexpr std::int64_t kLargestRatioTerm = (std::int64_t)1 << 52;

// False for an empty word, so "3/" is reported as malformed and not as having a term too large.
bool isDigits(std::string_view word) noexcept
{
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// Six significant digits keep the error message short, and even the exponent form fits the 32
// characters.
std::string centsText(double cents)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", cents);
    return text;
}

// One pitch line's value in cents, or the reason it has none.
TuningReading<double> readPitch(const TuningLines::Line& line)
{
    const std::string_view word = firstWord(line.text);
    auto refuse = [&](std::string_view why) {
        return TuningReading<double>{{}, lineError(line.number, why)};
    };

    // The period alone picks the unit: 702.0 is read as cents, while 2 without one is the ratio
    // 2/1, which is 1200 cents.
    if (word.find('.') != std::string_view::npos)
    {
        if (!isDecimalForm(word))
            return refuse(quoted(word) + " is not a number of cents (digits with one period)");
        const auto cents = decimalNumber(word);
        if (!cents) return refuse(quoted(word) + " cents is not a finite number");
        if (std::abs(*cents) > Scale::kLargestCents)
            return refuse(quoted(word) + " cents lies further from the first note than any scale reaches");
        return {*cents, {}};
    }

    const std::size_t slash = word.find('/');
    const std::string_view upper = word.substr(0, slash);
    const std::string_view lower = slash == std::string_view::npos ? "1" : word.substr(slash + 1);
    const auto numerator = wholeNumber(upper, kLargestRatioTerm);
    const auto denominator = wholeNumber(lower, kLargestRatioTerm);
    if (!numerator || !denominator)
    {
        // Terms made only of digits are well formed, so their failure comes from passing the limit
        // and gets a message of its own.
        if (isDigits(upper) && isDigits(lower))
            return refuse("the ratio " + quoted(word) + " has terms too large to hold");
        return refuse(quoted(word) + " is neither cents (a number with a period) nor a ratio (n/d or n)");
    }
    if (*denominator == 0) return refuse("the ratio " + quoted(word) + " divides by zero");
    if (*numerator <= 0 || *denominator < 0)
        return refuse("the ratio " + quoted(word) + " is not positive: a pitch ratio must be above 0");
    // 3/2 gives 1200 × log2(1.5), about 701.96 cents. A ratio below 1 gives a negative pitch,
    // which is accepted here: 1/2 is -1200 cents.
    return {kCentsPerOctave * std::log2((double)*numerator / (double)*denominator), {}};
}

} // namespace

// Needs at least one pitch, since size() is the divisor; read() refuses a count below 1. In the
// standard scale degree 14 is one period plus cents[1], 1400 cents, and degree -1 is period -1
// plus cents[10], -100 cents.
double Scale::degreeCents(std::int64_t degree) const noexcept
{
    const std::int64_t n = size();
    std::int64_t periods = degree / n;
    std::int64_t within = degree % n;
    if (within < 0)
    {
        within += n;
        --periods;
    }
    return (double)periods * period() + (within == 0 ? 0.0 : cents[(size_t)(within - 1)]);
}

Scale Scale::standard()
{
    Scale scale;
    scale.description = "12-tone equal temperament";
    for (int i = 1; i <= 12; ++i)
        scale.cents.push_back(100.0 * i);
    return scale;
}

TuningReading<Scale> Scale::read(std::string_view text)
{
    using Result = TuningReading<Scale>;
    if (auto problem = TuningLines::check(text); !problem.empty()) return Result{{}, problem};

    TuningLines lines(text);
    TuningLines::Line line;
    // The description is the first line that is not a comment, even an empty one.
    if (!lines.next(line, false))
        return Result{{},
                      lineError(lines.endLineNumber(), "the file ends before the scale's description line")};
    Scale scale;
    scale.description = std::string(line.text);

    if (!lines.next(line, true))
        return Result{{}, lineError(lines.endLineNumber(), "the file ends before the number of notes")};
    const std::string_view countWord = firstWord(line.text);
    const auto count = wholeNumber(countWord, INT64_MAX / 10);
    if (!count) return Result{{}, lineError(line.number, quoted(countWord) + " is not a number of notes")};
    if (*count < 1 || *count > kMaxNotes)
        return Result{{},
                      lineError(line.number, "a scale holds 1 to " + std::to_string(kMaxNotes) +
                                                 " notes, not " + std::to_string(*count))};

    scale.cents.reserve((size_t)*count);
    while ((std::int64_t)scale.cents.size() < *count)
    {
        if (!lines.next(line, true))
            return Result{{},
                          lineError(lines.endLineNumber(),
                                    "the file ends after " + std::to_string(scale.cents.size()) + " of the " +
                                        std::to_string(*count) + " pitches its count announces")};
        auto pitch = readPitch(line);
        if (!pitch) return Result{{}, pitch.error};
        scale.cents.push_back(*pitch.value);
    }
    // At this point line still holds the last pitch read, so the message points at it. Only the
    // period is tested for its sign: the pitches before it may fall, repeat or lie below zero.
    if (scale.period() <= 0.0)
        return Result{{},
                      lineError(line.number, "the period (the last pitch) must rise above the first note, "
                                             "and this one is " +
                                                 centsText(scale.period()) + " cents")};
    if (lines.next(line, true))
        return Result{{},
                      lineError(line.number, "more pitches than the " + std::to_string(*count) +
                                                 " the scale's count announces")};
    return Result{std::move(scale), {}};
}

} // namespace pl::dsp
