#include "support/Phrase.h"

#include "patches/Categories.h"

namespace pl::tools
{
namespace
{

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
    p.seconds = t - step + length + tail;
    return p;
}

void addChord(Phrase& p, double start, double length, std::initializer_list<int> notes, int velocity = 100)
{
    for (int n : notes)
        p.notes.push_back({start, length, n, velocity});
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
            return line("single notes", {36, 36, 39, 43, 36, 46}, 0.4, 0.3, 0.8);
        case 6: // Leads
        {
            auto p = line("single notes", {60, 62, 63, 67}, 0.5, 0.4, 0.0);
            p.notes.push_back({2.0, 1.5, 70, 100});
            p.seconds = 4.5;
            return p;
        }
        case 7: // Strings & Brass
        {
            Phrase p{"chords", {}, 6.0};
            addChord(p, 0.0, 2.0, {48, 55, 64});
            addChord(p, 2.2, 2.0, {50, 57, 65});
            return p;
        }
        case 8: // Arps & Sequences: the arpeggiator plays the held chord
            return chord("held chord", {48, 52, 55}, 4.0, 2.0);
        case 13: // Percussion
        {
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
        default:
            return chord("held chord", {48, 55, 64}, 3.0, 2.0);
    }
}

} // namespace pl::tools
