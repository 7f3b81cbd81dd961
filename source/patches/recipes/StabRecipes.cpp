// Chords & Stabs: short, full chords with a strong front edge.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Fills a builder with settings for short chord sounds. Each function sets up oscillator A, may
// add a second oscillator, a sub or a spring model, shapes the level with an amplitude envelope
// and finishes with a volume trim. Where a filter envelope is used, it falls back after its
// attack, so the chord is brightest at the front. The variant number acts through arithmetic, a
// simple test or a whole switch, and stabRave ignores it.
void stabRave(B& b, int)
{
    oscA(b, wave::kBasalt, 0.4f, 0.75f, 7, 0.35f, 0.9f, 0.75f);
    warpA(b, warp::kPwm, 0.3f);
    blockOffset(b);
    // LFO 2 moves the pulse-width warp around the fixed 0.3 set above, so the width keeps drifting
    // slowly under the chord. Without that route the warp would stand still.
    b.oscB(wave::kBasalt, 0.4f, 0.35f, 12.0f, 6.0f)
        .f1(ft::kLp24, 2500.0f, 0.2f, 0.3f, 0.4f, 0.1f, 0.3f)
        .fenv(0.0005f, 0.35f, 0.3f, 0.25f, 0.6f, 0.4f)
        .lfo(2, shape::kTriangle, lfomode::kFree, 0.6f, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kAWarp, 0.2f)
        .amp(0.001f, 0.5f, 0.5f, 0.3f, 0.5f, 0.4f);
    room(b, 0.2f);
    volume(b, -9.0f);
}

void stabOrgan(B& b, int v)
{
    oscA(b, wave::kTravertine, 0.55f + 0.1f * v, 0.8f);
    b.f1(ft::kLp12, 5000.0f, 0.1f, 0.2f, 0.4f, 0.0f, 0.3f)
        .fenv(0.0005f, 0.25f, 0.2f, 0.2f, 0.6f, 0.4f)
        .amp(0.001f, 0.35f, 0.35f, 0.15f, 0.6f, 0.5f)
        .chorus(chorustype::kChorus, 0.8f, 0.35f, 0.3f, 0.0f);
    room(b, 0.18f);
    volume(b, -6.0f);
}

void stabDub(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.45f, 0.75f, 2, 0.12f, 0.6f, 0.8f);
    // Both envelopes have a sustain of 0, so a held chord still dies away and the ping-pong delay
    // carries what follows. The variant only opens the filter: cutoff 700 at v = 0, 1000 at v = 2.
    b.oscB(wave::kBasalt, 0.6f, 0.45f, 0.0f, 5.0f)
        .f1(ft::kLp24, 700.0f + 150.0f * v, 0.3f, 0.2f, 0.3f, 0.1f, 0.3f)
        .fenv(0.0005f, 0.2f, 0.0f, 0.2f, 0.6f, 0.4f)
        .amp(0.001f, 0.3f, 0.0f, 0.2f, 0.6f, 0.5f)
        .delay(div::kQuarterD, 0.55f, 0.35f, delaymode::kPingPong, 0.35f, 0.2f);
    room(b, 0.2f);
    volume(b, -6.0f);
}

void stabBrass(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.75f, 3, 0.15f, 0.7f, 0.7f);
    b.oscB(wave::kObsidian, 0.4f, 0.4f, 12.0f, 5.0f);
    // This is the only use of v here, so every value but 3 gives the same settings. subOsc takes
    // the builder as an argument, which is why the chain is broken around it.
    if (v == 3) subOsc(b, sub::kSquare, sub::kOct1, 0.35f);
    // The filter's attack of 0.01 is twice the amplitude's 0.005, so the tone is still opening
    // just after the level has arrived.
    b.f1(ft::kLp24, 900.0f, 0.2f, 0.35f, 0.4f, 0.15f, 0.3f)
        .fenv(0.01f, 0.3f, 0.2f, 0.2f, 0.6f, 0.4f)
        .amp(0.005f, 0.45f, 0.3f, 0.25f, 0.6f, 0.5f);
    room(b, 0.2f);
    volume(b, -8.0f);
}

void stabPluck(B& b, int v)
{
    oscA(b, v % 2 == 0 ? wave::kPrismatic : wave::kBasalt, 0.45f, 0.75f, 3, 0.15f, 0.7f, 0.7f);
    // Filter decay is 0.15 + 0.05 * v against a fixed amplitude decay of 0.35. At v = 2 it is
    // 0.25, so the tone closes before the level is gone; from v = 4 the filter no longer finishes
    // first, and the pluck softens.
    b.f1(ft::kLp24, 500.0f, 0.25f, 0.5f, 0.4f, 0.1f, 0.3f)
        .fenv(0.0005f, 0.15f + 0.05f * v, 0.0f, 0.15f, 0.6f, 0.4f)
        .amp(0.0008f, 0.35f, 0.0f, 0.2f, 0.6f, 0.5f)
        .delay(div::kEighthD, 0.35f, 0.25f, delaymode::kPingPong, 0.5f, 0.1f);
    volume(b, -6.0f);
}

void stabGlass(B& b, int v)
{
    oscA(b, wave::kChime, 0.45f, 0.75f);
    // No filter is set here: the colour comes from the two waves and the glass model. Variants
    // differ only in the fifth reverb setting, 0 at v = 0 and 0.3 at v = 2.
    b.oscB(wave::kCrystal, 0.4f, 0.35f, 12.0f, 3.0f)
        .spring({.model = model::kGlass,
                 .tune = 0.0f,
                 .decay = 0.45f,
                 .tone = 0.7f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.6f,
                 .mix = 0.3f})
        .amp(0.0008f, 0.6f, 0.1f, 0.4f, 0.6f, 0.5f)
        .reverb(0.35f, 3.5f, 0.8f, 0.4f, 0.15f * v, 0.02f);
    volume(b, -7.0f);
}

void stabLofi(B& b, int v)
{
    oscA(b, wave::kEmber, 0.3f, 0.75f);
    // Even variants use the crush drive and odd ones the tape drive, at the same settings; nothing
    // else depends on v.
    b.oscB(wave::kBasalt, 0.2f, 0.3f, 12.0f, 4.0f)
        .f1(ft::kLp12, 2500.0f, 0.1f, 0.1f, 0.3f, 0.0f, 0.3f)
        .amp(0.003f, 0.6f, 0.4f, 0.3f, 0.5f, 0.5f)
        .drive(v % 2 == 0 ? drivetype::kCrush : drivetype::kTape, 0.35f, 0.5f, 0.35f)
        .chorus(chorustype::kChorus, 0.3f, 0.6f, 0.45f, 0.0f);
    room(b, 0.22f);
    volume(b, -4.0f);
}

void stabFunk(B& b, int v)
{
    // Here v picks a separate sound rather than scaling a setting. The default branch takes 3 and
    // any other number, so an unexpected variant still gives a complete patch.
    switch (v)
    {
        case 0:
            oscA(b, wave::kThermal, 0.4f, 0.8f);
            b.f1(ft::kBp12, 1500.0f, 0.35f, 0.3f, 0.5f, 0.1f, 0.4f)
                .fenv(0.0005f, 0.12f, 0.0f, 0.08f, 0.7f, 0.5f)
                .amp(0.001f, 0.25f, 0.0f, 0.08f, 0.6f, 0.6f);
            break;
        case 1:
            oscA(b, wave::kLamar, 0.4f, 0.75f, 4, 0.2f, 0.85f, 0.7f);
            // The one slow front among these four: an attack of 0.08 against 0.001 in case 0, with
            // a high sustain, so it swells and holds where case 0 dies away.
            b.f1(ft::kLp12, 4000.0f, 0.1f, 0.05f, 0.4f, 0.0f, 0.2f)
                .amp(0.08f, 0.8f, 0.8f, 0.4f, 0.5f, 0.4f)
                .chorus(chorustype::kEnsemble, 0.5f, 0.6f, 0.45f, 0.0f);
            break;
        case 2:
            oscA(b, wave::kGeyser, 0.3f, 0.75f);
            b.spring({.model = model::kBar,
                      .tune = 0.0f,
                      .decay = 0.4f,
                      .tone = 0.6f,
                      .structure = 0.5f,
                      .position = 0.2f,
                      .width = 0.5f,
                      .mix = 0.25f})
                .amp(0.002f, 1.2f, 0.3f, 0.35f, 0.6f, 0.6f)
                .chorus(chorustype::kChorus, 0.5f, 0.45f, 0.35f, 0.0f);
            break;
        default:
            oscA(b, wave::kBasalt, 0.4f, 0.75f, 5, 0.25f, 0.85f, 0.7f);
            b.f1(ft::kLp24, 1800.0f, 0.15f, 0.2f, 0.4f, 0.05f, 0.3f)
                .fenv(0.002f, 0.4f, 0.4f, 0.3f, 0.5f, 0.3f)
                .amp(0.005f, 0.8f, 0.7f, 0.4f, 0.5f, 0.4f)
                .chorus(chorustype::kEnsemble, 0.4f, 0.55f, 0.4f, 0.0f);
            break;
    }
    // Reverb and volume are common to all four sounds, so a change here shifts every variant; a
    // case's own level balance has to be made in its oscillator and envelope settings.
    b.reverb(0.18f, 1.2f, 0.45f, 0.5f, 0.0f, 0.01f);
    volume(b, -6.0f);
}

} // namespace pl::factory
