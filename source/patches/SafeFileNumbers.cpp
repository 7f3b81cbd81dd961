// Reading numbers from text written outside the program, without the
// framework's overflow on long runs of digits (declared in SafeFile.h).

#include "patches/SafeFile.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pl
{

double readNumber(const juce::String& text, double fallback)
{
    // The C library's reader in the "C" locale, whatever the program's own:
    // it takes any exponent (the framework's overflows an int on a long
    // one) and reads what nothing represents as infinity or zero.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const char* start = text.toRawUTF8();
    char* end = nullptr;
    const double value = strtod_l(start, &end, cLocale);
    return end == start ? fallback : value;
}

int readWholeNumber(const juce::String& text, int fallback)
{
    const double value = readNumber(text, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(value)) return fallback;
    constexpr double lowest = (double)std::numeric_limits<int>::min();
    constexpr double highest = (double)std::numeric_limits<int>::max();
    return (int)std::clamp(std::trunc(value), lowest, highest);
}

} // namespace pl
