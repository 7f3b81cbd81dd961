// Atmospheres: moving, breathing beds where noise and resonance matter as much
// as pitch.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Builds slowly changing beds in which an LFO or the geyser keeps moving the tone while notes are
// held. Each recipe sets up its oscillators, chains noise, filter and effect settings on b, and
// finishes with a volume. A moving source takes two steps: one call sets how it runs, and separate
// mod calls say what it reaches and by how much, so the source number in both must agree. Here LFO
// 2 sways the steam's tone and the first cutoff together, while v raises only the third steam
// argument, from 900 at v = 0 to 3000 at v = 3.
void atmosVent(B& b, int v)
{
    oscA(b, wave::kAurora, 0.4f, 0.55f, 4, 0.3f, 0.9f, 0.7f);
    b.steam(0.7f, 0.5f, 900.0f + 700.0f * v, 0.35f, 0.0f, 0.0f, 0.0f, 0.5f, 0.9f)
        .f1(ft::kBp12, 1500.0f, 0.25f, 0.0f, 0.2f, 0.0f, 0.0f)
        .f2(ft2::kLp12, 6000.0f, true)
        .spring({.model = model::kPlate,
                 .tune = 0.0f,
                 .decay = 0.6f,
                 .tone = 0.55f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.8f,
                 .mix = 0.35f})
        .amp(1.5f, 2.0f, 0.9f, 3.5f, 0.5f, 0.3f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.12f, 0.0f, 0.3f)
        .mod(src::kLfo2, dst::kSteamTone, 0.3f)
        .mod(src::kLfo2, dst::kCutoff1, 0.2f)
        .reverb(0.5f, 9.0f, 0.9f, 0.4f, 0.3f, 0.04f);
    volume(b, -5.0f);
}

void atmosGeyser(B& b, int v)
{
    // Parity picks the table while the geyser numbers below climb steadily, so v = 0 and v = 2
    // share a table but still differ.
    oscA(b, v % 2 == 0 ? wave::kPumicelight : wave::kGeyser, 0.35f, 0.65f, 4, 0.25f, 0.9f, 0.7f);
    // One geyser source drives the cutoff, the steam level and A's morph, which therefore surge
    // together; pressure moves B's morph on its own. For v from 0 to 3 the second geyser argument
    // goes 3.5, 5.0, 6.5, 8.0 and the fourth 0.25, 0.40, 0.55, 0.70.
    b.oscB(wave::kRiverside, 0.5f, 0.35f, 12.0f, 5.0f)
        .steam(0.15f, 0.5f, 2800.0f, 0.2f, 0.0f, 0.45f, 0.0f, 0.5f, 0.9f)
        .f1(ft::kLp24, 1400.0f, 0.2f, 0.0f, 0.35f, 0.1f, 0.1f)
        .geyser(trig::kAutoVoice, 3.5f + 1.5f * v, 2.0f, 0.25f + 0.15f * v, 0.6f, 0.5f)
        .mod(src::kGeyser, dst::kCutoff1, 0.35f)
        .mod(src::kGeyser, dst::kSteamLevel, 0.45f)
        .mod(src::kGeyser, dst::kAMorph, 0.3f)
        .mod(src::kPressure, dst::kBMorph, 0.35f)
        .amp(1.2f, 2.0f, 0.9f, 3.0f, 0.5f, 0.3f)
        .reverb(0.45f, 7.0f, 0.85f, 0.45f, 0.3f, 0.03f);
    volume(b, -5.0f);
}

void atmosMud(B& b, int v)
{
    oscA(b, wave::kMudpot, 0.2f + 0.15f * v, 0.6f, 2, 0.15f, 0.6f, 0.7f);
    // The comb changes sign with parity while its frequency rises by 120 a step: 280, 400, 520,
    // 640. LFO 2 then shifts the cutoff around that value, so retuning the comb also moves the
    // centre of the sweep.
    b.steam(0.55f, 0.4f, 1200.0f, 0.1f, 0.0f, 0.1f, 0.65f + 0.08f * v, 0.25f + 0.15f * v, 0.8f)
        .f1(v % 2 == 0 ? ft::kCombPlus : ft::kCombMinus, 280.0f + 120.0f * v, 0.6f, 0.0f, 0.5f, 0.1f, 0.0f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.18f, 0.0f, 0.2f)
        .mod(src::kLfo2, dst::kCutoff1, 0.15f)
        .mod(src::kLfo2, dst::kAMorph, 0.25f)
        .amp(0.8f, 2.0f, 0.9f, 2.5f, 0.5f, 0.3f)
        .reverb(0.3f, 4.0f, 0.7f, 0.6f, 0.0f, 0.02f);
    volume(b, -4.0f);
}

void atmosFire(B& b, int v)
{
    oscA(b, wave::kEmber, 0.4f, 0.65f, 3, 0.2f, 0.8f, 0.7f);
    // Two steam arguments grow with v, the second from 0.45 to 0.75 and the sixth from 0.55 to
    // 0.85 between v = 0 and v = 3; everything else stays put.
    b.oscB(wave::kMammoth, 0.3f, 0.4f, -12.0f, 3.0f)
        .steam(0.3f, 0.45f + 0.1f * v, 2000.0f, 0.1f, 0.0f, 0.55f + 0.1f * v, 0.0f, 0.5f, 0.9f)
        .f1(ft::kLp24, 1600.0f, 0.15f, 0.1f, 0.3f, 0.15f, 0.1f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.1f, 0.0f, 0.2f)
        .mod(src::kLfo2, dst::kCutoff1, 0.12f)
        .drive(drivetype::kTape, 0.35f, 0.7f, 0.45f)
        .amp(1.0f, 2.0f, 0.9f, 3.0f, 0.5f, 0.3f)
        .reverb(0.38f, 5.0f, 0.8f, 0.55f, 0.0f, 0.03f);
    volume(b, -5.0f);
}

void atmosFrozen(B& b, int v)
{
    oscA(b, wave::kCrystal, 0.5f, 0.6f, 5, 0.2f, 0.9f, 0.7f);
    // Higher v means a quicker LFO, 0.10 at v = 0 and 0.19 at v = 3, and larger second and fifth
    // reverb arguments, 10 to 16 and 0.45 to 0.75.
    b.oscB(wave::kChime, 0.6f, 0.25f, 19.0f, 4.0f)
        .f1(ft::kHp12, 300.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f)
        .spring({.model = model::kGlass,
                 .tune = 0.0f,
                 .decay = 0.65f,
                 .tone = 0.7f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.8f,
                 .mix = 0.3f})
        .steam(0.08f, 0.85f, 7000.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .lfo(2, shape::kSine, lfomode::kFree, 0.1f + 0.03f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAMorph, 0.25f)
        .amp(1.8f, 2.0f, 0.9f, 4.0f, 0.5f, 0.3f)
        .reverb(0.55f, 10.0f + 2.0f * v, 0.9f, 0.3f, 0.45f + 0.1f * v, 0.05f);
    volume(b, -6.0f);
}

void atmosDark(B& b, int v)
{
    // Both LFOs share this rate, 0.04 at v = 0 and 0.10 at v = 3, but differ in shape: the sine
    // moves the cutoff and the wander moves A's morph, so the two do not follow the same curve.
    const float rate = 0.04f + 0.02f * v;
    oscA(b, wave::kRiverside, 0.5f, 0.7f, 4, 0.2f, 0.85f, 0.7f);
    b.oscB(wave::kObsidian, 0.3f, 0.45f, -12.0f, 4.0f)
        .f1(ft::kLp24, 700.0f + 250.0f * v, 0.25f, 0.1f, 0.3f, 0.1f, 0.1f)
        .lfo(1, shape::kSine, lfomode::kFree, rate, 0.0f, 0.0f)
        .lfo(2, shape::kWander, lfomode::kFree, rate, 0.0f, 0.2f)
        .mod(src::kLfo1, dst::kCutoff1, 0.15f)
        .mod(src::kLfo2, dst::kAMorph, 0.3f)
        .amp(1.6f, 2.0f, 0.9f, 3.5f, 0.5f, 0.3f)
        .reverb(0.42f, 7.0f, 0.85f, 0.6f, 0.0f, 0.04f);
    volume(b, -4.0f);
}

void atmosNight(B& b, int v)
{
    oscA(b, wave::kCanyon, 0.4f, 0.7f, 4, 0.2f, 0.85f, 0.7f);
    // Variations sit 600 apart on the formant filter: 400, 1000, 1600, 2200.
    b.oscB(wave::kSulfur, 0.5f, 0.35f, 7.0f, 3.0f)
        .f1(ft::kFormant, 400.0f + 600.0f * v, 0.4f, 0.0f, 0.2f, 0.0f, 0.0f)
        .steam(0.1f, 0.5f, 1000.0f, 0.6f, 1.0f, 0.0f, 0.0f, 0.5f, 0.8f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.08f, 0.0f, 0.2f)
        .mod(src::kLfo2, dst::kCutoff1, 0.1f)
        .chorus(chorustype::kEnsemble, 0.3f, 0.55f, 0.4f, 0.0f)
        .amp(1.4f, 2.0f, 0.9f, 3.0f, 0.5f, 0.3f)
        .reverb(0.45f, 6.0f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -5.0f);
}

void atmosWind(B& b, int v)
{
    // The other recipes here start from oscillator A; this one turns it off and leaves the pitch
    // to a quiet B, with steam in front. That is why no route below aims at A.
    oscAOff(b);
    b.oscB(wave::kAurora, 0.5f, 0.25f, 0.0f, 5.0f)
        .steam(0.9f, 0.5f + 0.1f * v, 900.0f + 500.0f * v, 0.4f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .f1(ft::kBp12, 1200.0f, 0.3f, 0.0f, 0.1f, 0.0f, 0.0f)
        .lfo(2, shape::kWander, lfomode::kFree, 0.15f, 0.0f, 0.3f)
        .mod(src::kLfo2, dst::kSteamTone, 0.3f)
        .mod(src::kLfo2, dst::kCutoff1, 0.2f)
        .amp(1.5f, 2.0f, 0.9f, 3.0f, 0.5f, 0.2f)
        .reverb(0.4f, 6.0f, 0.85f, 0.5f, 0.0f, 0.03f);
    volume(b, -4.0f);
}

} // namespace pl::factory
