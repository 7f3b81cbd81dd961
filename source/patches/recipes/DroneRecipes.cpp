// Drones: long, low, slowly moving holds that fade in and out.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Each function writes one drone sound into the builder it is handed, and v changes exactly one
// setting in each, such as a cutoff, a rate or a Spring tuning. The oscillators are set first,
// then filter, movement and effects in one chain of calls, and the volume last. All the holds
// share one envelope pattern: attacks of 1.5 to 2.5 seconds, full sustain and releases of 3 to 5
// seconds. With sustain at 1.0 the 2-second decay has nowhere to fall, so it is heard only if
// sustain is lowered.
void droneEarth(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.7f, 3, 0.15f, 0.7f, 0.7f);
    b.oscB(wave::kMammoth, 0.4f, 0.5f, -12.0f, 3.0f);
    subOsc(b, sub::kSine, sub::kOct1, 0.6f);
    // The cutoff climbs by 80 per variant, so v = 2 gives 300 + 160 = 460.
    b.f1(ft::kLp24, 300.0f + 80.0f * v, 0.3f, 0.0f, 0.3f, 0.2f, 0.0f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.05f, 0.0f, 0.3f)
        .mod(src::kLfo2, dst::kCutoff1, 0.1f)
        .amp(2.0f, 2.0f, 1.0f, 3.0f, 0.5f, 0.2f)
        .reverb(0.3f, 5.0f, 0.8f, 0.6f, 0.0f, 0.03f);
    volume(b, -3.0f);
}

void droneBowls(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.1f, 0.3f);
    // The fifth Steam argument is how far the noise band follows the keys, and 1.0 makes it move
    // fully with the note. The Spring fields are designated initializers, which C++ accepts only
    // in the order the struct declares them.
    b.steam(0.5f, 0.5f, 800.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f)
        .spring({.model = model::kBowl,
                 .tune = v == 1 ? -12.0f : 0.0f,
                 .decay = 0.75f,
                 .tone = 0.5f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.7f,
                 .mix = 0.8f})
        .lfo(2, shape::kSine, lfomode::kFree, 0.08f, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kSpringTone, 0.2f)
        .amp(1.5f, 2.0f, 1.0f, 4.0f, 0.5f, 0.2f)
        .reverb(0.35f, 6.0f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -3.0f);
}

void droneDarkPool(B& b, int v)
{
    oscA(b, wave::kRiverside, 0.2f, 0.7f, 4, 0.3f, 0.9f, 0.8f);
    b.oscB(wave::kObsidian, 0.15f, 0.5f, -12.0f, 6.0f)
        .f1(ft::kLp24, 500.0f + 120.0f * v, 0.35f, 0.0f, 0.2f, 0.2f, 0.0f)
        .amp(2.5f, 2.0f, 1.0f, 4.0f, 0.5f, 0.2f)
        .reverb(0.4f, 8.0f, 0.9f, 0.7f, 0.0f, 0.05f);
    volume(b, -3.0f);
}

void droneIce(B& b, int v)
{
    oscA(b, wave::kCrystal, 0.25f, 0.65f, 6, 0.18f, 0.9f, 0.7f);
    // B's 19 semitones are an octave plus a fifth, a frequency ratio of almost exactly 3, so it
    // sits on A's third harmonic.
    b.oscB(wave::kChime, 0.3f, 0.2f, 19.0f, 5.0f)
        .spring({.model = model::kGlass,
                 .tune = 0.0f,
                 .decay = 0.7f,
                 .tone = 0.55f,
                 .structure = 0.6f,
                 .position = 0.35f,
                 .width = 0.8f,
                 .mix = 0.4f})
        .f1(ft::kLp12, 5000.0f, 0.1f, 0.0f, 0.3f, 0.0f, 0.0f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.06f, 0.0f, 0.3f)
        .mod(src::kLfo2, dst::kAMorph, 0.2f)
        .amp(2.5f, 2.0f, 1.0f, 5.0f, 0.5f, 0.2f)
        .reverb(0.55f, 15.0f + 3.0f * v, 0.95f, 0.35f, 0.5f, 0.06f);
    volume(b, -5.0f);
}

void droneMantle(B& b, int v)
{
    oscA(b, wave::kGeyser, 0.35f, 0.7f);
    // This is the resting FM amount. The geyser source adds to it below and opens the cutoff at
    // the same time, so both rise together.
    warpA(b, warp::kFm, 0.3f);
    b.oscB(wave::kBasalt, 0.0f, 0.25f, -12.0f, 0.0f)
        .f1(ft::kLp24, 900.0f, 0.25f, 0.0f, 0.3f, 0.15f, 0.0f)
        .geyser(trig::kAutoVoice, 8.0f + 2.0f * v, 2.5f, 0.4f, 0.5f, 0.4f)
        .mod(src::kGeyser, dst::kAWarp, 0.3f)
        .mod(src::kGeyser, dst::kCutoff1, 0.25f)
        .amp(2.0f, 2.0f, 1.0f, 3.5f, 0.5f, 0.2f);
    room(b, 0.3f);
    volume(b, -4.0f);
}

void droneTectonic(B& b, int v)
{
    oscA(b, wave::kBison, 0.35f, 0.7f, 3, 0.15f, 0.7f, 0.7f);
    subOsc(b, sub::kSquare, sub::kOct1, 0.35f);
    // One LFO feeds both cutoff and morph, which keeps the two movements in step. Its rate doubles
    // from 0.03 at v = 0 to 0.06 at v = 3.
    b.f1(ft::kLp24, 400.0f, 0.3f, 0.0f, 0.3f, 0.2f, 0.0f)
        .lfo(2, shape::kSine, lfomode::kFree, 0.03f + 0.01f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kCutoff1, 0.2f)
        .mod(src::kLfo2, dst::kAMorph, 0.3f)
        .drive(drivetype::kTape, 0.35f, 0.6f, 0.4f)
        .amp(2.0f, 2.0f, 1.0f, 3.0f, 0.5f, 0.2f);
    // Neither reverb nor room is called here, so the little reverb of the init sound stays on.
    volume(b, -4.0f);
}

void droneSulfur(B& b, int v)
{
    oscA(b, wave::kSulfur, 0.3f, 0.7f, 4, 0.2f, 0.85f, 0.7f);
    b.oscB(wave::kCanyon, 0.5f, 0.35f, 7.0f, 4.0f)
        .f1(ft::kLp24, 1500.0f, 0.15f, 0.0f, 0.3f, 0.05f, 0.0f)
        .lfo(2, shape::kSine, lfomode::kFree, 0.035f + 0.01f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAMorph, 0.45f)
        .chorus(chorustype::kEnsemble, 0.3f, 0.6f, 0.45f, 0.0f)
        .amp(2.0f, 2.0f, 1.0f, 3.5f, 0.5f, 0.2f);
    // This writes only the reverb mix; the other reverb settings stay as the init sound has them.
    room(b, 0.35f);
    volume(b, -4.0f);
}

void droneWild(B& b, int v)
{
    oscA(b, wave::kCanyon, 0.5f, 0.7f);
    b.oscB(wave::kBasalt, 0.4f, 0.4f, -12.0f, 5.0f)
        .steam(0.25f, 0.5f, 700.0f, 0.55f, 1.0f, 0.0f, 0.0f, 0.5f, 0.6f)
        .f1(ft::kLp24, 800.0f + 200.0f * v, 0.25f, 0.0f, 0.3f, 0.1f, 0.0f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.09f, 0.0f, 0.3f)
        .mod(src::kLfo2, dst::kAMorph, 0.3f)
        .amp(1.5f, 2.0f, 1.0f, 3.0f, 0.5f, 0.2f);
    room(b, 0.3f);
    volume(b, -4.0f);
}

} // namespace pl::factory
