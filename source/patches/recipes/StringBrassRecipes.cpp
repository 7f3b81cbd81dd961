// Strings & Brass: ensembles that swell in, bowed and blown solo lines, brass
// that opens with its filter.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Writes string and brass settings into the builder passed in, each function complete in itself.
// The attack sets the family: ensembles and bowed sounds take 0.3 to 0.5 to swell in, the plucked
// one starts at 0.001, and the brass lies between with a filter envelope that opens about as the
// level rises. Four of the sounds also pass through a spring model for body. Variants mostly shift
// a morph, a cutoff or a decay by a small step.
void strEnsemble(B& b, int v)
{
    // Both oscillators take the same morph, so the octave layer keeps the timbre of the lower one
    // as variants change: 0.35 at v = 0, 0.65 at v = 3.
    const float morph = 0.35f + 0.1f * v;
    oscA(b, wave::kLamar, morph, 0.75f, 4, 0.2f, 0.85f, 0.7f);
    b.oscB(wave::kLamar, morph, 0.35f, 12.0f, 5.0f)
        .f1(ft::kLp12, 4500.0f, 0.1f, 0.05f, 0.4f, 0.0f, 0.2f)
        .amp(0.35f, 1.2f, 0.9f, 0.9f, 0.5f, 0.4f)
        .chorus(chorustype::kEnsemble, 0.5f, 0.65f, 0.5f, 0.0f)
        .reverb(0.3f, 3.2f, 0.75f, 0.5f, 0.0f, 0.025f);
    volume(b, -7.0f);
}

void strCinematic(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.75f, 6, 0.25f, 0.9f, 0.7f);
    // Filter and amplitude share an attack of 0.5, so brightness and loudness swell as one. Cutoff
    // is 2500 at v = 0 and 3500 at v = 2; the second oscillator sits an octave below, not above as
    // in strEnsemble.
    b.oscB(wave::kLamar, 0.4f, 0.4f, -12.0f, 4.0f)
        .f1(ft::kLp24, 2500.0f + 500.0f * v, 0.12f, 0.1f, 0.4f, 0.05f, 0.3f)
        .fenv(0.5f, 1.5f, 0.7f, 1.0f, 0.5f, 0.3f)
        .amp(0.5f, 1.5f, 0.9f, 1.4f, 0.5f, 0.4f)
        .reverb(0.35f, 4.0f, 0.8f, 0.5f, 0.0f, 0.03f);
    volume(b, -8.0f);
}

void strPizz(B& b, int v)
{
    oscA(b, wave::kLamar, 0.35f, 0.75f, 3, 0.12f, 0.7f, 0.7f);
    // The filter envelope decays in 0.15, well before the amplitude's 0.35 + 0.05 * v (0.5 at v =
    // 3), so the tone dulls while the note still rings. With a sustain of 0, holding the key does
    // not prolong it.
    b.f1(ft::kLp24, 900.0f, 0.1f, 0.3f, 0.4f, 0.0f, 0.4f)
        .fenv(0.0005f, 0.15f, 0.0f, 0.1f, 0.6f, 0.4f)
        .spring({.model = model::kString,
                 .tune = 0.0f,
                 .decay = 0.3f,
                 .tone = 0.5f,
                 .structure = 0.5f,
                 .position = 0.2f,
                 .width = 0.4f,
                 .mix = 0.3f})
        .amp(0.001f, 0.35f + 0.05f * v, 0.0f, 0.2f, 0.6f, 0.6f)
        .reverb(0.25f, 2.2f, 0.7f, 0.5f, 0.0f, 0.02f);
    volume(b, -4.0f);
}

void strSolo(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.75f);
    // The steam's tone follows the keys fully, so the breath of noise keeps its place relative to
    // the note across the keyboard. Cutoff rises by 300 a variant, to 2800 at v = 2.
    b.steam(0.1f, 0.55f, 1500.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.3f)
        .spring({.model = model::kString,
                 .tune = 0.0f,
                 .decay = 0.45f,
                 .tone = 0.55f,
                 .structure = 0.5f,
                 .position = 0.15f,
                 .width = 0.3f,
                 .mix = 0.35f})
        .f1(ft::kLp24, 2200.0f + 300.0f * v, 0.15f, 0.1f, 0.4f, 0.05f, 0.3f)
        .amp(0.12f, 0.8f, 0.9f, 0.4f, 0.5f, 0.5f);
    vibrato(b, 5.5f, 0.4f, 0.005f);
    blockOffset(b);
    legatoLine(b, 0.08f);
    // Variant 0 alone is moved down an octave; the others differ from each other just by cutoff.
    if (v == 0) b.set(pid::v_oct, -1.0f);
    room(b, 0.25f);
    volume(b, -3.0f);
}

void brassSynth(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.75f, 2, 0.12f, 0.6f, 0.8f);
    // The filter takes 0.06 to open against 0.03 for the level, so each note brightens after it
    // has begun. Raising v lifts the starting cutoff, 600 at v = 0 and 900 at v = 2, and leaves
    // less of a sweep to hear.
    b.oscB(wave::kBasalt, 0.4f, 0.5f, 0.0f, 7.0f)
        .f1(ft::kLp24, 600.0f + 150.0f * v, 0.15f, 0.4f, 0.4f, 0.1f, 0.3f)
        .fenv(0.06f, 0.5f, 0.5f, 0.3f, 0.5f, 0.4f)
        .amp(0.03f, 0.6f, 0.85f, 0.3f, 0.5f, 0.4f)
        .chorus(chorustype::kChorus, 0.4f, 0.4f, 0.3f, 0.0f);
    volume(b, -7.0f);
}

void brassSoft(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.45f, 0.75f);
    // Filter and level share an attack of 0.08, for a gentler front than brassSynth. The variant
    // reaches only the pipe model's tone, 0.4 at v = 0 and 0.56 at v = 2.
    b.f1(ft::kLp12, 1200.0f, 0.1f, 0.2f, 0.5f, 0.05f, 0.3f)
        .fenv(0.08f, 0.6f, 0.6f, 0.4f, 0.5f, 0.3f)
        .spring({.model = model::kPipe,
                 .tune = 0.0f,
                 .decay = 0.4f,
                 .tone = 0.4f + 0.08f * v,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.4f,
                 .mix = 0.35f})
        .amp(0.08f, 0.8f, 0.85f, 0.35f, 0.5f, 0.4f);
    room(b, 0.22f);
    volume(b, -3.0f);
}

void brassFanfare(B& b, int v)
{
    oscA(b, wave::kObsidian, 0.3f + 0.1f * v, 0.75f, 5, 0.22f, 0.85f, 0.7f);
    b.oscB(wave::kBasalt, 0.4f, 0.3f, 12.0f, 5.0f)
        .f1(ft::kLp24, 1400.0f, 0.12f, 0.25f, 0.4f, 0.1f, 0.3f)
        .fenv(0.05f, 0.6f, 0.6f, 0.4f, 0.5f, 0.3f)
        .amp(0.04f, 0.8f, 0.85f, 0.5f, 0.5f, 0.4f)
        .chorus(chorustype::kEnsemble, 0.45f, 0.55f, 0.4f, 0.0f)
        .reverb(0.25f, 3.0f, 0.75f, 0.5f, 0.0f, 0.025f);
    volume(b, -9.0f);
}

void strBowed(B& b, int v)
{
    oscA(b, wave::kLamar, 0.4f, 0.3f);
    // Oscillator A is set to 0.3 where the other recipes here use 0.75, and the spring mix is the
    // highest at 0.55, so the resonating model dominates. Even variants ring a bowl, odd ones a
    // string, and LFO 2 slowly shifts its tone.
    b.steam(0.2f, 0.55f, 1200.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.4f)
        .spring({.model = v % 2 == 0 ? model::kBowl : model::kString,
                 .tune = 0.0f,
                 .decay = 0.6f,
                 .tone = 0.5f,
                 .structure = 0.5f,
                 .position = 0.2f,
                 .width = 0.5f,
                 .mix = 0.55f})
        .f1(ft::kLp12, 5000.0f, 0.1f, 0.0f, 0.4f, 0.0f, 0.2f)
        .lfo(2, shape::kSine, lfomode::kFree, 0.3f, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kSpringTone, 0.15f)
        .amp(0.3f, 1.2f, 0.9f, 0.8f, 0.5f, 0.4f);
    blockOffset(b);
    room(b, 0.3f);
    volume(b, -4.0f);
}

} // namespace pl::factory
