// Bells & Mallets: struck resonators and bright, inharmonic tones that ring on.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Makes ringing tones in two ways. Five recipes give oscA a fourth argument of zero and let a
// short strike excite a spring mixed at 0.85 or more, so the resonator is most of what is heard.
// The other three let the oscillators carry the note and use a spring at a low mix or none. Each
// ends its chain with reverb and then sets the volume. The int v mostly stretches the ring and
// shifts the partials in even steps, with a few values singled out by a test.
void bellSpring(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.0f, 0.0f);
    strike(b, 0.02f, 0.8f, 0.65f, 4000.0f, 0.6f);
    // From v = 0 to v = 3 decay rises from 0.62 to 0.80 and structure from 0.50 to 0.65, while
    // tone falls from 0.65 to 0.50, so the longer rings are also the darker ones. The fifth reverb
    // argument stays zero until v = 3.
    b.spring({.model = model::kBell,
              .tune = 0.0f,
              .decay = 0.62f + 0.06f * v,
              .tone = 0.65f - 0.05f * v,
              .structure = 0.5f + 0.05f * v,
              .position = 0.3f,
              .width = 0.6f,
              .mix = 0.9f})
        .f1(ft::kLp12, 12000.0f, 0.05f, 0.0f, 0.3f, 0.0f, 0.0f)
        .amp(0.0005f, 1.0f, 1.0f, 2.5f, 0.5f, 0.5f)
        .reverb(0.3f, 3.5f, 0.75f, 0.4f, v == 3 ? 0.25f : 0.0f, 0.02f);
    volume(b, -3.0f);
}

void bellGlass(B& b, int v)
{
    oscA(b, wave::kChime, 0.4f, 0.0f);
    strike(b, 0.025f, 0.5f, 0.7f, 5000.0f, 0.9f);
    // LFO 2 goes to the amplitude, giving the ring a gentle tremolo. Decay spans 0.58 to 0.76 and
    // structure 0.45 to 0.75 for v from 0 to 3.
    b.spring({.model = model::kGlass,
              .tune = 0.0f,
              .decay = 0.58f + 0.06f * v,
              .tone = 0.6f,
              .structure = 0.45f + 0.1f * v,
              .position = 0.35f,
              .width = 0.6f,
              .mix = 0.85f})
        .lfo(2, shape::kSine, lfomode::kFree, 3.5f, 0.3f, 0.0f)
        .mod(src::kLfo2, dst::kAmp, 0.25f)
        .amp(0.0005f, 1.0f, 1.0f, 2.5f, 0.5f, 0.5f)
        .reverb(0.35f, 4.5f, 0.8f, 0.35f, 0.2f + 0.08f * v, 0.02f);
    volume(b, -3.0f);
}

void bellMarimba(B& b, int v)
{
    oscA(b, wave::kLodgepole, 0.3f, 0.0f);
    strike(b, 0.03f, 0.4f, 0.4f, 1500.0f, 1.0f);
    // The spring's decay and the second amp argument grow together, 0.32 with 1.5 at v = 0 and
    // 0.56 with 3.0 at v = 3; change one and the other may need to follow.
    b.spring({.model = model::kBar,
              .tune = 0.0f,
              .decay = 0.32f + 0.08f * v,
              .tone = 0.45f,
              .structure = 0.5f,
              .position = 0.25f,
              .width = 0.4f,
              .mix = 0.85f})
        .f1(ft::kLp12, 7000.0f, 0.05f, 0.0f, 0.4f, 0.0f, 0.3f)
        .amp(0.0005f, 1.5f + 0.5f * v, 0.0f, 0.3f, 0.6f, 0.6f)
        .reverb(0.2f, 2.0f, 0.6f, 0.5f, 0.0f, 0.015f);
    volume(b, -3.0f);
}

void bellBowl(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.1f, 0.0f);
    strike(b, 0.04f, 0.7f, 0.45f, 1800.0f, 0.6f);
    // Only v = 2 is tuned down, by 12; decay carries on in its even steps, 0.75, 0.80, 0.85, 0.90.
    b.spring({.model = model::kBowl,
              .tune = v == 2 ? -12.0f : 0.0f,
              .decay = 0.75f + 0.05f * v,
              .tone = 0.5f,
              .structure = 0.5f,
              .position = 0.3f,
              .width = 0.7f,
              .mix = 0.9f})
        .amp(0.0005f, 1.0f, 1.0f, 4.0f, 0.5f, 0.5f)
        .reverb(0.35f, 5.0f, 0.8f, 0.45f, 0.0f, 0.03f);
    volume(b, -2.0f);
}

void bellFm(B& b, int v)
{
    oscA(b, wave::kGeyser, 0.55f + 0.1f * v, 0.8f);
    warpA(b, warp::kFm, 0.25f + 0.1f * v);
    // B sits at 12 for even v and 19 for odd v. The modulation envelope drives both A's warp and
    // its morph, so the FM depth and the waveform change together as the note rings.
    b.oscB(wave::kBasalt, 0.0f, 0.08f, v % 2 == 0 ? 12.0f : 19.0f, 0.0f)
        .menv(0.0005f, 1.2f, 0.0f, 0.8f, 0.6f)
        .mod(src::kModEnv, dst::kAWarp, 0.35f)
        .mod(src::kModEnv, dst::kAMorph, 0.2f)
        .amp(0.001f, 4.5f, 0.0f, 2.0f, 0.6f, 0.5f)
        .reverb(0.3f, 3.5f, 0.75f, 0.4f, 0.0f, 0.02f);
    volume(b, -6.0f);
}

void bellCelesta(B& b, int v)
{
    oscA(b, wave::kChime, 0.3f, 0.75f);
    // The variations differ only in the second amp argument, 1.4 at v = 0 and 2.3 at v = 3. This
    // is the one recipe in the group with a delay.
    b.oscB(wave::kBasalt, 0.0f, 0.15f, 24.0f, 0.0f)
        .spring({.model = model::kGlass,
                 .tune = 0.0f,
                 .decay = 0.5f,
                 .tone = 0.7f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.5f,
                 .mix = 0.3f})
        .f1(ft::kLp12, 10000.0f, 0.05f, 0.0f, 0.3f, 0.0f, 0.2f)
        .amp(0.0008f, 1.4f + 0.3f * v, 0.0f, 0.6f, 0.7f, 0.6f)
        .delay(div::kEighthD, 0.3f, 0.2f, delaymode::kPingPong, 0.6f, 0.1f)
        .reverb(0.25f, 2.5f, 0.65f, 0.4f, 0.0f, 0.02f);
    volume(b, -6.0f);
}

void bellPlate(B& b, int v)
{
    oscA(b, wave::kSteamboat, 0.4f, 0.0f);
    strike(b, 0.02f, 0.6f, 0.6f, 3500.0f, 0.9f);
    // Decay moves from 0.60 to 0.78 and structure from 0.4 to 0.7 as v goes from 0 to 3.
    b.spring({.model = model::kPlate,
              .tune = 0.0f,
              .decay = 0.6f + 0.06f * v,
              .tone = 0.6f,
              .structure = 0.4f + 0.1f * v,
              .position = 0.3f,
              .width = 0.6f,
              .mix = 0.9f})
        .amp(0.0005f, 1.0f, 1.0f, 2.0f, 0.5f, 0.5f)
        .reverb(0.3f, 3.0f, 0.7f, 0.4f, 0.0f, 0.02f);
    volume(b, -4.0f);
}

void bellShimmer(B& b, int v)
{
    oscA(b, wave::kCrystal, 0.45f, 0.7f, 3, 0.12f, 0.8f, 0.6f);
    // The int v is added straight to a float in the reverb, giving 8, 9, 10, 11, while the fifth
    // argument climbs from 0.45 to 0.75. The layers add up, and the volume is the lowest of the
    // group.
    b.oscB(wave::kChime, 0.4f, 0.35f, 12.0f, 3.0f)
        .spring({.model = model::kGlass,
                 .tune = 0.0f,
                 .decay = 0.6f,
                 .tone = 0.7f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.7f,
                 .mix = 0.35f})
        .f1(ft::kLp12, 9000.0f, 0.05f, 0.0f, 0.3f, 0.0f, 0.2f)
        .amp(0.001f, 3.0f, 0.15f, 2.5f, 0.6f, 0.5f)
        .reverb(0.5f, 8.0f + v, 0.9f, 0.35f, 0.45f + 0.1f * v, 0.03f);
    volume(b, -7.0f);
}

} // namespace pl::factory
