#pragma once

// Mends the Turtle files that the framework's LV2 helper writes into the
// plug-in's bundle (JUCE 7.0.5's generator), so that hosts read the right
// values and the bundle passes lv2_validate:
//
//   dsp.ttl       scale points carry the parameter's plain value, as its
//                 range and every patch:Set do (the generator writes the
//                 normalised 0..1 value, so a host labels the wrong values);
//                 lv2:portProperty, which belongs to ports, is taken off
//                 parameters; the maintainer and release move from the
//                 plug-in to a doap:Project of their own (lv2:project), and
//                 empty homepage and mailbox links are dropped.
//   manifest.ttl  the state key the factory presets store is defined; the
//                 presets' names are numbered to one width, so that hosts
//                 sorting them as text keep the bank's order, and each
//                 preset joins a bank of its category.
//   ui.ttl        ui:noUserResize (a feature) leaves the extension data and
//                 opts:interface (extension data) the optional features.
//
// Each function returns the mended text, or an empty optional with the
// reason in `error` when the text is not what the generator writes (then
// nothing should be written). A mended text carries a first-line marker and
// is returned unchanged when mended again.

#include <optional>
#include <string>

namespace pl::lv2
{

// The first line of every mended file.
extern const char* const mendedMarker;

std::optional<std::string> mendDsp(const std::string& text, std::string& error);
std::optional<std::string> mendManifest(const std::string& text, std::string& error);
std::optional<std::string> mendUi(const std::string& text, std::string& error);

} // namespace pl::lv2
