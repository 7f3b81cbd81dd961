#pragma once

// The musician's wavetable files: the Wavetables folder beside the user
// patches, a table's name (its file name without ".wav"), reading a file's
// bytes with the checks that come before any decoding, and writing one.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace pl
{

inline constexpr const char* kWavetableExtension = ".wav";
inline constexpr const char* kWavetableFolderName = "Wavetables";
// Far beyond any wavetable (256 frames of 4096 24-bit stereo samples is
// 6 MB): a larger file is refused before it is read into memory.
inline constexpr std::int64_t kMaxWavetableFileBytes = 64 << 20;

// The folder beside `userPatchFolder`.
juce::File wavetableFolderBeside(const juce::File& userPatchFolder);

// The name a table from `file` is known by.
juce::String wavetableNameOf(const juce::File& file);

// Whether `file` is one the folder's listing takes (a regular file ending
// in ".wav", any case).
bool isWavetableFile(const juce::File& file);

// Reads the whole file. False with a one-line `error` for a file that is
// missing, not a regular file, empty or larger than kMaxWavetableFileBytes.
bool readWavetableFile(const juce::File& file, juce::MemoryBlock& out, juce::String& error);

// `name` as a file in `folder`: characters no file name may hold become
// '_'; never a path outside the folder.
juce::File wavetableFileFor(const juce::File& folder, const juce::String& name);

// Writes through a temporary sibling (the folder is made when missing).
bool writeWavetableFile(const juce::File& file, const void* data, size_t size);

} // namespace pl
