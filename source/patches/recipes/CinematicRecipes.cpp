// Cinematic: big, layered holds with long tails.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Layers sustained patches from a stacked oscillator A, in most cases a second oscillator well
// above or below it, and a reverb. Each recipe sets oscillator A first, chains the rest on b and
// closes with volume, which goes lower where more layers add up. Movement comes from envelopes or
// the geyser rather than from LFOs. The int v usually shifts one or two numbers, such as a cutoff
// or a reverb argument, and leaves the layering alone, so the variations of a recipe stay close
// relatives.
void cineHybrid(B& b, int v)
{
    oscA(b, wave::kPumicelight, 0.4f, 0.7f, 6, 0.28f, 0.9f, 0.7f);
    // The geyser reaches the cutoff, A's morph and the steam level, so one burst opens all three.
    // Its second argument is 7 at v = 0 and 10 at v = 3, while the cutoff rises from 1500 to 2400.
    b.oscB(wave::kAurora, 0.4f, 0.45f, -12.0f, 5.0f)
        .steam(0.15f, 0.55f, 2000.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .spring({.model = model::kBowl,
                 .tune = 0.0f,
                 .decay = 0.65f,
                 .tone = 0.5f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.7f,
                 .mix = 0.3f})
        .f1(ft::kLp24, 1500.0f + 300.0f * v, 0.2f, 0.15f, 0.35f, 0.1f, 0.2f)
        .fenv(1.0f, 2.0f, 0.6f, 2.0f, 0.5f, 0.3f)
        .geyser(trig::kAutoVoice, 7.0f + v, 2.0f, 0.35f, 0.5f, 0.4f)
        .mod(src::kGeyser, dst::kCutoff1, 0.3f)
        .mod(src::kGeyser, dst::kAMorph, 0.3f)
        .mod(src::kGeyser, dst::kSteamLevel, 0.3f)
        .amp(1.0f, 2.0f, 0.9f, 3.0f, 0.5f, 0.3f)
        .reverb(0.45f, 7.0f, 0.9f, 0.4f, 0.35f, 0.04f);
    volume(b, -6.0f);
}

void cineEpic(B& b, int v)
{
    oscA(b, wave::kObsidian, 0.35f, 0.75f, 6, 0.25f, 0.9f, 0.7f);
    b.oscB(wave::kLamar, 0.4f, 0.45f, -12.0f, 4.0f);
    subOsc(b, sub::kSine, sub::kOct1, 0.25f);
    // The cutoff steps through 1400, 1700, 2000, 2300; the filter envelope's amount is added to
    // that base.
    b.f1(ft::kLp24, 1400.0f + 300.0f * v, 0.2f, 0.25f, 0.35f, 0.1f, 0.3f)
        .fenv(0.3f, 1.5f, 0.5f, 1.5f, 0.5f, 0.3f)
        .amp(0.25f, 2.0f, 0.9f, 2.0f, 0.5f, 0.4f)
        .reverb(0.3f, 4.5f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -8.0f);
}

void cineDawn(B& b, int v)
{
    oscA(b, wave::kPrismatic, 0.2f, 0.7f, 5, 0.22f, 0.9f, 0.7f);
    // The first menv argument, 6.0, is twice the 3.0 given to amp, and the envelope feeds both A's
    // morph and the cutoff, so the tone unfolds on a slower curve than the level. Only the
    // reverb's fifth argument follows v, 0.30 to 0.45.
    b.oscB(wave::kCrystal, 0.4f, 0.3f, 12.0f, 4.0f)
        .f1(ft::kLp24, 900.0f, 0.15f, 0.0f, 0.35f, 0.05f, 0.0f)
        .menv(6.0f, 2.0f, 1.0f, 4.0f, 0.0f)
        .mod(src::kModEnv, dst::kAMorph, 0.45f)
        .mod(src::kModEnv, dst::kCutoff1, 0.4f)
        .amp(3.0f, 2.0f, 1.0f, 5.0f, 0.5f, 0.2f)
        .reverb(0.5f, 9.0f, 0.9f, 0.4f, 0.3f + 0.05f * v, 0.04f);
    volume(b, -6.0f);
}

// The int has no name because nothing here varies: each value gives the same patch, and the
// parameter keeps the signature the other recipes have.
void cineTension(B& b, int)
{
    oscA(b, wave::kObsidian, 0.5f, 0.7f, 4, 0.2f, 0.85f, 0.7f);
    // A fourth argument of 1, where the other recipes here use 12 or -12, puts B right beside A,
    // and this clash makes the tension.
    b.oscB(wave::kBasalt, 0.5f, 0.45f, 1.0f, 0.0f)
        .f1(ft::kLp24, 1100.0f, 0.25f, 0.1f, 0.35f, 0.15f, 0.2f)
        .amp(0.8f, 2.0f, 0.9f, 2.5f, 0.5f, 0.3f)
        .reverb(0.35f, 5.0f, 0.85f, 0.55f, 0.0f, 0.03f);
    volume(b, -6.0f);
}

void cineWinter(B& b, int v)
{
    oscA(b, wave::kCrystal, 0.4f, 0.65f, 5, 0.2f, 0.9f, 0.7f);
    // Steam and a glass spring take the place of a second oscillator.
    b.steam(0.2f, 0.8f, 6000.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .spring({.model = model::kGlass,
                 .tune = 0.0f,
                 .decay = 0.65f,
                 .tone = 0.65f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.8f,
                 .mix = 0.35f})
        .f1(ft::kLp12, 9000.0f, 0.05f, 0.0f, 0.3f, 0.0f, 0.0f)
        .amp(1.2f, 2.0f, 0.9f, 3.5f, 0.5f, 0.3f)
        .reverb(0.5f, 8.0f, 0.9f, 0.3f, 0.45f + 0.05f * v, 0.04f);
    volume(b, -5.0f);
}

void cineMajestic(B& b, int v)
{
    // The third argument runs 0.15, 0.25, 0.35, 0.45 for v from 0 to 3.
    oscA(b, wave::kPumicelight, 0.15f + 0.1f * v, 0.7f, 5, 0.25f, 0.9f, 0.7f);
    b.oscB(wave::kTravertine, 0.5f, 0.35f, 12.0f, 3.0f)
        .f1(ft::kLp24, 2200.0f, 0.15f, 0.15f, 0.35f, 0.05f, 0.2f)
        .fenv(0.8f, 2.0f, 0.6f, 2.0f, 0.5f, 0.3f)
        .chorus(chorustype::kEnsemble, 0.35f, 0.55f, 0.35f, 0.0f)
        .amp(0.7f, 2.0f, 0.9f, 2.5f, 0.5f, 0.3f)
        .reverb(0.42f, 6.0f, 0.85f, 0.4f, 0.3f, 0.03f);
    volume(b, -7.0f);
}

void cineMountain(B& b, int v)
{
    oscA(b, wave::kMammoth, 0.5f, 0.75f, 3, 0.15f, 0.7f, 0.7f);
    b.oscB(wave::kBison, 0.4f, 0.45f, -12.0f, 4.0f);
    subOsc(b, sub::kSine, sub::kOct1, 0.4f);
    // The lowest base cutoff in the group, 700 at v = 0 and 1150 at v = 3, keeps the weight in the
    // low layers.
    b.f1(ft::kLp24, 700.0f + 150.0f * v, 0.2f, 0.2f, 0.3f, 0.15f, 0.3f)
        .fenv(0.5f, 1.5f, 0.6f, 1.5f, 0.5f, 0.3f)
        .amp(0.6f, 2.0f, 0.9f, 2.2f, 0.5f, 0.3f)
        .reverb(0.3f, 5.0f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -5.0f);
}

void cineHeritage(B& b, int v)
{
    oscA(b, wave::kLamar, 0.3f + 0.05f * v, 0.7f, 4, 0.2f, 0.85f, 0.7f);
    b.oscB(wave::kTravertine, 0.3f, 0.3f, 12.0f, 3.0f)
        .f1(ft::kLp12, 3500.0f, 0.1f, 0.1f, 0.4f, 0.0f, 0.2f)
        .spring({.model = model::kString,
                 .tune = 0.0f,
                 .decay = 0.5f,
                 .tone = 0.5f,
                 .structure = 0.5f,
                 .position = 0.2f,
                 .width = 0.5f,
                 .mix = 0.25f})
        .drive(drivetype::kTape, 0.25f, 0.5f, 0.4f)
        .chorus(chorustype::kChorus, 0.4f, 0.5f, 0.35f, 0.0f)
        .amp(0.5f, 2.0f, 0.9f, 2.0f, 0.5f, 0.3f);
    // The room helper stands in for the full reverb call the other recipes here spell out.
    room(b, 0.3f);
    volume(b, -6.0f);
}

} // namespace pl::factory
