// Soundscapes & FX: events rather than notes: eruptions, risers, falls, zaps.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Describes one-shot and evolving effect sounds by writing settings into the builder it is given;
// nothing is played or returned here. Each function picks its sound sources first and ends with a
// volume trim. The movement comes from a geyser, the modulation envelope or LFO 2, usually routed
// to several destinations so that one gesture shifts them together. The functions share no state
// and can run in any order; v makes variants by shifting one or two numbers.
void fxEruption(B& b, int v)
{
    oscA(b, wave::kPumicelight, 0.4f, 0.7f, 4, 0.3f, 0.9f, 0.7f);
    // One note-triggered geyser feeds cutoff, steam level, morph and, by a slight 0.05, pitch, so
    // the burst is heard in all four at once. Its third setting grows with the variant: 2.5 at v =
    // 0, 3.5 at v = 2.
    b.steam(0.2f, 0.55f, 2500.0f, 0.1f, 0.0f, 0.45f, 0.5f, 0.5f, 1.0f)
        .f1(ft::kLp24, 600.0f, 0.25f, 0.0f, 0.3f, 0.15f, 0.0f)
        .geyser(trig::kNote, 6.0f, 2.5f + 0.5f * v, 0.3f, 0.7f, 0.3f)
        .mod(src::kGeyser, dst::kCutoff1, 0.5f)
        .mod(src::kGeyser, dst::kSteamLevel, 0.6f)
        .mod(src::kGeyser, dst::kAMorph, 0.4f)
        .mod(src::kGeyser, dst::kPitch, 0.05f)
        .amp(0.05f, 2.0f, 0.9f, 2.0f, 0.5f, 0.3f)
        .reverb(0.4f, 6.0f, 0.85f, 0.45f, 0.0f, 0.03f);
    volume(b, -3.0f);
}

void fxRiser(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.7f, 5, 0.3f, 0.9f, 0.7f);
    // Pitch, cutoff and steam tone climb on one envelope whose attack is 4 + v, so 6 at v = 2. Its
    // sustain of 1.0 holds them at the top; a lower one would let the rise sag after its peak.
    b.steam(0.3f, 0.6f, 1200.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .f1(ft::kLp24, 400.0f, 0.3f, 0.0f, 0.3f, 0.1f, 0.0f)
        .menv(4.0f + v, 1.0f, 1.0f, 1.5f, 0.0f)
        .mod(src::kModEnv, dst::kPitch, 1.0f)
        .mod(src::kModEnv, dst::kCutoff1, 0.6f)
        .mod(src::kModEnv, dst::kSteamTone, 0.5f)
        .amp(0.5f, 2.0f, 1.0f, 1.5f, 0.5f, 0.2f)
        .reverb(0.45f, 6.0f, 0.85f, 0.4f, 0.4f, 0.03f);
    volume(b, -6.0f);
}

void fxDown(B& b, int v)
{
    oscA(b, wave::kObsidian, 0.4f, 0.7f, 4, 0.25f, 0.9f, 0.7f);
    subOsc(b, sub::kSine, sub::kOct1, 0.4f);
    // The reverse of fxRiser: a near-instant attack, then a decay of 1.5 + 0.5 * v to a sustain of
    // 0, so pitch and cutoff drop together.
    b.steam(0.25f, 0.5f, 1500.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f)
        .f1(ft::kLp24, 300.0f, 0.25f, 0.0f, 0.3f, 0.2f, 0.0f)
        .menv(0.0005f, 1.5f + 0.5f * v, 0.0f, 1.0f, 0.0f);
    pitchSweep(b, src::kModEnv, 2.0f);
    b.mod(src::kModEnv, dst::kCutoff1, 0.6f)
        .drive(drivetype::kTube, 0.4f, 0.6f, 0.5f)
        .amp(0.002f, 2.5f, 0.6f, 1.5f, 0.5f, 0.3f);
    room(b, 0.3f);
    volume(b, -4.0f);
}

void fxLaser(B& b, int v)
{
    oscA(b, wave::kFumarole, 0.7f, 0.7f);
    b.menv(0.0005f, 0.15f + 0.1f * v, 0.0f, 0.1f, 0.0f);
    pitchSweep(b, src::kModEnv, 3.0f);
    // The negative amount moves the morph against the pitch: pushed down at the start, it recovers
    // as the envelope falls.
    b.mod(src::kModEnv, dst::kAMorph, -0.5f)
        .amp(0.001f, 0.5f, 0.3f, 0.3f, 0.5f, 0.4f)
        .delay(div::kEighthD, 0.45f, 0.3f, delaymode::kPingPong, 0.6f, 0.15f);
    volume(b, -6.0f);
}

void fxStorm(B& b, int v)
{
    oscAOff(b);
    subOsc(b, sub::kSine, sub::kOct1, 0.25f);
    b.steam(0.8f, 0.35f, 1000.0f, 0.1f, 0.0f, 0.4f + 0.1f * v, 0.0f, 0.5f, 1.0f)
        .f1(ft::kLp24, 900.0f, 0.2f, 0.0f, 0.2f, 0.1f, 0.0f)
        .geyser(trig::kAuto, 5.0f, 2.5f, 0.3f, 0.8f, 0.5f)
        .mod(src::kGeyser, dst::kSteamLevel, 0.5f)
        .mod(src::kGeyser, dst::kCutoff1, 0.4f)
        .amp(0.5f, 2.0f, 0.9f, 2.5f, 0.5f, 0.2f);
    room(b, 0.35f);
    volume(b, -3.0f);
}

void fxSciFi(B& b, int v)
{
    oscA(b, wave::kGeyser, 0.6f, 0.7f);
    // LFO 2 drives cutoff and morph by the same 0.3, so both jump on the same step. The variant
    // changes oscillator B's interval and the step rate together: 7 and 4 at v = 0, 9 and 8 at v =
    // 2.
    b.oscB(wave::kBasalt, 0.6f, 0.45f, 7.0f + v, 0.0f)
        .set(pid::ring_level, 0.3f)
        .f1(ft::kBp12, 1500.0f, 0.45f, 0.0f, 0.3f, 0.1f, 0.0f)
        .lfo(2, shape::kSampleHold, lfomode::kFree, 4.0f + 2.0f * v, 0.0f, 0.1f)
        .mod(src::kLfo2, dst::kCutoff1, 0.3f)
        .mod(src::kLfo2, dst::kAMorph, 0.3f)
        .amp(0.01f, 1.0f, 0.9f, 0.8f, 0.5f, 0.4f)
        .delay(div::kEighthD, 0.45f, 0.3f, delaymode::kPingPong, 0.55f, 0.2f);
    volume(b, -5.0f);
}

void fxNature(B& b, int v)
{
    oscAOff(b);
    // With oscillator A off, the steam feeds the character; its tone moves from 1200 at v = 0 to
    // 2800 at v = 2.
    b.steam(0.5f, 0.55f, 1200.0f + 800.0f * v, 0.2f, 0.0f, 0.3f, 0.4f, 0.6f, 1.0f)
        .spring({.model = model::kPlate,
                 .tune = 0.0f,
                 .decay = 0.55f,
                 .tone = 0.55f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.8f,
                 .mix = 0.4f})
        .f1(ft::kLp12, 6000.0f, 0.1f, 0.0f, 0.2f, 0.0f, 0.0f)
        .menv(0.0005f, 1.2f, 0.0f, 0.8f, 0.3f)
        .mod(src::kModEnv, dst::kSteamLevel, 0.5f)
        .mod(src::kModEnv, dst::kSteamTone, 0.25f)
        .amp(0.005f, 2.5f, 0.5f, 2.0f, 0.5f, 0.4f);
    room(b, 0.35f);
    volume(b, -3.0f);
}

void fxTime(B& b, int v)
{
    oscA(b, wave::kPumicelight, 0.2f, 0.7f, 5, 0.25f, 0.9f, 0.7f);
    // The morph peaks after 3.0, the level after 2.5 + 0.5 * v: level first at v = 0, both
    // together at v = 1, morph first at v = 2.
    b.menv(3.0f, 2.0f, 0.8f, 2.0f, 0.0f)
        .mod(src::kModEnv, dst::kAMorph, 0.6f)
        .f1(ft::kLp24, 3000.0f, 0.15f, 0.0f, 0.3f, 0.05f, 0.0f)
        // A near-linear swell that stops short on release, like a reversed note.
        .amp(2.5f + 0.5f * v, 2.0f, 1.0f, 0.15f, 0.1f, 0.3f)
        .reverb(0.5f, 9.0f, 0.9f, 0.4f, 0.4f, 0.04f);
    volume(b, -6.0f);
}

} // namespace pl::factory
