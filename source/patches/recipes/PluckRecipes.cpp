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
    return b.delay(div::EIGHTH_D, 0.35f, mix, delaymode::PING_PONG, 0.55f, 0.1f);
}
} // namespace

void pluckSaw(B& b, int v)
{
    oscA(b, wave::BASALT, 0.4f, 0.75f, v == 3 ? 4 : 1, 0.2f, 0.8f, 0.7f);
    b.oscB(wave::BASALT, 0.4f, 0.35f, 12.0f, 4.0f)
        .f1(ft::LP24, 400.0f, 0.25f + 0.05f * v, 0.55f, 0.4f, 0.1f, 0.3f)
        .fenv(0.0005f, 0.25f + 0.06f * v, 0.0f, 0.2f, 0.7f, 0.4f)
        .amp(0.0008f, 0.5f, 0.0f, 0.25f, 0.6f, 0.5f);
    pluckEcho(b, 0.25f);
    room(b, 0.18f);
    volume(b, -5.0f);
}

void pluckString(B& b, int v)
{
    oscA(b, wave::BASALT, 0.4f, 0.0f);
    strike(b, 0.012f + 0.004f * v, 1.0f, 0.6f, 4000.0f, 1.5f);
    b.spring(model::STRING, 0.9f, 0.4f + 0.08f * v, 0.5f + 0.08f * v, 0.5f, 0.12f + 0.05f * v, 0.0f, 0.4f)
        .f1(ft::LP12, 8000.0f, 0.05f, 0.0f, 0.4f, 0.0f, 0.3f)
        .amp(0.0005f, 1.0f, 1.0f, 0.3f, 0.5f, 0.5f)
        .reverb(0.2f, 2.0f, 0.6f, 0.5f, 0.0f, 0.015f);
    volume(b, -2.0f);
}

void pluckSync(B& b, int v)
{
    oscA(b, wave::FUMAROLE, 0.05f, 0.75f);
    b.menv(0.0005f, 0.25f + 0.05f * v, 0.0f, 0.2f, 0.4f)
        .mod(src::MOD_ENV, dst::A_MORPH, 0.55f + 0.1f * v)
        .f1(ft::LP12, 3500.0f, 0.15f, 0.2f, 0.4f, 0.05f, 0.3f)
        .fenv(0.0005f, 0.3f, 0.0f, 0.2f, 0.6f, 0.3f)
        .amp(0.0008f, 0.45f, 0.0f, 0.2f, 0.6f, 0.5f);
    pluckEcho(b, 0.22f);
    room(b, 0.15f);
    volume(b, -6.0f);
}

void pluckBell(B& b, int v)
{
    oscA(b, wave::CHIME, 0.45f + 0.1f * v, 0.75f);
    b.oscB(wave::BASALT, 0.0f, 0.25f, 12.0f, 0.0f)
        .spring(model::BELL, 0.3f, 0.45f, 0.65f, 0.5f, 0.3f, 0.0f, 0.5f)
        .f1(ft::LP12, 9000.0f, 0.05f, 0.0f, 0.3f, 0.0f, 0.2f)
        .amp(0.0005f, 0.6f, 0.0f, 0.35f, 0.6f, 0.5f)
        .reverb(0.2f, 2.5f, 0.65f, 0.45f, 0.0f, 0.02f);
    pluckEcho(b, 0.25f);
    volume(b, -5.0f);
}

void pluckMallet(B& b, int v)
{
    oscA(b, wave::LODGEPOLE, 0.4f, 0.0f);
    strike(b, 0.02f, 0.5f, 0.55f, 2500.0f, 1.0f);
    b.spring(model::BAR, 0.85f, 0.25f + 0.05f * v, 0.6f, 0.55f, 0.15f, 0.0f, 0.4f)
        .f1(ft::LP12, 7000.0f, 0.05f, 0.0f, 0.4f, 0.0f, 0.3f)
        .amp(0.0005f, 0.6f + 0.1f * v, 0.0f, 0.25f, 0.6f, 0.6f);
    pluckEcho(b, 0.22f);
    room(b, 0.15f);
    volume(b, -4.0f);
}

void pluckVowel(B& b, int v)
{
    oscA(b, wave::SULFUR, 0.3f, 0.8f);
    b.f1(ft::FORMANT, 800.0f + 500.0f * v, 0.5f, 0.0f, 0.3f, 0.1f, 0.2f)
        .menv(0.0005f, 0.3f, 0.0f, 0.2f, 0.4f)
        .mod(src::MOD_ENV, dst::CUTOFF_1, 0.2f)
        .mod(src::MOD_ENV, dst::A_MORPH, 0.4f)
        .amp(0.0008f, 0.5f, 0.0f, 0.25f, 0.6f, 0.5f);
    pluckEcho(b, 0.22f);
    room(b, 0.15f);
    volume(b, -4.0f);
}

void pluckPipe(B& b, int v)
{
    oscA(b, wave::BASALT, 0.2f, 0.0f);
    strike(b, 0.02f, 0.8f, 0.5f, 2500.0f, 0.6f);
    b.spring(model::PIPE, 0.9f, 0.38f + 0.06f * v, 0.45f + 0.1f * v, 0.5f, 0.3f, 0.0f, 0.4f)
        .f1(ft::LP12, 6000.0f, 0.05f, 0.0f, 0.4f, 0.0f, 0.3f)
        .amp(0.0005f, 1.0f, 1.0f, 0.3f, 0.5f, 0.5f)
        .reverb(0.2f, 2.0f, 0.6f, 0.5f, 0.0f, 0.015f);
    volume(b, -2.0f);
}

void pluckDigital(B& b, int v)
{
    const bool even = v % 2 == 0;
    oscA(b, even ? wave::STEAMBOAT : wave::AURORA, 0.3f + 0.2f * v, 1.0f);
    b.f1(even ? ft::COMB_PLUS : ft::COMB_MINUS, 600.0f, 0.6f, 0.2f, 1.0f, 0.0f, 0.2f)
        .fenv(0.0005f, 0.2f, 0.0f, 0.2f, 0.6f, 0.3f)
        .amp(0.0008f, 0.5f, 0.0f, 0.25f, 0.6f, 0.5f);
    pluckEcho(b, 0.25f);
    room(b, 0.15f);
    volume(b, -6.0f);
}

} // namespace pl::factory
