#pragma once

// Strict reading of the numbers people type on the renderer's command line
// and in its lists: the whole text must be one finite number, so "4x", "" or
// "nan" is an error instead of quietly becoming 4, 0 or a default.

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace pl::render
{

inline bool parseNumber(const juce::String& text, double& out)
{
    const std::string s = text.trim().toStdString();
    if (s.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// A whole number that fits comfortably in an int.
inline bool parseWholeNumber(const juce::String& text, int& out)
{
    double value = 0.0;
    if (!parseNumber(text, value) || value != std::floor(value) || std::abs(value) > 1.0e9) return false;
    out = (int)value;
    return true;
}

} // namespace pl::render
