#pragma once

// The short performances the factory tools play each patch with: what a
// player would try first on a sound of that category (a held chord for a pad,
// single notes for a bass or a lead, hits for percussion, a held chord for the
// arpeggiator to work on, and so on).

#include <juce_core/juce_core.h>

#include <vector>

namespace pl::tools
{

struct PhraseNote
{
    double start = 0.0;  // seconds
    double length = 0.0; // seconds until the key is released
    int note = 60;
    int velocity = 100;
};

struct Phrase
{
    juce::String name;
    std::vector<PhraseNote> notes;
    double seconds = 0.0; // total render length, release tails included
};

// The phrase for a factory category (0 to 15).
Phrase phraseForCategory(int category);

// A second, different performance for the same category (other notes,
// lengths, velocities and voicings: four-note chords for the held sounds,
// longer lines for basses and leads), to check that a level set with the
// first holds for what else a player might do.
Phrase secondPhraseForCategory(int category);

} // namespace pl::tools
