// Textures: mostly noise, crackle and bubbles; pitch is a colour, not the point.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Builds sustained beds of sound in the builder it is given. Steam is the main source in all but
// texDigital, with oscillator A switched off and sometimes a quiet oscillator B beneath. Each
// sound holds at an amplitude sustain of 0.9, so it lasts as long as the key is down. Variants
// change the density, colour or speed of the texture rather than its pitch, often by moving
// several settings with one v.
void texCrackle(B& b, int v)
{
    oscAOff(b);
    // The variant raises the sixth steam setting and the cutoff together, so a busier texture is
    // also a brighter one: 0.6 and 3000 at v = 0, 0.8 and 5000 at v = 2.
    b.oscB(wave::kEmber, 0.4f, 0.35f, -12.0f, 0.0f)
        .steam(0.4f, 0.4f, 2500.0f, 0.1f, 0.0f, 0.6f + 0.1f * v, 0.0f, 0.5f, 0.9f)
        .f1(ft::kLp12, 3000.0f + 1000.0f * v, 0.1f, 0.0f, 0.3f, 0.0f, 0.0f)
        .amp(0.4f, 2.0f, 0.9f, 2.0f, 0.5f, 0.3f);
    room(b, 0.3f);
    volume(b, -3.0f);
}

void texMud(B& b, int v)
{
    oscAOff(b);
    // Two neighbouring steam settings grow with v at different rates: 0.8 and 0.15 at v = 0, 0.9
    // and 0.55 at v = 2.
    b.steam(0.6f, 0.15f, 800.0f, 0.1f, 0.0f, 0.05f, 0.8f + 0.05f * v, 0.15f + 0.2f * v, 0.8f)
        .f1(ft::kLp24, 1800.0f, 0.15f, 0.0f, 0.3f, 0.0f, 0.0f)
        .spring({.model = model::kPlate,
                 .tune = 0.0f,
                 .decay = 0.45f,
                 .tone = 0.5f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.7f,
                 .mix = 0.3f})
        .amp(0.3f, 2.0f, 0.9f, 1.5f, 0.5f, 0.3f);
    volume(b, -2.0f);
}

void texWhistle(B& b, int v)
{
    // With oscillator A off, the tuned steam is all that carries the pitch.
    oscAOff(b);
    // Tone an octave above middle C, tracking the keys fully: the whistle
    // sounds an octave above the note played.
    b.steam(1.0f, 0.5f, 523.25f, 0.85f + 0.04f * v, 1.0f, 0.0f, 0.0f, 0.5f, 0.6f)
        .f1(ft::kLp12, 8000.0f, 0.1f, 0.0f, 0.3f, 0.0f, 0.0f)
        .amp(0.15f, 1.0f, 0.9f, 0.6f, 0.5f, 0.3f);
    room(b, 0.25f);
    volume(b, -4.0f);
}

void texRain(B& b, int v)
{
    oscAOff(b);
    // The high-pass filter at 400 strips the low end, leaving the patter; the plate then adds a
    // short ring.
    b.steam(0.45f, 0.65f, 4000.0f, 0.1f, 0.0f, 0.5f, 0.3f + 0.1f * v, 0.7f, 1.0f)
        .f1(ft::kHp12, 400.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f)
        .spring({.model = model::kPlate,
                 .tune = 0.0f,
                 .decay = 0.5f,
                 .tone = 0.65f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.8f,
                 .mix = 0.3f})
        .amp(0.5f, 2.0f, 0.9f, 2.0f, 0.5f, 0.2f);
    room(b, 0.3f);
    volume(b, -4.0f);
}

void texWind(B& b, int v)
{
    oscAOff(b);
    // One v shifts three settings: at v = 2 the steam gets 0.65 and a tone of 1300, and the
    // wandering LFO runs at 0.3 instead of 0.18. The tone does not track the keys; the LFO sweeps
    // the band-pass around 900.
    b.steam(0.95f, 0.45f + 0.1f * v, 700.0f + 300.0f * v, 0.3f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .f1(ft::kBp12, 900.0f, 0.45f, 0.0f, 0.0f, 0.0f, 0.0f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.18f + 0.06f * v, 0.0f, 0.3f)
        .mod(src::kLfo2, dst::kCutoff1, 0.3f)
        .amp(0.8f, 2.0f, 0.9f, 2.0f, 0.5f, 0.2f);
    volume(b, -3.0f);
}

void texBoil(B& b, int v)
{
    oscAOff(b);
    // Each step of LFO 2 changes oscillator B's morph and, more lightly, the cutoff, so every jump
    // sounds like a new bubble. Its rate is 3 + v.
    b.oscB(wave::kMudpot, 0.5f, 0.45f, -24.0f, 0.0f)
        .steam(0.5f, 0.4f, 1500.0f, 0.1f, 0.0f, 0.35f, 0.7f, 0.35f + 0.12f * v, 0.8f)
        .f1(ft::kLp24, 2500.0f, 0.2f, 0.0f, 0.3f, 0.0f, 0.0f)
        .lfo(2, shape::kSampleHold, lfomode::kFree, 3.0f + v, 0.0f, 0.3f)
        .mod(src::kLfo2, dst::kBMorph, 0.25f)
        .mod(src::kLfo2, dst::kCutoff1, 0.1f)
        .amp(0.3f, 2.0f, 0.9f, 1.5f, 0.5f, 0.3f);
    volume(b, -3.0f);
}

void texDigital(B& b, int v)
{
    oscA(b, wave::kSteamboat, 0.5f, 0.7f, 4, 0.25f, 0.9f, 0.7f);
    // The cutoff tunes the comb filter, so each LFO step shifts its resonances as well as the
    // morph. At v = 2 the steps run at 12 and the crush is 0.5.
    b.f1(ft::kCombPlus, 1000.0f, 0.6f, 0.0f, 0.5f, 0.0f, 0.0f)
        .lfo(2, shape::kSampleHold, lfomode::kFree, 6.0f + 3.0f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAMorph, 0.3f)
        .mod(src::kLfo2, dst::kCutoff1, 0.2f)
        .drive(drivetype::kCrush, 0.3f + 0.1f * v, 0.6f, 0.6f)
        .amp(0.2f, 2.0f, 0.9f, 1.2f, 0.5f, 0.3f);
    volume(b, -6.0f);
}

void texFog(B& b, int v)
{
    oscAOff(b);
    b.oscB(wave::kAurora, 0.5f, 0.35f, 0.0f, 6.0f);
    unisonB(b, 3, 0.2f, 0.9f, 0.7f);
    // Higher variants are darker: cutoff is 4000 at v = 0 and 2200 at v = 3. The subtraction stays
    // above zero only up to v = 6.
    b.steam(0.45f, 0.5f, 2000.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .f1(ft::kLp12, 4000.0f - 600.0f * v, 0.1f, 0.0f, 0.3f, 0.0f, 0.0f)
        .spring({.model = model::kPlate,
                 .tune = 0.0f,
                 .decay = 0.6f,
                 .tone = 0.5f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.8f,
                 .mix = 0.35f})
        .amp(1.2f, 2.0f, 0.9f, 2.5f, 0.5f, 0.2f)
        .reverb(0.4f, 5.0f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -3.0f);
}

} // namespace pl::factory
