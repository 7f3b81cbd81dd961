// Pads: wide, slow-blooming sustained chords.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Writes the pad sounds, layering unison voices under slow amp envelopes that settle at a sustain
// of 0.8 to 0.9. Oscillators are set first, since the later matrix routes move their morph, warp
// or level, and the volume closes each recipe. The movement comes from slow LFOs or the geyser
// source, while chorus and reverb add width. v runs from 0 to 3 and often does two jobs at once:
// it scales settings in even steps and switches on an extra for one variant. Free helpers such as
// unisonB cannot sit inside a chain of builder calls, so the chain is broken where they are
// needed.
void padPrismatic(B& b, int v)
{
    // Both tables have four entries and v indexes them unchecked, so it must stay within 0 to 3.
    // Variants 0 and 3 share A's wave but not its morph: 0.25 against 0.25 + 0.45 = 0.70.
    constexpr int waveA[] = {wave::kAurora, wave::kPrismatic, wave::kPumicelight, wave::kAurora};
    constexpr int waveB[] = {wave::kPrismatic, wave::kCanyon, wave::kAurora, wave::kLamar};
    oscA(b, waveA[v], 0.25f + 0.15f * v, 0.75f, 4, 0.28f, 0.9f, 0.75f);
    b.oscB(waveB[v], 0.5f, 0.55f, v == 2 ? 12.0f : 0.0f, 6.0f);
    unisonB(b, 3, 0.22f, 0.9f, 0.7f);
    // The two morph routes have opposite signs, so as LFO 2 pushes A's morph one way it pulls B's
    // the other.
    b.f1(ft::kLp24, 2600.0f + 600.0f * v, 0.18f, 0.18f, 0.4f, 0.1f, 0.15f)
        .amp(1.2f + 0.3f * v, 1.5f, 0.85f, 2.6f, 0.5f, 0.5f)
        .fenv(1.8f, 2.5f, 0.55f, 2.5f, 0.5f, 0.3f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.11f + 0.05f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAMorph, 0.22f)
        .mod(src::kLfo2, dst::kBMorph, -0.18f)
        .chorus(chorustype::kEnsemble, 0.35f, 0.55f, 0.35f, 0.0f)
        .reverb(0.42f, 5.5f + v, 0.8f, 0.45f, v == 3 ? 0.25f : 0.0f, 0.02f);
    volume(b, -5.0f);
}

void padSuperSaw(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.8f, 7, 0.38f + 0.05f * v, 0.95f, 0.8f);
    // Even variants use the gentler 12 dB filter type and odd ones the 24 dB type, while the
    // cutoff rises from 3200 to 5900.
    b.f1(v % 2 == 0 ? ft::kLp12 : ft::kLp24, 3200.0f + 900.0f * v, 0.12f, 0.12f, 0.35f, 0.05f, 0.1f)
        .amp(0.6f + 0.25f * v, 2.0f, 0.9f, 2.2f, 0.5f, 0.4f)
        .fenv(0.8f, 2.0f, 0.6f, 2.0f, 0.5f, 0.2f)
        .reverb(0.35f, 4.5f, 0.75f, 0.5f, v == 2 ? 0.35f : 0.0f, 0.03f);
    if (v == 1) subOsc(b, sub::kSine, sub::kOct1, 0.25f);
    // Osc B is set up for this variant only; in the others it stays as the init sound leaves it.
    // Here it plays a fifth above A.
    if (v == 3)
    {
        b.oscB(wave::kLamar, 0.4f, 0.5f, 7.0f, 0.0f);
        unisonB(b, 4, 0.3f, 0.9f, 0.7f);
        b.set(pid::eq_high, 1.5f);
    }
    volume(b, -7.0f);
}

void padGlass(B& b, int v)
{
    oscA(b, wave::kCrystal, 0.3f + 0.12f * v, 0.7f, 3, 0.15f, 0.8f, 0.6f);
    // Variant 1 tunes the resonator an octave up. The Spring mix grows with v, from 0.28 to 0.43,
    // and the reverb grows longer alongside it.
    b.oscB(wave::kChime, 0.4f, 0.35f, 12.0f, 3.0f)
        .f1(ft::kLp12, 7000.0f, 0.1f, 0.0f, 0.3f, 0.0f, 0.1f)
        .spring({.model = model::kGlass,
                 .tune = v == 1 ? 12.0f : 0.0f,
                 .decay = 0.6f,
                 .tone = 0.65f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.7f,
                 .mix = 0.28f + 0.05f * v})
        .amp(0.8f, 2.0f, 0.8f, 3.0f, 0.5f, 0.4f)
        .lfo(2, shape::kSine, lfomode::kFree, 0.15f, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAMorph, 0.2f)
        .reverb(0.45f, 6.0f + v, 0.85f, 0.35f, 0.3f + 0.1f * v, 0.03f);
    volume(b, -6.0f);
}

void padAnalogStrings(B& b, int v)
{
    // The flag chooses wave and morph as a pair, because a morph position only means something for
    // the wave it was picked for.
    const bool lamar = v < 2;
    oscA(b, lamar ? wave::kLamar : wave::kBasalt, lamar ? 0.3f : 0.4f, 0.75f, 5, 0.22f, 0.85f, 0.7f);
    warpA(b, warp::kPwm, 0.2f + 0.1f * v);
    // The PWM warp leaves a steady offset that would use up headroom. This occupies filter 2, so
    // that filter cannot also shape the tone here.
    blockOffset(b);
    // LFO 2 moves the warp around the amount set above, so the pulse width keeps changing during a
    // held chord.
    b.oscB(wave::kThermal, 0.2f, 0.4f, -12.0f, 4.0f)
        .f1(ft::kLp24, 2200.0f + 500.0f * v, 0.12f, 0.15f, 0.4f, 0.05f, 0.15f)
        .fenv(0.6f, 1.5f, 0.6f, 1.5f, 0.5f, 0.2f)
        .amp(0.45f, 1.5f, 0.85f, 1.6f, 0.5f, 0.4f)
        .lfo(2, shape::kTriangle, lfomode::kFree, 0.35f + 0.1f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAWarp, 0.18f)
        .chorus(chorustype::kEnsemble, 0.45f, 0.6f, 0.45f, 0.0f)
        .reverb(0.3f, 3.5f, 0.7f, 0.5f, 0.0f, 0.02f);
    volume(b, -6.0f);
}

void padVowel(B& b, int v)
{
    oscA(b, v % 2 == 0 ? wave::kSulfur : wave::kCanyon, 0.3f, 0.75f, 4, 0.2f, 0.8f, 0.7f);
    // A and B have an LFO each, with different shapes and rates, so their morphs do not move in
    // step. At v = 3 the rates come close: 0.21 against 0.23.
    b.oscB(wave::kSulfur, 0.6f, 0.35f, 12.0f, 5.0f)
        .f1(ft::kLp24, 3800.0f, 0.1f, 0.1f, 0.3f, 0.0f, 0.1f)
        .amp(0.9f, 2.0f, 0.85f, 2.4f, 0.5f, 0.4f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.09f + 0.04f * v, 0.0f, 0.2f)
        .lfo(1, shape::kSine, lfomode::kFree, 0.23f, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAMorph, 0.35f)
        .mod(src::kLfo1, dst::kBMorph, 0.3f)
        .chorus(chorustype::kEnsemble, 0.3f, 0.5f, 0.35f, 0.0f)
        .reverb(0.38f, 5.0f, 0.8f, 0.5f, v == 3 ? 0.3f : 0.0f, 0.03f);
    volume(b, -5.0f);
}

void padGeyser(B& b, int v)
{
    oscA(b, wave::kPumicelight, 0.3f, 0.7f, 5, 0.25f, 0.9f, 0.7f);
    // Steam rests at level 0 and gets its level from the geyser route, so the noise comes and goes
    // with the same source that shifts A's morph and the cutoff. Pressure moves only B's morph.
    b.oscB(v < 2 ? wave::kAurora : wave::kRiverside, 0.4f, 0.45f, 7.0f, 4.0f)
        .steam(0.0f, 0.6f, 2500.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 0.9f)
        .f1(ft::kLp24, 1800.0f + 400.0f * v, 0.15f, 0.1f, 0.35f, 0.05f, 0.1f)
        .amp(1.0f, 2.0f, 0.85f, 2.6f, 0.5f, 0.4f)
        .geyser(trig::kAutoVoice, 5.0f + v, 1.6f, 0.35f, 0.5f, 0.4f)
        .mod(src::kGeyser, dst::kAMorph, 0.35f)
        .mod(src::kGeyser, dst::kCutoff1, 0.25f)
        .mod(src::kGeyser, dst::kSteamLevel, 0.35f)
        .mod(src::kPressure, dst::kBMorph, 0.4f)
        .reverb(0.42f, 6.0f, 0.85f, 0.45f, 0.3f, 0.03f);
    volume(b, -5.0f);
}

void padDark(B& b, int v)
{
    oscA(b, v % 2 == 0 ? wave::kEmber : wave::kMammoth, 0.35f + 0.1f * v, 0.75f, 3, 0.18f, 0.7f, 0.7f);
    b.oscB(wave::kBasalt, 0.35f, 0.35f, -12.0f, 3.0f);
    subOsc(b, sub::kSine, sub::kOct1, 0.3f);
    b.f1(ft::kLp24, 900.0f + 300.0f * v, 0.2f, 0.12f, 0.3f, 0.1f, 0.1f)
        .fenv(1.5f, 2.0f, 0.6f, 2.0f, 0.5f, 0.2f)
        .amp(1.1f, 2.0f, 0.85f, 2.5f, 0.5f, 0.4f)
        .lfo(2, shape::kSine, lfomode::kFree, 0.07f, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kCutoff1, 0.12f)
        .reverb(0.35f, 5.0f, 0.8f, 0.6f, 0.0f, 0.03f);
    volume(b, -4.0f);
}

void padAir(B& b, int v)
{
    oscA(b, wave::kSteamboat, 0.3f + 0.15f * v, 0.6f, 4, 0.25f, 0.9f, 0.7f);
    // Filter 1 is a high-pass at 220 and filter 2 a low-pass at 9000, which together leave a wide
    // band of noise and tone. One LFO shifts the noise tone and A's morph together.
    b.steam(0.35f, 0.6f, 2200.0f + 500.0f * v, 0.45f, 0.3f, 0.0f, 0.0f, 0.5f, 0.9f)
        .f1(ft::kHp12, 220.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f)
        .f2(ft2::kLp12, 9000.0f, false)
        .amp(1.3f, 2.0f, 0.85f, 2.8f, 0.5f, 0.3f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.15f, 0.0f, 0.2f)
        .mod(src::kLfo2, dst::kSteamTone, 0.25f)
        .mod(src::kLfo2, dst::kAMorph, 0.25f)
        .reverb(0.45f, 6.5f, 0.85f, 0.4f, 0.35f, 0.03f);
    volume(b, -5.0f);
}

} // namespace pl::factory
