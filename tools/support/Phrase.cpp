/*
 * Builds lists of timed notes from tables picked by category number. Small helpers lay the notes
 * out as a chord struck at once or as a line at even steps, and the two switch functions combine
 * them, appending notes by hand where a case mixes both. The total length is kept apart from the
 * notes: helpers that return a whole phrase compute it, while cases that append notes set it
 * themselves, so a changed note time means checking the total too. PatchRenderer stops at that
 * total, and a note placed beyond it is not heard.
 */
#include "support/Phrase.h"

#include "patches/Categories.h"

#include <utility>

namespace pl::tools
{
namespace
{

// Strikes the notes together at 0 with velocity 100 and releases them together after `hold`;
// `tail` only lengthens the render so that the release can ring out.
Phrase chord(const juce::String& name, std::initializer_list<int> notes, double hold, double tail)
{
    Phrase p{name, {}, hold + tail};
    for (int n : notes)
        p.notes.push_back({0.0, hold, n, 100});
    return p;
}

// Notes one after another, each `length` long, starting every `step` seconds.
Phrase line(const juce::String& name, std::initializer_list<int> notes, double step, double length,
            double tail)
{
    Phrase p{name, {}, 0.0};
    double t = 0.0;
    for (int n : notes)
    {
        p.notes.push_back({t, length, n, 100});
        t += step;
    }
    // After the loop t lies one step past the last start, so one step comes off again: five notes
    // at step 0.6, length 0.4 and tail 2.5 give 3.0 - 0.6 + 0.4 + 2.5 = 5.3 s. This counts on at
    // least one note in the list.
    p.seconds = t - step + length + tail;
    return p;
}

// Appends only: p.seconds stays as it was, so the caller must leave room for the chord and its
// release.
void addChord(Phrase& p, double start, double length, std::initializer_list<int> notes, int velocity = 100)
{
    for (int n : notes)
        p.notes.push_back({start, length, n, velocity});
}

// Notes one after another with their own velocities, then a tail.
Phrase varied(const juce::String& name, std::initializer_list<std::pair<int, int>> notesAndVelocities,
              double step, double length, double tail)
{
    Phrase p{name, {}, 0.0};
    double t = 0.0;
    for (auto [n, velocity] : notesAndVelocities)
    {
        p.notes.push_back({t, length, n, velocity});
        t += step;
    }
    // Same sum as in line(): eight notes at step 0.2, length 0.1 and tail 1.5 give 1.6 - 0.2 + 0.1
    // + 1.5 = 3.0 s.
    p.seconds = t - step + length + tail;
    return p;
}

} // namespace

Phrase phraseForCategory(int category)
{
    switch (category)
    {
        case 0:  // Pads
        case 15: // Cinematic
            return chord("held chord", {48, 55, 64}, 4.0, 3.0);
        case 1:  // Atmospheres
        case 9:  // Textures
        case 11: // Soundscapes & FX
            return chord("held chord", {48, 55, 63}, 4.5, 3.0);
        case 10: // Drones
            return chord("held fifth", {36, 43}, 5.0, 3.0);
        case 12: // Voices & Choirs
            return chord("held chord", {53, 57, 60}, 4.0, 2.5);
        case 2: // Keys
        {
            // The line ends at 3 * 0.4 + 0.35 = 1.55 s and the chord sounds from 1.8 to 3.0. The
            // total computed by line() knows nothing of the chord, so it is replaced, leaving 1.5
            // s of tail.
            auto p = line("notes and a chord", {60, 64, 67, 72}, 0.4, 0.35, 0.0);
            addChord(p, 1.8, 1.2, {48, 60, 64, 67});
            p.seconds = 4.5;
            return p;
        }
        case 3: // Bells & Mallets
            return line("single notes", {72, 76, 79, 84, 79}, 0.6, 0.4, 2.5);
        case 4: // Plucks
            return line("single notes", {60, 63, 67, 70, 72, 67}, 0.3, 0.15, 1.8);
        case 5: // Bass
            // The length stays below the step so that the repeated 36 is released at 0.3 before it
            // is struck again at 0.4; if they overlapped, the first note's release would cut the
            // second.
            return line("single notes", {36, 36, 39, 43, 36, 46}, 0.4, 0.3, 0.8);
        case 6: // Leads
        {
            // The last short note ends at 1.9 s, just before the long one at 2.0, which is held to
            // 3.5 and leaves 1 s of tail.
            auto p = line("single notes", {60, 62, 63, 67}, 0.5, 0.4, 0.0);
            p.notes.push_back({2.0, 1.5, 70, 100});
            p.seconds = 4.5;
            return p;
        }
        case 7: // Strings & Brass
        {
            Phrase p{"chords", {}, 6.0};
            addChord(p, 0.0, 2.0, {48, 55, 64});
            // Starts 0.2 s after the first chord is released and ends at 4.2, leaving 1.8 s of the
            // 6.
            addChord(p, 2.2, 2.0, {50, 57, 65});
            return p;
        }
        case 8: // Arps & Sequences: the arpeggiator plays the held chord
            return chord("held chord", {48, 52, 55}, 4.0, 2.0);
        case 13: // Percussion
        {
            // Eight hits half a second apart, loud and soft in turn; the last starts at 3.5 s.
            Phrase p{"hits", {}, 4.5};
            for (int i = 0; i < 8; ++i)
                p.notes.push_back({0.5 * i, 0.1, 60, i % 2 == 0 ? 110 : 80});
            return p;
        }
        case 14: // Chords & Stabs
        {
            Phrase p{"stabs", {}, 4.0};
            for (int i = 0; i < 4; ++i)
                addChord(p, 0.75 * i, 0.25, {48, 55, 60, 64});
            return p;
        }
        // The cases above cover 0 to 15, so a number outside that range still gets a playable
        // phrase.
        default:
            return chord("held chord", {48, 55, 64}, 3.0, 2.0);
    }
}

Phrase secondPhraseForCategory(int category)
{
    switch (category)
    {
        case 0:  // Pads
        case 15: // Cinematic
        {
            Phrase p{"four-note chord", {}, 5.5};
            addChord(p, 0.0, 3.0, {50, 57, 62, 65}, 90);
            return p;
        }
        case 1:  // Atmospheres
        case 9:  // Textures
        case 11: // Soundscapes & FX
        {
            Phrase p{"four-note chord", {}, 8.0};
            addChord(p, 0.0, 5.0, {45, 52, 60, 64}, 80);
            return p;
        }
        case 10: // Drones
        {
            Phrase p{"four-note drone", {}, 9.0};
            addChord(p, 0.0, 6.0, {38, 45, 50, 57}, 90);
            return p;
        }
        case 12: // Voices & Choirs
        {
            Phrase p{"four-note chord", {}, 6.0};
            addChord(p, 0.0, 3.5, {57, 60, 64, 69}, 85);
            return p;
        }
        case 2: // Keys
        {
            Phrase p{"chords and a line", {}, 5.0};
            addChord(p, 0.0, 0.8, {52, 55, 60}, 90);
            addChord(p, 1.0, 0.8, {53, 57, 60}, 70);
            // Falls in pitch and velocity together: 72, 70, 68, 66 at 110, 100, 90, 80, the last
            // note ending at 3.15 s.
            for (int i = 0; i < 4; ++i)
                p.notes.push_back({2.0 + 0.3 * i, 0.25, 72 - 2 * i, 110 - 10 * i});
            return p;
        }
        case 3: // Bells & Mallets
            return varied("sparse notes", {{67, 70}, {74, 110}, {79, 90}, {72, 60}}, 0.8, 0.2, 2.5);
        case 4: // Plucks
            return varied("a run",
                          {{48, 100}, {55, 80}, {60, 110}, {58, 70}, {55, 90}, {53, 60}, {51, 100}, {48, 80}},
                          0.2, 0.1, 1.5);
        case 5: // Bass
        {
            // The short notes end at 1.45 s; the long one runs from 1.6 to 3.6, and the total is
            // set by hand to add 0.8 s of tail.
            auto p = varied("a line and a long note",
                            {{41, 110}, {41, 70}, {48, 100}, {44, 80}, {43, 100}, {41, 90}}, 0.25, 0.2, 0.0);
            p.notes.push_back({1.6, 2.0, 36, 100});
            p.seconds = 4.4;
            return p;
        }
        case 6: // Leads
        {
            // Seven notes end at 6 * 0.3 + 0.25 = 2.05 s, ahead of the long note at 2.2 that is
            // held until 4.0.
            auto p = varied("a line and a long note",
                            {{67, 90}, {69, 100}, {72, 110}, {74, 80}, {76, 100}, {74, 90}, {72, 100}}, 0.3,
                            0.25, 0.0);
            p.notes.push_back({2.2, 1.8, 79, 100});
            p.seconds = 5.0;
            return p;
        }
        case 7: // Strings & Brass
        {
            Phrase p{"four-note chords", {}, 6.5};
            addChord(p, 0.0, 3.0, {43, 50, 59, 62}, 90);
            addChord(p, 3.2, 2.0, {45, 52, 60, 64}, 110);
            return p;
        }
        case 8: // Arps & Sequences
        {
            Phrase p{"four-note chord", {}, 6.0};
            addChord(p, 0.0, 4.0, {45, 48, 52, 57}, 90);
            return p;
        }
        case 13: // Percussion
        {
            Phrase p{"hits on three notes", {}, 4.0};
            // i % 3 picks both the note and its velocity, so 48 is hit at 70, 60 at 85 and 72 at
            // 100, three times round.
            const int notes[] = {48, 60, 72};
            for (int i = 0; i < 9; ++i)
                p.notes.push_back({0.35 * i, 0.08, notes[i % 3], 70 + 15 * (i % 3)});
            return p;
        }
        case 14: // Chords & Stabs
        {
            Phrase p{"four-note stabs", {}, 4.0};
            for (int i = 0; i < 6; ++i)
                addChord(p, 0.5 * i, 0.15, {50, 57, 62, 65}, i % 2 == 0 ? 110 : 85);
            return p;
        }
        default:
        {
            Phrase p{"four-note chord", {}, 5.0};
            addChord(p, 0.0, 3.0, {45, 52, 57, 60}, 90);
            return p;
        }
    }
}

} // namespace pl::tools
