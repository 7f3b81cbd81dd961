// Percussion: hits. The bodies keep roughly the same pitch across the keys, so
// any key plays the drum.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Writes the drum and effect hits. Every amp envelope starts within half a millisecond and has no
// sustain, so a hit dies away by itself however long the key is held. The drum bodies are an
// oscillator placed low by pitchA with a short mod envelope bending its pitch, while the metal and
// wood hits send a noise burst into a Spring resonator. v is an index from 0 to 3: some recipes
// use it to look up four-entry tables without a check, and others use it to stretch a decay.
void percKick(B& b, int v)
{
    // A sine a little above 50 Hz at middle C, swept down from two octaves up.
    oscA(b, wave::kBasalt, 0.0f, 0.9f);
    // Middle C is about 261.6 Hz, and 28 semitones down divides that by about 5.04, giving 52 Hz.
    // With key tracking at 0.3, playing an octave higher raises the drum by only 3.6 semitones.
    pitchA(b, -28.0f, 0.3f);
    b.steam(0.0f, 0.7f, 5000.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.5f, 0.3f)
        .menv(0.0005f, 0.05f + 0.015f * v, 0.0f, 0.02f, 0.0f)
        .mod(src::kModEnv, dst::kAPitch, 1.0f)
        .mod(src::kModEnv, dst::kSteamLevel, 0.5f)
        .f1(ft::kLp24, 3000.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f)
        .amp(0.0005f, 0.45f + 0.1f * v, 0.0f, 0.2f, 0.4f, 0.5f)
        .drive(drivetype::kTube, 0.15f + 0.08f * v, 0.8f, 0.5f)
        .set(pid::v_drift, 0.0f);
    // With a single voice, a new hit takes over from the one still ringing, so low tails do not
    // pile up.
    voicing(b, voicemode::kMono, 0.01f, glidemode::kGlideOff, 1);
    room(b, 0.0f);
    volume(b, 0.0f);
}

void percSnare(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.1f, 0.6f);
    // An octave down puts the body near 131 Hz at middle C.
    pitchA(b, -12.0f, 0.3f);
    // Steam holds a fixed level of 0.8, so the noise lasts for the whole amp decay, 0.2 to 0.32
    // seconds. The mod envelope bends only the tone beneath it.
    b.steam(0.8f, 0.6f + 0.08f * v, 3500.0f, 0.1f, 0.0f, v == 2 ? 0.6f : 0.0f, 0.0f, 0.5f, 0.5f)
        .menv(0.0005f, 0.04f, 0.0f, 0.02f, 0.0f)
        .mod(src::kModEnv, dst::kAPitch, 0.3f)
        .f1(ft::kHp12, 200.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f)
        .spring({.model = model::kPlate,
                 .tune = 0.0f,
                 .decay = 0.25f,
                 .tone = 0.6f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.6f,
                 .mix = 0.25f})
        .amp(0.0005f, 0.2f + 0.04f * v, 0.0f, 0.15f, 0.4f, 0.5f);
    room(b, 0.12f);
    volume(b, -2.0f);
}

void percHat(B& b, int v)
{
    // Steam supplies the sound, so the oscillator is switched off and no pitch is set.
    oscAOff(b);
    const bool open = v == 2;
    // Their loudness trims are fixed and so large that each one takes the
    // volume to the top of its range; the Steam level evens the four out.
    constexpr float level[] = {1.0f, 0.81f, 0.555f, 0.69f};
    // The closed variants decay in 0.11, 0.15 and 0.23 seconds for v = 0, 1 and 3. Variant 2 is
    // the open one and takes fixed values instead: 0.45 seconds of decay and a longer release of
    // 0.35.
    b.steam(level[v], 0.72f + 0.04f * v, 8000.0f, 0.3f, 0.0f, v == 3 ? 0.35f : 0.0f, 0.0f, 0.5f, 0.6f)
        .f1(ft::kHp12, 3800.0f + 800.0f * v, 0.15f, 0.0f, 0.0f, 0.0f, 0.0f)
        .spring({.model = model::kPlate,
                 .tune = 24.0f,
                 .decay = 0.2f,
                 .tone = 0.8f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.6f,
                 .mix = 0.2f})
        .drive(drivetype::kTape, 0.3f, 0.5f, 0.7f)
        .amp(0.0005f, open ? 0.45f : 0.11f + 0.04f * v, 0.0f, open ? 0.35f : 0.08f, 0.5f, 0.5f);
    room(b, 0.0f);
    volume(b, 2.0f);
}

void percTom(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.05f, 0.85f);
    // Seventeen semitones below middle C is about 98 Hz. Tracking of 0.5 is wider than the kick's,
    // so an octave of keys spans six semitones.
    pitchA(b, -17.0f, 0.5f);
    // Steam starts from level 0 and only the mod envelope lifts it, which makes the noise a short
    // tap on top of the body.
    b.steam(0.0f, 0.5f, 1500.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f)
        .menv(0.0005f, 0.12f, 0.0f, 0.05f, 0.0f)
        .mod(src::kModEnv, dst::kAPitch, 0.3f)
        .mod(src::kModEnv, dst::kSteamLevel, 0.4f)
        .spring({.model = model::kString,
                 .tune = 0.0f,
                 .decay = 0.3f,
                 .tone = 0.4f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.4f,
                 .mix = 0.25f})
        .f1(ft::kLp24, 4000.0f, 0.1f, 0.0f, 0.3f, 0.0f, 0.2f)
        .amp(0.0005f, 0.5f + 0.1f * v, 0.0f, 0.25f, 0.4f, 0.5f);
    room(b, 0.15f);
    volume(b, -1.0f);
}

void percMetal(B& b, int v)
{
    // Variants 0 and 1 share the plate and differ in ring time: Spring decay 0.4 against 0.5, amp
    // decay 1.5 seconds against 2.5.
    constexpr int models[] = {model::kPlate, model::kPlate, model::kBell, model::kBowl};
    oscA(b, wave::kSteamboat, 0.6f, 0.0f);
    strike(b, 0.015f, 0.8f, 0.7f, 5000.0f, 0.9f);
    b.spring({.model = models[v],
              .tune = 0.0f,
              .decay = 0.4f + 0.1f * v,
              .tone = 0.7f,
              .structure = 0.6f,
              .position = 0.3f,
              .width = 0.6f,
              .mix = 0.85f})
        .amp(0.0005f, 1.5f + v, 0.0f, 0.6f, 0.5f, 0.5f);
    room(b, 0.2f);
    volume(b, -3.0f);
}

void percWood(B& b, int v)
{
    oscA(b, wave::kLodgepole, 0.6f, 0.0f);
    strike(b, 0.01f, 0.6f, 0.6f, 3000.0f, 1.0f);
    // The bar's decay stays short, 0.12 to 0.24, and the fixed 0.4-second amp decay closes the
    // sound after it.
    b.spring({.model = model::kBar,
              .tune = 0.0f,
              .decay = 0.12f + 0.04f * v,
              .tone = 0.6f,
              .structure = 0.5f,
              .position = 0.2f,
              .width = 0.3f,
              .mix = 0.9f})
        .amp(0.0005f, 0.4f, 0.0f, 0.1f, 0.5f, 0.5f);
    room(b, 0.12f);
    volume(b, -2.0f);
}

void percHand(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.1f, 0.75f);
    // Five semitones below middle C is about 196 Hz.
    pitchA(b, -5.0f, 0.5f);
    b.steam(0.15f, 0.55f, 2500.0f, 0.2f, 0.0f, 0.0f, v == 3 ? 0.5f : 0.0f, 0.5f, 0.5f)
        .menv(0.0005f, 0.06f, 0.0f, 0.03f, 0.0f)
        .mod(src::kModEnv, dst::kAPitch, 0.35f)
        .mod(src::kModEnv, dst::kSteamLevel, 0.5f)
        .spring({.model = model::kPipe,
                 .tune = 0.0f,
                 .decay = 0.3f,
                 .tone = 0.5f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.4f,
                 .mix = 0.3f})
        .amp(0.0005f, 0.3f + 0.05f * v, 0.0f, 0.15f, 0.4f, 0.5f);
    room(b, 0.15f);
    volume(b, -1.0f);
}

void percFx(B& b, int v)
{
    // Each variant has its own mark: the glass resonator at 0, an extra Steam setting at 1, loud
    // noise at 2 and the deep pitch sweep at 3.
    constexpr int waves[] = {wave::kCrystal, wave::kBasalt, wave::kFumarole, wave::kFumarole};
    oscA(b, waves[v], 0.4f, 0.6f);
    b.steam(v == 2 ? 0.8f : 0.2f, 0.6f, 3000.0f, 0.2f, 0.0f, 0.0f, v == 1 ? 0.7f : 0.0f, 0.5f, 0.6f)
        .spring({.model = v == 0 ? model::kGlass : model::kPlate,
                 .tune = 0.0f,
                 .decay = 0.45f,
                 .tone = 0.6f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.6f,
                 .mix = 0.5f})
        .menv(0.0005f, 0.08f + 0.05f * v, 0.0f, 0.05f, 0.0f)
        .amp(0.0005f, 0.6f, 0.0f, 0.3f, 0.5f, 0.5f);
    // The sweep rides on the mod envelope set just above, so its length follows v. An amount of
    // 2.0 becomes two slots of 1.0, or 24 semitones in all; 0.6 fits in one slot.
    pitchSweep(b, src::kModEnv, v == 3 ? 2.0f : 0.6f);
    room(b, 0.2f);
    volume(b, -3.0f);
}

} // namespace pl::factory
