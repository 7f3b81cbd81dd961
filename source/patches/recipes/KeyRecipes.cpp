// Keys: played instruments with a struck or plucked attack and a decay that
// answers the velocity.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Builds the keyboard sounds by writing oscillators, filter, envelopes and effects into the
// builder, with the volume last. Every amp attack is 4 milliseconds or less, and the character of
// the strike comes from what falls away after it: a filter or mod envelope, or a Spring resonator.
// The piano differs from the rest in that its oscillator rests at level 0 and is heard only
// through a short burst into the Spring. In most recipes v slides a morph, cutoff or rate; in a
// few it also swaps a wave, an octave or an effect.
void keysEp(B& b, int v)
{
    oscA(b, wave::kGeyser, 0.12f + 0.06f * v, 0.8f);
    // The mod envelope has no sustain, so the extra morph and B level last only for its
    // 0.35-second fall. After that B is back at its base level of 0.2, and a held note sounds
    // plainer than its attack.
    b.oscB(wave::kBasalt, 0.0f, 0.2f, 12.0f, 0.0f)
        .f1(ft::kLp12, 6000.0f, 0.1f, 0.1f, 0.4f, 0.0f, 0.3f)
        .spring({.model = model::kBar,
                 .tune = 0.0f,
                 .decay = 0.45f,
                 .tone = 0.7f,
                 .structure = 0.5f,
                 .position = 0.2f,
                 .width = 0.5f,
                 .mix = 0.18f})
        .menv(0.0005f, 0.35f, 0.0f, 0.2f, 0.6f)
        .mod(src::kModEnv, dst::kAMorph, 0.3f)
        .mod(src::kModEnv, dst::kBLevel, 0.3f)
        .lfo(2, shape::kSine, lfomode::kFree, 4.5f + 0.4f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAmp, 0.12f)
        .chorus(chorustype::kChorus, 0.5f, 0.4f, 0.3f, 0.0f)
        .amp(0.002f, 2.5f, 0.35f, 0.5f, 0.6f, 0.6f)
        .reverb(0.2f, 2.2f, 0.6f, 0.5f, 0.0f, 0.02f);
    volume(b, -4.0f);
}

void keysOrgan(B& b, int v)
{
    // Both oscillators play the same wave at the same morph, with B an octave higher. Sharing the
    // value keeps their timbres matched as v moves it from 0.25 to 0.85.
    const float morph = 0.25f + 0.2f * v;
    oscA(b, wave::kTravertine, morph, 0.7f);
    // LFO 2 moves loudness and osc A's pitch together. The pitch route leaves B out, so A drifts
    // very slightly against a steady B.
    b.oscB(wave::kTravertine, morph, 0.4f, 12.0f, 2.0f)
        .f1(ft::kLp12, 9000.0f, 0.05f, 0.0f, 0.2f, 0.0f, 0.0f)
        .drive(drivetype::kTape, 0.15f + 0.05f * v, 0.6f, 0.5f)
        .lfo(2, shape::kSine, lfomode::kFree, 5.5f + 0.6f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAmp, 0.08f)
        .mod(src::kLfo2, dst::kAPitch, 0.0015f)
        .amp(0.004f, 0.2f, 1.0f, 0.08f, 0.3f, 0.2f)
        .reverb(0.18f, 1.8f, 0.55f, 0.5f, 0.0f, 0.01f);
    // Both branches set the same chorus block, so a sound gets either the phaser or the ensemble
    // and not a mix of them.
    if (v == 3)
        b.chorus(chorustype::kPhaser, 0.6f, 0.5f, 0.4f, 0.3f);
    else
        b.chorus(chorustype::kEnsemble, 0.9f, 0.5f, 0.4f, 0.0f);
    volume(b, -6.0f);
}

void keysWurli(B& b, int v)
{
    // This is the only place v is used: even values take one wave, odd values the other.
    oscA(b, v % 2 == 0 ? wave::kBeehive : wave::kThermal, 0.3f, 0.6f);
    b.oscB(wave::kBasalt, 0.1f, 0.5f, 0.0f, 3.0f)
        .f1(ft::kLp12, 2800.0f, 0.15f, 0.25f, 0.5f, 0.1f, 0.4f)
        .fenv(0.001f, 0.4f, 0.2f, 0.3f, 0.6f, 0.5f)
        .amp(0.002f, 2.0f, 0.3f, 0.35f, 0.6f, 0.6f)
        .drive(drivetype::kTape, 0.25f, 0.6f, 0.45f)
        .chorus(chorustype::kChorus, 0.6f, 0.35f, 0.3f, 0.0f)
        .reverb(0.15f, 1.6f, 0.55f, 0.5f, 0.0f, 0.015f);
    volume(b, -5.0f);
}

void keysClav(B& b, int v)
{
    oscA(b, wave::kThermal, 0.55f + 0.1f * v, 0.8f);
    // The band-pass leaves a narrow middle, and filter 2 takes out what remains below 250. The
    // short release of 0.08 seconds stops the note soon after the key is let go.
    b.f1(ft::kBp12, 1500.0f, 0.35f, 0.3f, 0.6f, 0.2f, 0.4f)
        .fenv(0.0005f, 0.18f, 0.1f, 0.1f, 0.7f, 0.5f)
        .f2(ft2::kHp12, 250.0f, false)
        .amp(0.001f, 0.6f, 0.35f, 0.08f, 0.7f, 0.7f)
        .drive(drivetype::kTape, 0.3f, 0.6f, 0.6f)
        .chorus(chorustype::kPhaser, 0.5f, 0.5f, 0.35f, 0.3f);
    room(b, 0.12f);
    volume(b, -5.0f);
}

void keysPiano(B& b, int v)
{
    // The oscillator has to be on even though its level is 0, because strike raises that level
    // with the mod envelope. Set the oscillator before calling strike, which writes the level back
    // to 0.
    oscA(b, wave::kLodgepole, 0.5f, 0.0f);
    // A tone of exactly 1.0 still fits in one matrix slot; only values above 1 take a second. The
    // click grows from 0.03 to 0.06 seconds at v = 3.
    strike(b, 0.03f + 0.01f * v, 0.4f, 0.6f, 3000.0f, 1.0f);
    // The amp envelope falls to zero over 3.5 seconds, so a held note ends then even if the string
    // would ring longer.
    b.spring({.model = model::kString,
              .tune = 0.0f,
              .decay = 0.55f + 0.05f * v,
              .tone = 0.75f,
              .structure = 0.55f,
              .position = 0.25f,
              .width = 0.4f,
              .mix = 0.85f})
        .f1(ft::kLp12, 5000.0f, 0.05f, 0.0f, 0.5f, 0.0f, 0.4f)
        .amp(0.0005f, 3.5f, 0.0f, 0.4f, 0.6f, 0.6f)
        .reverb(0.2f, 2.2f, 0.65f, 0.5f, 0.0f, 0.02f);
    volume(b, -2.0f);
}

void keysGlass(B& b, int v)
{
    oscA(b, wave::kChime, 0.35f + 0.1f * v, 0.7f);
    b.oscB(wave::kGeyser, 0.3f, 0.3f, 12.0f, 2.0f)
        .f1(ft::kLp12, 8000.0f, 0.1f, 0.0f, 0.3f, 0.0f, 0.2f)
        .spring({.model = model::kGlass,
                 .tune = 0.0f,
                 .decay = 0.55f,
                 .tone = 0.7f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.6f,
                 .mix = 0.3f})
        .menv(0.0005f, 0.5f, 0.0f, 0.3f, 0.5f)
        .mod(src::kModEnv, dst::kAMorph, 0.25f)
        .mod(src::kModEnv, dst::kBLevel, 0.3f)
        .amp(0.002f, 2.8f, 0.3f, 0.8f, 0.6f, 0.5f)
        .chorus(chorustype::kChorus, 0.4f, 0.4f, 0.3f, 0.0f)
        .reverb(0.3f, 4.0f, 0.75f, 0.4f, 0.2f, 0.02f);
    volume(b, -5.0f);
}

void keysPoly(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.45f, 0.7f, 2, 0.15f, 0.6f, 0.8f);
    // Only variant 1 lifts B by an octave; in the others it plays at A's pitch, slightly detuned.
    b.oscB(wave::kBasalt, 0.75f, 0.5f, v == 1 ? 12.0f : 0.0f, 6.0f)
        .f1(ft::kLp24, 900.0f + 300.0f * v, 0.2f, 0.35f, 0.45f, 0.1f, 0.3f)
        .fenv(0.002f, 0.6f, 0.3f, 0.4f, 0.5f, 0.4f)
        .amp(0.003f, 1.2f, 0.7f, 0.45f, 0.5f, 0.5f)
        .chorus(chorustype::kEnsemble, 0.4f, 0.5f, 0.35f, 0.0f)
        .reverb(0.2f, 2.5f, 0.6f, 0.5f, 0.0f, 0.02f);
    volume(b, -6.0f);
}

void keysFelt(B& b, int v)
{
    oscA(b, wave::kLodgepole, 0.15f + 0.1f * v, 0.75f);
    // Steam sits at a constant 0.05 here with no envelope of its own, so a trace of noise lasts as
    // long as the amp envelope lets it.
    b.oscB(wave::kBasalt, 0.0f, 0.2f, 12.0f, 0.0f)
        .f1(ft::kLp12, 1600.0f, 0.05f, 0.15f, 0.4f, 0.0f, 0.4f)
        .fenv(0.001f, 0.5f, 0.2f, 0.3f, 0.5f, 0.5f)
        .spring({.model = model::kBar,
                 .tune = 0.0f,
                 .decay = 0.35f,
                 .tone = 0.4f,
                 .structure = 0.5f,
                 .position = 0.25f,
                 .width = 0.4f,
                 .mix = 0.2f})
        .steam(0.05f, 0.3f, 1500.0f, 0.3f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f)
        .amp(0.004f, 2.2f, 0.2f, 0.5f, 0.6f, 0.6f)
        .reverb(0.22f, 2.2f, 0.6f, 0.65f, 0.0f, 0.02f);
    volume(b, -3.0f);
}

} // namespace pl::factory
