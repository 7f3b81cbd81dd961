// Drones: long, low, slowly moving holds that fade in and out.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

void droneEarth(B& b, int v)
{
    oscA(b, wave::BASALT, 0.4f, 0.7f, 3, 0.15f, 0.7f, 0.7f);
    b.oscB(wave::MAMMOTH, 0.4f, 0.5f, -12.0f, 3.0f);
    subOsc(b, sub::SINE, sub::OCT_1, 0.6f);
    b.f1(ft::LP24, 300.0f + 80.0f * v, 0.3f, 0.0f, 0.3f, 0.2f, 0.0f)
        .lfo(2, shape::WANDER, lfomode::FREE, 0.05f, 0.0f, 0.3f)
        .mod(src::LFO2, dst::CUTOFF_1, 0.1f)
        .amp(2.0f, 2.0f, 1.0f, 3.0f, 0.5f, 0.2f)
        .reverb(0.3f, 5.0f, 0.8f, 0.6f, 0.0f, 0.03f);
    volume(b, -3.0f);
}

void droneBowls(B& b, int v)
{
    oscA(b, wave::BASALT, 0.1f, 0.3f);
    b.steam(0.5f, 0.5f, 800.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f)
        .spring(model::BOWL, 0.8f, 0.75f, 0.5f, 0.5f, 0.3f, v == 1 ? -12.0f : 0.0f, 0.7f)
        .lfo(2, shape::SINE, lfomode::FREE, 0.08f, 0.0f, 0.0f)
        .mod(src::LFO2, dst::SPRG_TONE, 0.2f)
        .amp(1.5f, 2.0f, 1.0f, 4.0f, 0.5f, 0.2f)
        .reverb(0.35f, 6.0f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -3.0f);
}

void droneDarkPool(B& b, int v)
{
    oscA(b, wave::RIVERSIDE, 0.2f, 0.7f, 4, 0.3f, 0.9f, 0.8f);
    b.oscB(wave::OBSIDIAN, 0.15f, 0.5f, -12.0f, 6.0f)
        .f1(ft::LP24, 500.0f + 120.0f * v, 0.35f, 0.0f, 0.2f, 0.2f, 0.0f)
        .amp(2.5f, 2.0f, 1.0f, 4.0f, 0.5f, 0.2f)
        .reverb(0.4f, 8.0f, 0.9f, 0.7f, 0.0f, 0.05f);
    volume(b, -3.0f);
}

void droneIce(B& b, int v)
{
    oscA(b, wave::CRYSTAL, 0.25f, 0.65f, 6, 0.18f, 0.9f, 0.7f);
    b.oscB(wave::CHIME, 0.3f, 0.2f, 19.0f, 5.0f)
        .spring(model::GLASS, 0.4f, 0.7f, 0.55f, 0.6f, 0.35f, 0.0f, 0.8f)
        .f1(ft::LP12, 5000.0f, 0.1f, 0.0f, 0.3f, 0.0f, 0.0f)
        .lfo(2, shape::WANDER, lfomode::FREE, 0.06f, 0.0f, 0.3f)
        .mod(src::LFO2, dst::A_MORPH, 0.2f)
        .amp(2.5f, 2.0f, 1.0f, 5.0f, 0.5f, 0.2f)
        .reverb(0.55f, 15.0f + 3.0f * v, 0.95f, 0.35f, 0.5f, 0.06f);
    volume(b, -5.0f);
}

void droneMantle(B& b, int v)
{
    oscA(b, wave::GEYSER, 0.35f, 0.7f);
    warpA(b, warp::FM, 0.3f);
    b.oscB(wave::BASALT, 0.0f, 0.25f, -12.0f, 0.0f)
        .f1(ft::LP24, 900.0f, 0.25f, 0.0f, 0.3f, 0.15f, 0.0f)
        .geyser(trig::AUTO_VOICE, 8.0f + 2.0f * v, 2.5f, 0.4f, 0.5f, 0.4f)
        .mod(src::GEYSER, dst::A_WARP, 0.3f)
        .mod(src::GEYSER, dst::CUTOFF_1, 0.25f)
        .amp(2.0f, 2.0f, 1.0f, 3.5f, 0.5f, 0.2f);
    room(b, 0.3f);
    volume(b, -4.0f);
}

void droneTectonic(B& b, int v)
{
    oscA(b, wave::BISON, 0.35f, 0.7f, 3, 0.15f, 0.7f, 0.7f);
    subOsc(b, sub::SQUARE, sub::OCT_1, 0.35f);
    b.f1(ft::LP24, 400.0f, 0.3f, 0.0f, 0.3f, 0.2f, 0.0f)
        .lfo(2, shape::SINE, lfomode::FREE, 0.03f + 0.01f * v, 0.0f, 0.0f)
        .mod(src::LFO2, dst::CUTOFF_1, 0.2f)
        .mod(src::LFO2, dst::A_MORPH, 0.3f)
        .drive(drivetype::TAPE, 0.35f, 0.6f, 0.4f)
        .amp(2.0f, 2.0f, 1.0f, 3.0f, 0.5f, 0.2f);
    volume(b, -4.0f);
}

void droneSulfur(B& b, int v)
{
    oscA(b, wave::SULFUR, 0.3f, 0.7f, 4, 0.2f, 0.85f, 0.7f);
    b.oscB(wave::CANYON, 0.5f, 0.35f, 7.0f, 4.0f)
        .f1(ft::LP24, 1500.0f, 0.15f, 0.0f, 0.3f, 0.05f, 0.0f)
        .lfo(2, shape::SINE, lfomode::FREE, 0.035f + 0.01f * v, 0.0f, 0.0f)
        .mod(src::LFO2, dst::A_MORPH, 0.45f)
        .chorus(chorustype::ENSEMBLE, 0.3f, 0.6f, 0.45f, 0.0f)
        .amp(2.0f, 2.0f, 1.0f, 3.5f, 0.5f, 0.2f);
    room(b, 0.35f);
    volume(b, -4.0f);
}

void droneWild(B& b, int v)
{
    oscA(b, wave::CANYON, 0.5f, 0.7f);
    b.oscB(wave::BASALT, 0.4f, 0.4f, -12.0f, 5.0f)
        .steam(0.25f, 0.5f, 700.0f, 0.55f, 1.0f, 0.0f, 0.0f, 0.5f, 0.6f)
        .f1(ft::LP24, 800.0f + 200.0f * v, 0.25f, 0.0f, 0.3f, 0.1f, 0.0f)
        .lfo(2, shape::WANDER, lfomode::FREE, 0.09f, 0.0f, 0.3f)
        .mod(src::LFO2, dst::A_MORPH, 0.3f)
        .amp(1.5f, 2.0f, 1.0f, 3.0f, 0.5f, 0.2f);
    room(b, 0.3f);
    volume(b, -4.0f);
}

} // namespace pl::factory
