// Cinematic: big, layered holds with long tails.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

void cineHybrid(B& b, int v)
{
    oscA(b, wave::PUMICELIGHT, 0.4f, 0.7f, 6, 0.28f, 0.9f, 0.7f);
    b.oscB(wave::AURORA, 0.4f, 0.45f, -12.0f, 5.0f)
        .steam(0.15f, 0.55f, 2000.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .spring(model::BOWL, 0.3f, 0.65f, 0.5f, 0.5f, 0.3f, 0.0f, 0.7f)
        .f1(ft::LP24, 1500.0f + 300.0f * v, 0.2f, 0.15f, 0.35f, 0.1f, 0.2f)
        .fenv(1.0f, 2.0f, 0.6f, 2.0f, 0.5f, 0.3f)
        .geyser(trig::AUTO_VOICE, 7.0f + v, 2.0f, 0.35f, 0.5f, 0.4f)
        .mod(src::GEYSER, dst::CUTOFF_1, 0.3f)
        .mod(src::GEYSER, dst::A_MORPH, 0.3f)
        .mod(src::GEYSER, dst::STEAM_LVL, 0.3f)
        .amp(1.0f, 2.0f, 0.9f, 3.0f, 0.5f, 0.3f)
        .reverb(0.45f, 7.0f, 0.9f, 0.4f, 0.35f, 0.04f);
    volume(b, -6.0f);
}

void cineEpic(B& b, int v)
{
    oscA(b, wave::OBSIDIAN, 0.35f, 0.75f, 6, 0.25f, 0.9f, 0.7f);
    b.oscB(wave::LAMAR, 0.4f, 0.45f, -12.0f, 4.0f);
    subOsc(b, sub::SINE, sub::OCT_1, 0.25f);
    b.f1(ft::LP24, 1400.0f + 300.0f * v, 0.2f, 0.25f, 0.35f, 0.1f, 0.3f)
        .fenv(0.3f, 1.5f, 0.5f, 1.5f, 0.5f, 0.3f)
        .amp(0.25f, 2.0f, 0.9f, 2.0f, 0.5f, 0.4f)
        .reverb(0.3f, 4.5f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -8.0f);
}

void cineDawn(B& b, int v)
{
    oscA(b, wave::PRISMATIC, 0.2f, 0.7f, 5, 0.22f, 0.9f, 0.7f);
    b.oscB(wave::CRYSTAL, 0.4f, 0.3f, 12.0f, 4.0f)
        .f1(ft::LP24, 900.0f, 0.15f, 0.0f, 0.35f, 0.05f, 0.0f)
        .menv(6.0f, 2.0f, 1.0f, 4.0f, 0.0f)
        .mod(src::MOD_ENV, dst::A_MORPH, 0.45f)
        .mod(src::MOD_ENV, dst::CUTOFF_1, 0.4f)
        .amp(3.0f, 2.0f, 1.0f, 5.0f, 0.5f, 0.2f)
        .reverb(0.5f, 9.0f, 0.9f, 0.4f, 0.3f + 0.05f * v, 0.04f);
    volume(b, -6.0f);
}

void cineTension(B& b, int)
{
    oscA(b, wave::OBSIDIAN, 0.5f, 0.7f, 4, 0.2f, 0.85f, 0.7f);
    b.oscB(wave::BASALT, 0.5f, 0.45f, 1.0f, 0.0f)
        .f1(ft::LP24, 1100.0f, 0.25f, 0.1f, 0.35f, 0.15f, 0.2f)
        .amp(0.8f, 2.0f, 0.9f, 2.5f, 0.5f, 0.3f)
        .reverb(0.35f, 5.0f, 0.85f, 0.55f, 0.0f, 0.03f);
    volume(b, -6.0f);
}

void cineWinter(B& b, int v)
{
    oscA(b, wave::CRYSTAL, 0.4f, 0.65f, 5, 0.2f, 0.9f, 0.7f);
    b.steam(0.2f, 0.8f, 6000.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .spring(model::GLASS, 0.35f, 0.65f, 0.65f, 0.5f, 0.3f, 0.0f, 0.8f)
        .f1(ft::LP12, 9000.0f, 0.05f, 0.0f, 0.3f, 0.0f, 0.0f)
        .amp(1.2f, 2.0f, 0.9f, 3.5f, 0.5f, 0.3f)
        .reverb(0.5f, 8.0f, 0.9f, 0.3f, 0.45f + 0.05f * v, 0.04f);
    volume(b, -5.0f);
}

void cineMajestic(B& b, int v)
{
    oscA(b, wave::PUMICELIGHT, 0.15f + 0.1f * v, 0.7f, 5, 0.25f, 0.9f, 0.7f);
    b.oscB(wave::TRAVERTINE, 0.5f, 0.35f, 12.0f, 3.0f)
        .f1(ft::LP24, 2200.0f, 0.15f, 0.15f, 0.35f, 0.05f, 0.2f)
        .fenv(0.8f, 2.0f, 0.6f, 2.0f, 0.5f, 0.3f)
        .chorus(chorustype::ENSEMBLE, 0.35f, 0.55f, 0.35f, 0.0f)
        .amp(0.7f, 2.0f, 0.9f, 2.5f, 0.5f, 0.3f)
        .reverb(0.42f, 6.0f, 0.85f, 0.4f, 0.3f, 0.03f);
    volume(b, -7.0f);
}

void cineMountain(B& b, int v)
{
    oscA(b, wave::MAMMOTH, 0.5f, 0.75f, 3, 0.15f, 0.7f, 0.7f);
    b.oscB(wave::BISON, 0.4f, 0.45f, -12.0f, 4.0f);
    subOsc(b, sub::SINE, sub::OCT_1, 0.4f);
    b.f1(ft::LP24, 700.0f + 150.0f * v, 0.2f, 0.2f, 0.3f, 0.15f, 0.3f)
        .fenv(0.5f, 1.5f, 0.6f, 1.5f, 0.5f, 0.3f)
        .amp(0.6f, 2.0f, 0.9f, 2.2f, 0.5f, 0.3f)
        .reverb(0.3f, 5.0f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -5.0f);
}

void cineHeritage(B& b, int v)
{
    oscA(b, wave::LAMAR, 0.3f + 0.05f * v, 0.7f, 4, 0.2f, 0.85f, 0.7f);
    b.oscB(wave::TRAVERTINE, 0.3f, 0.3f, 12.0f, 3.0f)
        .f1(ft::LP12, 3500.0f, 0.1f, 0.1f, 0.4f, 0.0f, 0.2f)
        .spring(model::STRING, 0.25f, 0.5f, 0.5f, 0.5f, 0.2f, 0.0f, 0.5f)
        .drive(drivetype::TAPE, 0.25f, 0.5f, 0.4f)
        .chorus(chorustype::CHORUS, 0.4f, 0.5f, 0.35f, 0.0f)
        .amp(0.5f, 2.0f, 0.9f, 2.0f, 0.5f, 0.3f);
    room(b, 0.3f);
    volume(b, -6.0f);
}

} // namespace pl::factory
