#pragma once

// Writing a file so that a reader sees the old contents or the new ones,
// never a torn mixture, and a failure (full disk, no permission) leaves the
// old file as it was.

#include <juce_core/juce_core.h>

#include <filesystem>

namespace pl
{

// The path of a file for std::filesystem, keeping every character.
std::filesystem::path toPath(const juce::File& file);

// Writes the bytes to a temporary sibling, checks them, then renames it over
// the target in one step. Returns false (and changes nothing) on any failure.
bool replaceFileAtomically(const juce::File& file, const void* data, size_t size);

// Parses an XML document from text, refusing what could crash or hang the
// framework's parser (document type declarations, absurd nesting, processing
// instructions inside elements). Parsing text, not a file, also keeps the
// parser from opening other files.
std::unique_ptr<juce::XmlElement> parseXmlGuarded(const juce::String& text);

// A whole number written in text from outside: the integer part of what the
// text reads as, within the range of int; `fallback` for text that reads as
// nothing finite. The framework's own integer parsing overflows (undefined
// behaviour) on a long run of digits.
int readWholeNumber(const juce::String& text, int fallback = 0);

} // namespace pl
