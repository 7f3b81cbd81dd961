// Pads: wide, slow-blooming sustained chords.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

void padPrismatic(B& b, int v)
{
    constexpr int waveA[] = {wave::AURORA, wave::PRISMATIC, wave::PUMICELIGHT, wave::AURORA};
    constexpr int waveB[] = {wave::PRISMATIC, wave::CANYON, wave::AURORA, wave::LAMAR};
    oscA(b, waveA[v], 0.25f + 0.15f * v, 0.75f, 4, 0.28f, 0.9f, 0.75f);
    b.oscB(waveB[v], 0.5f, 0.55f, v == 2 ? 12.0f : 0.0f, 6.0f);
    unisonB(b, 3, 0.22f, 0.9f, 0.7f);
    b.f1(ft::LP24, 2600.0f + 600.0f * v, 0.18f, 0.18f, 0.4f, 0.1f, 0.15f)
        .amp(1.2f + 0.3f * v, 1.5f, 0.85f, 2.6f, 0.5f, 0.5f)
        .fenv(1.8f, 2.5f, 0.55f, 2.5f, 0.5f, 0.3f)
        .lfo(2, shape::WANDER, lfomode::FREE, 0.11f + 0.05f * v, 0.0f, 0.0f)
        .mod(src::LFO2, dst::A_MORPH, 0.22f)
        .mod(src::LFO2, dst::B_MORPH, -0.18f)
        .chorus(chorustype::ENSEMBLE, 0.35f, 0.55f, 0.35f, 0.0f)
        .reverb(0.42f, 5.5f + v, 0.8f, 0.45f, v == 3 ? 0.25f : 0.0f, 0.02f);
    volume(b, -5.0f);
}

void padSuperSaw(B& b, int v)
{
    oscA(b, wave::BASALT, 0.4f, 0.8f, 7, 0.38f + 0.05f * v, 0.95f, 0.8f);
    b.f1(v % 2 == 0 ? ft::LP12 : ft::LP24, 3200.0f + 900.0f * v, 0.12f, 0.12f, 0.35f, 0.05f, 0.1f)
        .amp(0.6f + 0.25f * v, 2.0f, 0.9f, 2.2f, 0.5f, 0.4f)
        .fenv(0.8f, 2.0f, 0.6f, 2.0f, 0.5f, 0.2f)
        .reverb(0.35f, 4.5f, 0.75f, 0.5f, v == 2 ? 0.35f : 0.0f, 0.03f);
    if (v == 1) subOsc(b, sub::SINE, sub::OCT_1, 0.25f);
    if (v == 3)
    {
        b.oscB(wave::LAMAR, 0.4f, 0.5f, 7.0f, 0.0f);
        unisonB(b, 4, 0.3f, 0.9f, 0.7f);
        b.set(pid::eq_high, 1.5f);
    }
    volume(b, -7.0f);
}

void padGlass(B& b, int v)
{
    oscA(b, wave::CRYSTAL, 0.3f + 0.12f * v, 0.7f, 3, 0.15f, 0.8f, 0.6f);
    b.oscB(wave::CHIME, 0.4f, 0.35f, 12.0f, 3.0f)
        .f1(ft::LP12, 7000.0f, 0.1f, 0.0f, 0.3f, 0.0f, 0.1f)
        .spring(model::GLASS, 0.28f + 0.05f * v, 0.6f, 0.65f, 0.5f, 0.3f, v == 1 ? 12.0f : 0.0f, 0.7f)
        .amp(0.8f, 2.0f, 0.8f, 3.0f, 0.5f, 0.4f)
        .lfo(2, shape::SINE, lfomode::FREE, 0.15f, 0.0f, 0.0f)
        .mod(src::LFO2, dst::A_MORPH, 0.2f)
        .reverb(0.45f, 6.0f + v, 0.85f, 0.35f, 0.3f + 0.1f * v, 0.03f);
    volume(b, -6.0f);
}

void padAnalogStrings(B& b, int v)
{
    const bool lamar = v < 2;
    oscA(b, lamar ? wave::LAMAR : wave::BASALT, lamar ? 0.3f : 0.4f, 0.75f, 5, 0.22f, 0.85f, 0.7f);
    warpA(b, warp::PWM, 0.2f + 0.1f * v);
    blockOffset(b);
    b.oscB(wave::THERMAL, 0.2f, 0.4f, -12.0f, 4.0f)
        .f1(ft::LP24, 2200.0f + 500.0f * v, 0.12f, 0.15f, 0.4f, 0.05f, 0.15f)
        .fenv(0.6f, 1.5f, 0.6f, 1.5f, 0.5f, 0.2f)
        .amp(0.45f, 1.5f, 0.85f, 1.6f, 0.5f, 0.4f)
        .lfo(2, shape::TRIANGLE, lfomode::FREE, 0.35f + 0.1f * v, 0.0f, 0.0f)
        .mod(src::LFO2, dst::A_WARP, 0.18f)
        .chorus(chorustype::ENSEMBLE, 0.45f, 0.6f, 0.45f, 0.0f)
        .reverb(0.3f, 3.5f, 0.7f, 0.5f, 0.0f, 0.02f);
    volume(b, -6.0f);
}

void padVowel(B& b, int v)
{
    oscA(b, v % 2 == 0 ? wave::SULFUR : wave::CANYON, 0.3f, 0.75f, 4, 0.2f, 0.8f, 0.7f);
    b.oscB(wave::SULFUR, 0.6f, 0.35f, 12.0f, 5.0f)
        .f1(ft::LP24, 3800.0f, 0.1f, 0.1f, 0.3f, 0.0f, 0.1f)
        .amp(0.9f, 2.0f, 0.85f, 2.4f, 0.5f, 0.4f)
        .lfo(2, shape::WANDER, lfomode::FREE, 0.09f + 0.04f * v, 0.0f, 0.2f)
        .lfo(1, shape::SINE, lfomode::FREE, 0.23f, 0.0f, 0.0f)
        .mod(src::LFO2, dst::A_MORPH, 0.35f)
        .mod(src::LFO1, dst::B_MORPH, 0.3f)
        .chorus(chorustype::ENSEMBLE, 0.3f, 0.5f, 0.35f, 0.0f)
        .reverb(0.38f, 5.0f, 0.8f, 0.5f, v == 3 ? 0.3f : 0.0f, 0.03f);
    volume(b, -5.0f);
}

void padGeyser(B& b, int v)
{
    oscA(b, wave::PUMICELIGHT, 0.3f, 0.7f, 5, 0.25f, 0.9f, 0.7f);
    b.oscB(v < 2 ? wave::AURORA : wave::RIVERSIDE, 0.4f, 0.45f, 7.0f, 4.0f)
        .steam(0.0f, 0.6f, 2500.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 0.9f)
        .f1(ft::LP24, 1800.0f + 400.0f * v, 0.15f, 0.1f, 0.35f, 0.05f, 0.1f)
        .amp(1.0f, 2.0f, 0.85f, 2.6f, 0.5f, 0.4f)
        .geyser(trig::AUTO_VOICE, 5.0f + v, 1.6f, 0.35f, 0.5f, 0.4f)
        .mod(src::GEYSER, dst::A_MORPH, 0.35f)
        .mod(src::GEYSER, dst::CUTOFF_1, 0.25f)
        .mod(src::GEYSER, dst::STEAM_LVL, 0.35f)
        .mod(src::PRESSURE, dst::B_MORPH, 0.4f)
        .reverb(0.42f, 6.0f, 0.85f, 0.45f, 0.3f, 0.03f);
    volume(b, -5.0f);
}

void padDark(B& b, int v)
{
    oscA(b, v % 2 == 0 ? wave::EMBER : wave::MAMMOTH, 0.35f + 0.1f * v, 0.75f, 3, 0.18f, 0.7f, 0.7f);
    b.oscB(wave::BASALT, 0.35f, 0.35f, -12.0f, 3.0f);
    subOsc(b, sub::SINE, sub::OCT_1, 0.3f);
    b.f1(ft::LP24, 900.0f + 300.0f * v, 0.2f, 0.12f, 0.3f, 0.1f, 0.1f)
        .fenv(1.5f, 2.0f, 0.6f, 2.0f, 0.5f, 0.2f)
        .amp(1.1f, 2.0f, 0.85f, 2.5f, 0.5f, 0.4f)
        .lfo(2, shape::SINE, lfomode::FREE, 0.07f, 0.0f, 0.0f)
        .mod(src::LFO2, dst::CUTOFF_1, 0.12f)
        .reverb(0.35f, 5.0f, 0.8f, 0.6f, 0.0f, 0.03f);
    volume(b, -4.0f);
}

void padAir(B& b, int v)
{
    oscA(b, wave::STEAMBOAT, 0.3f + 0.15f * v, 0.6f, 4, 0.25f, 0.9f, 0.7f);
    b.steam(0.35f, 0.6f, 2200.0f + 500.0f * v, 0.45f, 0.3f, 0.0f, 0.0f, 0.5f, 0.9f)
        .f1(ft::HP12, 220.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f)
        .f2(ft2::LP12, 9000.0f, false)
        .amp(1.3f, 2.0f, 0.85f, 2.8f, 0.5f, 0.3f)
        .lfo(2, shape::WANDER, lfomode::FREE, 0.15f, 0.0f, 0.2f)
        .mod(src::LFO2, dst::STEAM_TONE, 0.25f)
        .mod(src::LFO2, dst::A_MORPH, 0.25f)
        .reverb(0.45f, 6.5f, 0.85f, 0.4f, 0.35f, 0.03f);
    volume(b, -5.0f);
}

} // namespace pl::factory
