#pragma once

// The owner file: the one place where every program that plays the
// Quorvane Controller (this one's instances and the maker's other products)
// says which instance owns the device. Three lines ended by CR LF: the
// owner's instance id, the time of writing in milliseconds since the epoch,
// the owner's product name. The owner rewrites it about every second; a file
// not rewritten for three seconds names nobody.
//
// Any program of the user can write the file, so reading trusts nothing:
// it reads at most kOwnerFileMaxBytes from a regular file and takes anything
// larger, binary, or not a regular file as naming nobody.
//
// Free functions, called on the message thread (and by the link's tools and
// tests on theirs); they share no state.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace pl
{

inline constexpr std::size_t kOwnerFileMaxBytes = 4096;
inline constexpr double kOwnerFreshMs = 3000.0;

struct OwnerRecord
{
    juce::String id;   // empty: the file names nobody
    double time = 0.0; // milliseconds since the epoch
    juce::String name;
};

// "Application Support/Quillmere Studio/Quorvane Controller/owner.txt" in
// the user's application-data folder.
juce::File defaultOwnerFolder();
juce::File ownerFileIn(const juce::File& folder);

OwnerRecord readOwnerFile(const juce::File& file);

// Written under a fresh name beside the file and renamed over it, so that a
// reader sees the old file or the new one, never part of one. Creates the
// folder. A CR or LF inside the id or the name is written as a space, so the
// file is always three lines. False (the old file left as it was) on any
// failure.
bool writeOwnerFile(const juce::File& file, const juce::String& id, double timeMs, const juce::String& name);

// Fresh: names someone and was written less than kOwnerFreshMs ago. A time
// as far in the future counts as stale too, so that a file with a time
// nobody can have written cannot hold the controller for ever.
bool isFresh(const OwnerRecord& record, double nowMs) noexcept;

} // namespace pl
