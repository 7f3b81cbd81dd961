#pragma once

// Files and text from outside the program, handled so that nothing in them
// can hurt it: writing a file so that a reader sees the old contents or the
// new ones, never a torn mixture, and a failure (full disk, no permission)
// leaves the old file as it was (SafeFileWrite.cpp); decoding bytes into
// text without reading outside them (SafeFileText.cpp); parsing XML that could
// crash or hang the framework's parser (SafeFileXml.cpp); reading numbers
// that could overflow the framework's own reader (SafeFileNumbers.cpp).
// Most callers need two or three of these, hence the one header.

#include <juce_core/juce_core.h>

#include <filesystem>

namespace pl
{

// The path of a file for std::filesystem, keeping every character.
std::filesystem::path toPath(const juce::File& file);

// Writes the bytes to a temporary sibling, checks them, then renames it over
// the target in one step. Returns false (and changes nothing) on any failure.
bool replaceFileAtomically(const juce::File& file, const void* data, size_t size);

// The text that bytes from outside (a file, a host's state, a message) hold:
// UTF-8, with or without its byte-order mark; UTF-16 after either of its
// marks (a surrogate without its partner becomes U+FFFD, an odd last byte is
// dropped); anything else byte by byte as the Windows-1252 code page. The
// text ends at the first NUL. Every byte is read once and none outside the
// buffer, whatever it holds: use this, never the framework's decoders, on
// bytes that come from outside.
juce::String textFromBytes(const void* data, size_t size);
juce::String textFromBytes(const juce::MemoryBlock& bytes);

// Parses an XML document from text, refusing what could crash or hang the
// framework's parser (document type declarations, absurd nesting, processing
// instructions inside elements). Parsing text, not a file, also keeps the
// parser from opening other files.
std::unique_ptr<juce::XmlElement> parseXmlGuarded(const juce::String& text);

// A number written in text from outside, read from its start as C reads
// one (leading white space, a sign, digits, a fraction, an exponent, "inf",
// "nan"); `fallback` when the text starts with no number. The framework's
// own number parsing overflows an int (undefined behaviour) on a long run of
// digits, in an integer or in an exponent.
double readNumber(const juce::String& text, double fallback = 0.0);

// A whole number written in text from outside: the integer part of what
// readNumber reads, within the range of int; `fallback` for text that reads
// as nothing finite.
int readWholeNumber(const juce::String& text, int fallback = 0);

} // namespace pl
