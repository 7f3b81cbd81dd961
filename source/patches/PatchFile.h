#pragma once

// The patch file: one user patch as a small XML document with the extension
// ".plpatch". It is the only place where a patch is serialised.

#include "patches/Patch.h"

#include <cstdint>
#include <memory>

namespace pl
{

inline constexpr const char* kPatchFileExtension = ".plpatch";

// A patch document is about 12 KB. Anything much larger is not ours, and
// reading it would only stall the rescan.
inline constexpr std::int64_t kMaxPatchFileBytes = 1 << 20;

// Table position of a parameter id as patch files spell it (exact case), or
// -1. A sorted index built once, because every file carries 242 ids.
int indexOfPatchParam(const juce::String& id);

// The reader. True when `root` is a patch document (its tag compared
// ignoring case); `out` then holds the patch, every value sanitised. False
// leaves `out` untouched. Content never makes it fail: missing or malformed
// attributes fall back to the init sound's values.
bool patchFromXml(const juce::XmlElement& root, Patch& out);

// The document tree of a patch, exactly as the file holds it.
std::unique_ptr<juce::XmlElement> patchToXml(const Patch& patch);

// The file's bytes: the document in the framework's default text format
// (XML declaration, CR LF line ends, attributes wrapped at 60 columns).
juce::MemoryBlock patchFileBytes(const Patch& patch);

// Parses a whole document and reads it with patchFromXml. Refuses documents
// that the framework's parser cannot take safely, none of which a patch file
// ever has: a DOCTYPE (a crafted entity makes the parser recurse without
// end), elements nested deeper than a few levels (it recurses once per
// level, so a deep file overflows the stack) and a processing instruction
// inside an element (followed by text, it makes the parser loop for ever).
bool patchFromText(const juce::String& text, Patch& out);

// Reads a patch file. False for anything that is not a readable regular file
// of at most kMaxPatchFileBytes holding a patch document; `out` is then
// untouched. Leaves `userFile`, `category` and `isFactory` as the document
// and patchFromXml give them.
bool readPatchFile(const juce::File& file, Patch& out);

// Writes the patch's document to the temporary sibling "<name>.tmp", checks
// that every byte reached the disk, then renames it over `file` in one step,
// so an existing file stays intact until its replacement is complete. False
// when anything failed; `file` is then as it was.
bool writePatchFile(const Patch& patch, const juce::File& file);

} // namespace pl
