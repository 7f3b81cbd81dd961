// Soundscapes & FX: events rather than notes: eruptions, risers, falls, zaps.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

void fxEruption(B& b, int v)
{
    oscA(b, wave::PUMICELIGHT, 0.4f, 0.7f, 4, 0.3f, 0.9f, 0.7f);
    b.steam(0.2f, 0.55f, 2500.0f, 0.1f, 0.0f, 0.45f, 0.5f, 0.5f, 1.0f)
        .f1(ft::LP24, 600.0f, 0.25f, 0.0f, 0.3f, 0.15f, 0.0f)
        .geyser(trig::NOTE, 6.0f, 2.5f + 0.5f * v, 0.3f, 0.7f, 0.3f)
        .mod(src::GEYSER, dst::CUTOFF_1, 0.5f)
        .mod(src::GEYSER, dst::STEAM_LVL, 0.6f)
        .mod(src::GEYSER, dst::A_MORPH, 0.4f)
        .mod(src::GEYSER, dst::PITCH, 0.05f)
        .amp(0.05f, 2.0f, 0.9f, 2.0f, 0.5f, 0.3f)
        .reverb(0.4f, 6.0f, 0.85f, 0.45f, 0.0f, 0.03f);
    volume(b, -3.0f);
}

void fxRiser(B& b, int v)
{
    oscA(b, wave::BASALT, 0.4f, 0.7f, 5, 0.3f, 0.9f, 0.7f);
    b.steam(0.3f, 0.6f, 1200.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .f1(ft::LP24, 400.0f, 0.3f, 0.0f, 0.3f, 0.1f, 0.0f)
        .menv(4.0f + v, 1.0f, 1.0f, 1.5f, 0.0f)
        .mod(src::MOD_ENV, dst::PITCH, 1.0f)
        .mod(src::MOD_ENV, dst::CUTOFF_1, 0.6f)
        .mod(src::MOD_ENV, dst::STEAM_TONE, 0.5f)
        .amp(0.5f, 2.0f, 1.0f, 1.5f, 0.5f, 0.2f)
        .reverb(0.45f, 6.0f, 0.85f, 0.4f, 0.4f, 0.03f);
    volume(b, -6.0f);
}

void fxDown(B& b, int v)
{
    oscA(b, wave::OBSIDIAN, 0.4f, 0.7f, 4, 0.25f, 0.9f, 0.7f);
    subOsc(b, sub::SINE, sub::OCT_1, 0.4f);
    b.steam(0.25f, 0.5f, 1500.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .f1(ft::LP24, 300.0f, 0.25f, 0.0f, 0.3f, 0.2f, 0.0f)
        .menv(0.0005f, 1.5f + 0.5f * v, 0.0f, 1.0f, 0.0f);
    pitchSweep(b, src::MOD_ENV, 2.0f);
    b.mod(src::MOD_ENV, dst::CUTOFF_1, 0.6f)
        .drive(drivetype::TUBE, 0.4f, 0.6f, 0.5f)
        .amp(0.002f, 2.5f, 0.6f, 1.5f, 0.5f, 0.3f);
    room(b, 0.3f);
    volume(b, -4.0f);
}

void fxLaser(B& b, int v)
{
    oscA(b, wave::FUMAROLE, 0.7f, 0.7f);
    b.menv(0.0005f, 0.15f + 0.1f * v, 0.0f, 0.1f, 0.0f);
    pitchSweep(b, src::MOD_ENV, 3.0f);
    b.mod(src::MOD_ENV, dst::A_MORPH, -0.5f)
        .amp(0.001f, 0.5f, 0.3f, 0.3f, 0.5f, 0.4f)
        .delay(div::EIGHTH_D, 0.45f, 0.3f, delaymode::PING_PONG, 0.6f, 0.15f);
    volume(b, -6.0f);
}

void fxStorm(B& b, int v)
{
    oscAOff(b);
    subOsc(b, sub::SINE, sub::OCT_1, 0.25f);
    b.steam(0.8f, 0.35f, 1000.0f, 0.1f, 0.0f, 0.4f + 0.1f * v, 0.0f, 0.5f, 1.0f)
        .f1(ft::LP24, 900.0f, 0.2f, 0.0f, 0.2f, 0.1f, 0.0f)
        .geyser(trig::AUTO, 5.0f, 2.5f, 0.3f, 0.8f, 0.5f)
        .mod(src::GEYSER, dst::STEAM_LVL, 0.5f)
        .mod(src::GEYSER, dst::CUTOFF_1, 0.4f)
        .amp(0.5f, 2.0f, 0.9f, 2.5f, 0.5f, 0.2f);
    room(b, 0.35f);
    volume(b, -3.0f);
}

void fxSciFi(B& b, int v)
{
    oscA(b, wave::GEYSER, 0.6f, 0.7f);
    b.oscB(wave::BASALT, 0.6f, 0.45f, 7.0f + v, 0.0f)
        .set(pid::ring_level, 0.3f)
        .f1(ft::BP12, 1500.0f, 0.45f, 0.0f, 0.3f, 0.1f, 0.0f)
        .lfo(2, shape::SAMPLE_HOLD, lfomode::FREE, 4.0f + 2.0f * v, 0.0f, 0.1f)
        .mod(src::LFO2, dst::CUTOFF_1, 0.3f)
        .mod(src::LFO2, dst::A_MORPH, 0.3f)
        .amp(0.01f, 1.0f, 0.9f, 0.8f, 0.5f, 0.4f)
        .delay(div::EIGHTH_D, 0.45f, 0.3f, delaymode::PING_PONG, 0.55f, 0.2f);
    volume(b, -5.0f);
}

void fxNature(B& b, int v)
{
    oscAOff(b);
    b.steam(0.5f, 0.55f, 1200.0f + 800.0f * v, 0.2f, 0.0f, 0.3f, 0.4f, 0.6f, 1.0f)
        .spring(model::PLATE, 0.4f, 0.55f, 0.55f, 0.5f, 0.3f, 0.0f, 0.8f)
        .f1(ft::LP12, 6000.0f, 0.1f, 0.0f, 0.2f, 0.0f, 0.0f)
        .menv(0.0005f, 1.2f, 0.0f, 0.8f, 0.3f)
        .mod(src::MOD_ENV, dst::STEAM_LVL, 0.5f)
        .mod(src::MOD_ENV, dst::STEAM_TONE, 0.25f)
        .amp(0.005f, 2.5f, 0.5f, 2.0f, 0.5f, 0.4f);
    room(b, 0.35f);
    volume(b, -3.0f);
}

void fxTime(B& b, int v)
{
    oscA(b, wave::PUMICELIGHT, 0.2f, 0.7f, 5, 0.25f, 0.9f, 0.7f);
    b.menv(3.0f, 2.0f, 0.8f, 2.0f, 0.0f)
        .mod(src::MOD_ENV, dst::A_MORPH, 0.6f)
        .f1(ft::LP24, 3000.0f, 0.15f, 0.0f, 0.3f, 0.05f, 0.0f)
        // A near-linear swell that stops short on release, like a reversed note.
        .amp(2.5f + 0.5f * v, 2.0f, 1.0f, 0.15f, 0.1f, 0.3f)
        .reverb(0.5f, 9.0f, 0.9f, 0.4f, 0.4f, 0.04f);
    volume(b, -6.0f);
}

} // namespace pl::factory
