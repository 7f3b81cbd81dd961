// Leads: single-line voices that glide between overlapping notes.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{
namespace
{
// Builds monophonic lead patches that share an echo and a legato voice setup. Each recipe shapes
// its oscillators, filter and a high-sustain amp envelope, then calls legatoLine(), which limits
// it to one voice and glides only when notes overlap. leadEcho() fixes the delay apart from its
// mix and returns the builder like the kit helpers do. Recipes needing another space leave it out
// or set their own delay.
B& leadEcho(B& b, float mix)
{
    return b.delay(div::kEighthD, 0.35f, mix, delaymode::kPingPong, 0.5f, 0.12f);
}
} // namespace

void leadSaw(B& b, int v)
{
    // Only v 3 stacks unison, with three voices; the others play one.
    oscA(b, wave::kBasalt, 0.4f, 0.75f, v == 3 ? 3 : 1, 0.15f, 0.6f, 0.7f);
    b.oscB(wave::kBasalt, 0.6f, 0.5f, v == 1 ? -12.0f : 0.0f, 8.0f)
        .f1(ft::kLp24, 1800.0f, 0.2f, 0.2f, 0.5f, 0.1f, 0.2f)
        .fenv(0.002f, 0.6f, 0.5f, 0.3f, 0.5f, 0.3f)
        .amp(0.003f, 0.5f, 0.9f, 0.2f, 0.5f, 0.4f);
    leadEcho(b, 0.2f);
    legatoLine(b, 0.06f);
    room(b, 0.15f);
    volume(b, -6.0f);
}

void leadSync(B& b, int v)
{
    oscA(b, wave::kFumarole, 0.25f + 0.1f * v, 0.75f);
    // Two slots feed osc A's morph and the matrix sums them: the mod envelope gives the sweep at
    // the start, and LFO 2 keeps the tone moving once the envelope has settled at its 0.2 sustain.
    b.oscB(wave::kBasalt, 0.4f, 0.4f, -12.0f, 3.0f)
        .menv(0.001f, 0.5f, 0.2f, 0.3f, 0.3f)
        .mod(src::kModEnv, dst::kAMorph, 0.35f)
        .lfo(2, shape::kTriangle, lfomode::kNote, 0.4f, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAMorph, 0.15f)
        .f1(ft::kLp12, 5000.0f, 0.1f, 0.0f, 0.4f, 0.05f, 0.2f)
        .amp(0.002f, 0.5f, 0.9f, 0.2f, 0.5f, 0.4f);
    leadEcho(b, 0.2f);
    legatoLine(b, 0.05f);
    room(b, 0.15f);
    volume(b, -7.0f);
}

void leadFlute(B& b, int v)
{
    // Wave and morph are chosen as a pair, so change both when swapping a wave.
    const bool even = v % 2 == 0;
    oscA(b, even ? wave::kThermal : wave::kBasalt, even ? 0.1f : 0.2f, 0.7f);
    b.steam(0.18f, 0.55f, 1800.0f, 0.55f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f)
        .f1(ft::kLp12, 2600.0f, 0.1f, 0.1f, 0.6f, 0.0f, 0.3f)
        .amp(0.05f, 0.4f, 0.9f, 0.18f, 0.5f, 0.4f);
    // vibrato() takes LFO 1 and fades in after 0.35 seconds, so short notes stay straight. A
    // second use of LFO 1 in this recipe would collide with it.
    vibrato(b, 5.2f, 0.35f, 0.004f);
    legatoLine(b, 0.07f);
    room(b, 0.2f);
    volume(b, -4.0f);
}

void leadScream(B& b, int v)
{
    // One value feeds both the filter and the drive, so they grow harsher together, from 0.55 at v
    // 0 to 0.70 at v 3.
    const float edge = 0.55f + 0.05f * v;
    oscA(b, wave::kBasalt, 0.4f, 0.75f, 2, 0.12f, 0.5f, 0.8f);
    b.oscB(wave::kFirehole, 0.4f, 0.4f, 12.0f, 5.0f)
        .f1(ft::kLp24, 1500.0f, edge, 0.25f, 0.5f, 0.2f, 0.2f)
        .fenv(0.005f, 0.6f, 0.5f, 0.3f, 0.5f, 0.3f)
        .amp(0.003f, 0.5f, 0.9f, 0.25f, 0.5f, 0.4f)
        .drive(v % 2 == 0 ? drivetype::kTube : drivetype::kTape, edge, 0.8f, 0.55f);
    leadEcho(b, 0.2f);
    legatoLine(b, 0.06f);
    room(b, 0.15f);
    // This is the deepest trim among the leads.
    volume(b, -9.0f);
}

void leadVowel(B& b, int v)
{
    oscA(b, wave::kSulfur, 0.4f, 0.8f);
    // The formant filter moves up from 1200 to 2400 across v 0 to 3, and the LFO that turns the
    // morph doubles its rate from 0.6 to 1.2.
    b.f1(ft::kFormant, 1200.0f + 400.0f * v, 0.5f, 0.0f, 0.3f, 0.1f, 0.1f)
        .lfo(2, shape::kTriangle, lfomode::kNote, 0.6f + 0.2f * v, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAMorph, 0.4f)
        .amp(0.01f, 0.5f, 0.9f, 0.2f, 0.5f, 0.4f);
    leadEcho(b, 0.2f);
    legatoLine(b, 0.07f);
    room(b, 0.15f);
    volume(b, -4.0f);
}

void leadPrism(B& b, int v)
{
    oscA(b, wave::kPrismatic, 0.5f + 0.1f * v, 0.7f, 5, 0.22f, 0.8f, 0.7f);
    // Sets its own delay and full reverb in place of leadEcho() and room(), with a slightly higher
    // echo mix of 0.25.
    b.oscB(wave::kAurora, 0.5f, 0.35f, 12.0f, 4.0f)
        .f1(ft::kLp12, 6000.0f, 0.1f, 0.1f, 0.4f, 0.0f, 0.2f)
        .amp(0.01f, 0.6f, 0.9f, 0.35f, 0.5f, 0.4f)
        .delay(div::kEighthD, 0.4f, 0.25f, delaymode::kPingPong, 0.6f, 0.15f)
        .reverb(0.3f, 4.5f, 0.8f, 0.4f, 0.3f, 0.03f);
    legatoLine(b, 0.06f);
    volume(b, -7.0f);
}

void leadFm(B& b, int v)
{
    oscA(b, wave::kGeyser, 0.4f + 0.12f * v, 0.75f);
    // This is the warp at rest. The mod envelope adds more at the start of the note and falls back
    // to a fifth of its peak, so the attack is the most metallic part.
    warpA(b, warp::kFm, 0.2f);
    b.oscB(wave::kBasalt, 0.0f, 0.12f, 7.0f, 0.0f)
        .menv(0.001f, 0.4f, 0.2f, 0.3f, 0.4f)
        .mod(src::kModEnv, dst::kAWarp, 0.3f)
        .f1(ft::kLp12, 7000.0f, 0.1f, 0.0f, 0.4f, 0.0f, 0.2f)
        .amp(0.003f, 0.5f, 0.9f, 0.25f, 0.5f, 0.4f);
    leadEcho(b, 0.2f);
    legatoLine(b, 0.05f);
    room(b, 0.15f);
    volume(b, -6.0f);
}

void leadSine(B& b, int v)
{
    oscA(b, wave::kMammoth, 0.15f + 0.1f * v, 0.8f);
    // No filter is set here; the color depends on osc A's morph, which goes from 0.15 to 0.45.
    b.oscB(wave::kBasalt, 0.0f, 0.2f, 12.0f, 2.0f).amp(0.008f, 0.4f, 0.9f, 0.25f, 0.5f, 0.4f);
    vibrato(b, 5.5f, 0.4f, 0.004f);
    leadEcho(b, 0.22f);
    legatoLine(b, 0.08f);
    room(b, 0.15f);
    volume(b, -3.0f);
}

} // namespace pl::factory
