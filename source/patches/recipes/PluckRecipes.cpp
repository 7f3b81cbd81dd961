// Plucks: fast attacks that die away quickly, mostly with an echo behind them.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{
namespace
{
// The plucks' shared dotted-eighth echo.
B& pluckEcho(B& b, float mix)
{
    // Six of the recipes below call this and choose only the mix, so any other change here alters
    // all six. A dotted eighth is three quarters of a beat, or 375 ms at 120 BPM.
    return b.delay(div::kEighthD, 0.35f, mix, delaymode::kPingPong, 0.55f, 0.1f);
}
} // namespace

void pluckSaw(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.75f, v == 3 ? 4 : 1, 0.2f, 0.8f, 0.7f);
    // The cutoff rests low at 400 and the filter envelope opens it, then falls to zero sustain in
    // 0.25 to 0.43 seconds. That closing filter makes the pluck, and v lengthens it.
    b.oscB(wave::kBasalt, 0.4f, 0.35f, 12.0f, 4.0f)
        .f1(ft::kLp24, 400.0f, 0.25f + 0.05f * v, 0.55f, 0.4f, 0.1f, 0.3f)
        .fenv(0.0005f, 0.25f + 0.06f * v, 0.0f, 0.2f, 0.7f, 0.4f)
        .amp(0.0008f, 0.5f, 0.0f, 0.25f, 0.6f, 0.5f);
    pluckEcho(b, 0.25f);
    room(b, 0.18f);
    volume(b, -5.0f);
}

void pluckString(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.0f);
    // A tone of 1.5 is more than one matrix slot can carry, so strike splits it into 1.0 and 0.5
    // on osc A's level.
    strike(b, 0.012f + 0.004f * v, 1.0f, 0.6f, 4000.0f, 1.5f);
    // Amp sustain is full here, unlike in most of the plucks, so the amp envelope does not shape
    // the fade while the key is held. The string's own decay does, and it lengthens with v.
    b.spring({.model = model::kString,
              .tune = 0.0f,
              .decay = 0.4f + 0.08f * v,
              .tone = 0.5f + 0.08f * v,
              .structure = 0.5f,
              .position = 0.12f + 0.05f * v,
              .width = 0.4f,
              .mix = 0.9f})
        .f1(ft::kLp12, 8000.0f, 0.05f, 0.0f, 0.4f, 0.0f, 0.3f)
        .amp(0.0005f, 1.0f, 1.0f, 0.3f, 0.5f, 0.5f)
        .reverb(0.2f, 2.0f, 0.6f, 0.5f, 0.0f, 0.015f);
    // The resonator can leave a steady offset, and with full amp sustain it would last as long as
    // the key is held.
    blockOffset(b);
    volume(b, -2.0f);
}

void pluckSync(B& b, int v)
{
    oscA(b, wave::kFumarole, 0.05f, 0.75f);
    // The mod envelope throws the morph up from its resting 0.05 and lets it fall back. Both the
    // depth, 0.55 to 0.85, and the fall time grow with v.
    b.menv(0.0005f, 0.25f + 0.05f * v, 0.0f, 0.2f, 0.4f)
        .mod(src::kModEnv, dst::kAMorph, 0.55f + 0.1f * v)
        .f1(ft::kLp12, 3500.0f, 0.15f, 0.2f, 0.4f, 0.05f, 0.3f)
        .fenv(0.0005f, 0.3f, 0.0f, 0.2f, 0.6f, 0.3f)
        .amp(0.0008f, 0.45f, 0.0f, 0.2f, 0.6f, 0.5f);
    pluckEcho(b, 0.22f);
    room(b, 0.15f);
    volume(b, -6.0f);
}

void pluckBell(B& b, int v)
{
    oscA(b, wave::kChime, 0.45f + 0.1f * v, 0.75f);
    b.oscB(wave::kBasalt, 0.0f, 0.25f, 12.0f, 0.0f)
        .spring({.model = model::kBell,
                 .tune = 0.0f,
                 .decay = 0.45f,
                 .tone = 0.65f,
                 .structure = 0.5f,
                 .position = 0.3f,
                 .width = 0.5f,
                 .mix = 0.3f})
        .f1(ft::kLp12, 9000.0f, 0.05f, 0.0f, 0.3f, 0.0f, 0.2f)
        .amp(0.0005f, 0.6f, 0.0f, 0.35f, 0.6f, 0.5f)
        .reverb(0.2f, 2.5f, 0.65f, 0.45f, 0.0f, 0.02f);
    pluckEcho(b, 0.25f);
    volume(b, -5.0f);
}

void pluckMallet(B& b, int v)
{
    oscA(b, wave::kLodgepole, 0.4f, 0.0f);
    strike(b, 0.02f, 0.5f, 0.55f, 2500.0f, 1.0f);
    // Here the amp envelope has no sustain, so it and the bar's decay fade the note together; v
    // lengthens both.
    b.spring({.model = model::kBar,
              .tune = 0.0f,
              .decay = 0.25f + 0.05f * v,
              .tone = 0.6f,
              .structure = 0.55f,
              .position = 0.15f,
              .width = 0.4f,
              .mix = 0.85f})
        .f1(ft::kLp12, 7000.0f, 0.05f, 0.0f, 0.4f, 0.0f, 0.3f)
        .amp(0.0005f, 0.6f + 0.1f * v, 0.0f, 0.25f, 0.6f, 0.6f);
    pluckEcho(b, 0.22f);
    room(b, 0.15f);
    volume(b, -4.0f);
}

void pluckVowel(B& b, int v)
{
    oscA(b, wave::kSulfur, 0.3f, 0.8f);
    // The formant filter starts at 800 and moves up 500 per variant, reaching 2300 at v = 3. One
    // envelope shifts cutoff and morph together, so the vowel changes as the note fades.
    b.f1(ft::kFormant, 800.0f + 500.0f * v, 0.5f, 0.0f, 0.3f, 0.1f, 0.2f)
        .menv(0.0005f, 0.3f, 0.0f, 0.2f, 0.4f)
        .mod(src::kModEnv, dst::kCutoff1, 0.2f)
        .mod(src::kModEnv, dst::kAMorph, 0.4f)
        .amp(0.0008f, 0.5f, 0.0f, 0.25f, 0.6f, 0.5f);
    pluckEcho(b, 0.22f);
    room(b, 0.15f);
    volume(b, -4.0f);
}

void pluckPipe(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.2f, 0.0f);
    strike(b, 0.02f, 0.8f, 0.5f, 2500.0f, 0.6f);
    // As with the string, full amp sustain leaves the fade to the resonator, whose decay runs from
    // 0.38 to 0.56.
    b.spring({.model = model::kPipe,
              .tune = 0.0f,
              .decay = 0.38f + 0.06f * v,
              .tone = 0.45f + 0.1f * v,
              .structure = 0.5f,
              .position = 0.3f,
              .width = 0.4f,
              .mix = 0.9f})
        .f1(ft::kLp12, 6000.0f, 0.05f, 0.0f, 0.4f, 0.0f, 0.3f)
        .amp(0.0005f, 1.0f, 1.0f, 0.3f, 0.5f, 0.5f)
        .reverb(0.2f, 2.0f, 0.6f, 0.5f, 0.0f, 0.015f);
    volume(b, -2.0f);
}

void pluckDigital(B& b, int v)
{
    // One flag picks both the wave and the comb filter type, so the two change together and must
    // be kept as pairs.
    const bool even = v % 2 == 0;
    oscA(b, even ? wave::kSteamboat : wave::kAurora, 0.3f + 0.2f * v, 1.0f);
    b.f1(even ? ft::kCombPlus : ft::kCombMinus, 600.0f, 0.6f, 0.2f, 1.0f, 0.0f, 0.2f)
        .fenv(0.0005f, 0.2f, 0.0f, 0.2f, 0.6f, 0.3f)
        .amp(0.0008f, 0.5f, 0.0f, 0.25f, 0.6f, 0.5f);
    pluckEcho(b, 0.25f);
    room(b, 0.15f);
    volume(b, -6.0f);
}

} // namespace pl::factory
