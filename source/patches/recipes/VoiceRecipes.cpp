// Voices & Choirs: vowels from the formant filter and the vowel wavetables,
// breath from Steam.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// The variant shifts the formant filter through 400, 600, 800 and 1000, which changes the vowel,
// while the oscillators keep their settings.
void voxAah(B& b, int v)
{
    oscA(b, wave::kSulfur, 0.0f, 0.75f, 5, 0.2f, 0.85f, 0.7f);
    b.oscB(wave::kCanyon, 1.0f, 0.3f, 12.0f, 4.0f)
        .f1(ft::kFormant, 400.0f + 200.0f * v, 0.5f, 0.0f, 0.2f, 0.0f, 0.0f)
        .chorus(chorustype::kEnsemble, 0.35f, 0.6f, 0.45f, 0.0f)
        .amp(0.35f, 1.5f, 0.9f, 1.2f, 0.5f, 0.3f)
        .reverb(0.35f, 4.0f, 0.8f, 0.5f, 0.0f, 0.03f);
    vibrato(b, 5.0f, 0.6f, 0.003f);
    volume(b, -6.0f);
}

// A plain low-pass is used in place of the formant filter, so the vowel comes from the wavetable.
// Its cutoff is 1400, 1600, 1800 or 2000, over a faint layer of key-tracked steam.
void voxOoh(B& b, int v)
{
    oscA(b, wave::kCanyon, 0.0f, 0.75f, 4, 0.18f, 0.85f, 0.7f);
    b.f1(ft::kLp12, 1400.0f + 200.0f * v, 0.1f, 0.0f, 0.4f, 0.0f, 0.1f)
        .steam(0.08f, 0.55f, 1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.8f)
        .chorus(chorustype::kEnsemble, 0.3f, 0.55f, 0.4f, 0.0f)
        .amp(0.4f, 1.5f, 0.9f, 1.4f, 0.5f, 0.3f)
        .reverb(0.35f, 4.5f, 0.8f, 0.45f, v == 2 ? 0.3f : 0.0f, 0.03f);
    volume(b, -4.0f);
}

// The formant filter sits lower than in voxAah, at 300, 450, 600 or 750, and the sub oscillator
// adds weight an octave-style layer below.
void voxMonks(B& b, int v)
{
    oscA(b, wave::kSulfur, 0.8f, 0.75f, 3, 0.12f, 0.6f, 0.7f);
    subOsc(b, sub::kSine, sub::kOct1, 0.25f);
    b.f1(ft::kFormant, 300.0f + 150.0f * v, 0.55f, 0.0f, 0.1f, 0.05f, 0.0f)
        .amp(0.4f, 1.5f, 0.9f, 1.2f, 0.5f, 0.3f)
        .reverb(0.35f, 4.5f, 0.8f, 0.55f, 0.0f, 0.03f);
    volume(b, -4.0f);
}

void voxBreath(B& b, int v)
{
    oscA(b, wave::kCanyon, 0.5f, 0.45f);
    b.steam(0.7f, 0.55f, 800.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.8f)
        .f1(ft::kFormant, 600.0f + 300.0f * v, 0.45f, 0.0f, 0.2f, 0.0f, 0.0f)
        .amp(0.3f, 1.5f, 0.9f, 1.0f, 0.5f, 0.3f);
    room(b, 0.3f);
    volume(b, -3.0f);
}

// One LFO moves the formant cutoff and the morph together, so the vowel changes as a whole. Its
// rate is 0.5, 0.8, 1.1 or 1.4. It runs in note mode, unlike the free-running LFO in voxStrange.
void voxMorph(B& b, int v)
{
    oscA(b, wave::kSulfur, 0.5f, 0.8f);
    b.f1(ft::kFormant, 1000.0f, 0.5f, 0.0f, 0.2f, 0.05f, 0.0f)
        .lfo(2, shape::kTriangle, lfomode::kNote, 0.5f + 0.3f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kCutoff1, 0.3f)
        .mod(src::kLfo2, dst::kAMorph, 0.2f)
        .amp(0.08f, 1.0f, 0.9f, 0.5f, 0.5f, 0.4f);
    legatoLine(b, 0.08f);
    room(b, 0.25f);
    volume(b, -4.0f);
}

// A slow attack of 0.8 and a release of 2.5 let chords overlap. Only the fifth reverb argument
// follows the variant, from 0.4 to 0.7.
void voxCelestial(B& b, int v)
{
    oscA(b, wave::kCanyon, 0.3f, 0.7f, 6, 0.2f, 0.9f, 0.7f);
    b.oscB(wave::kCrystal, 0.4f, 0.3f, 12.0f, 4.0f)
        .f1(ft::kLp12, 5000.0f, 0.1f, 0.0f, 0.3f, 0.0f, 0.0f)
        .amp(0.8f, 2.0f, 0.9f, 2.5f, 0.5f, 0.3f)
        .reverb(0.5f, 7.0f, 0.9f, 0.4f, 0.4f + 0.1f * v, 0.04f);
    volume(b, -7.0f);
}

// The formant cutoff is 500, 750, 1000 or 1250. The second argument to legatoLine is larger than
// in voxMorph, 0.12 against 0.08.
void voxChant(B& b, int v)
{
    oscA(b, wave::kSulfur, 0.25f, 0.8f);
    b.f1(ft::kFormant, 500.0f + 250.0f * v, 0.55f, 0.0f, 0.2f, 0.05f, 0.0f)
        .amp(0.12f, 1.0f, 0.9f, 0.6f, 0.5f, 0.3f)
        .reverb(0.35f, 5.0f, 0.85f, 0.5f, 0.0f, 0.03f);
    vibrato(b, 5.0f, 0.5f, 0.004f);
    legatoLine(b, 0.12f);
    volume(b, -4.0f);
}

void voxStrange(B& b, int v)
{
    oscA(b, wave::kCanyon, 0.5f, 0.7f);
    // Sets the warp that the wandering LFO then moves by 0.2. The starting amount is 0.3, 0.4, 0.5
    // or 0.6.
    warpA(b, warp::kMirror, 0.3f + 0.1f * v);
    b.oscB(wave::kSulfur, 0.5f, 0.4f, 7.0f, 0.0f)
        .f1(ft::kFormant, 900.0f, 0.5f, 0.0f, 0.2f, 0.05f, 0.0f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.3f, 0.0f, 0.2f)
        .mod(src::kLfo2, dst::kAWarp, 0.2f)
        .amp(0.2f, 1.5f, 0.9f, 1.0f, 0.5f, 0.3f);
    room(b, 0.3f);
    volume(b, -5.0f);
}

} // namespace pl::factory
