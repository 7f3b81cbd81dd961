#pragma once

// How a patch document carries an oscillator's own wavetable: one element
//
//   <Wavetable osc="A" name="MY SAW" frames="32" size="2048">BASE64</Wavetable>
//
// whose text is the 32 × 2048 samples as 32-bit floats, split into their
// four byte planes (the sign and exponent bytes of a table compress well
// apart from the noisy low ones), deflated (zlib) and written in base64.
// The one place where a table is encoded or decoded, for the patch file and
// the host's saved state alike.

#include "patches/Patch.h"

namespace pl
{

inline constexpr const char* kWavetableTag = "Wavetable";

std::unique_ptr<juce::XmlElement> userWaveToXml(const UserWave& wave, int oscillator);

// Reads one Wavetable element. True with `oscillator` 0 (A) or 1 (B) and
// `out` holding the name and, when the stored samples are whole and finite,
// the cycles; when they are not, `out.problem` says so in one line and the
// cycles are null. False for an element that names no oscillator.
bool userWaveFromXml(const juce::XmlElement& element, UserWave& out, int& oscillator);

} // namespace pl
