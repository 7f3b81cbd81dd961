// Arps & Sequences: short notes the arpeggiator plays from a held chord, with
// an echo to fill the gaps.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{
namespace
{
// Fills in arpeggiated patches, each recipe writing its settings through b: oscillator A first,
// then a chain of filter, envelope and arp calls, then arpEcho and a closing volume. The int v
// selects a variation, either by a test or by scaling a number. arpEcho fixes the division and
// ping-pong mode and leaves feedback and mix to the recipe, so a change to its constants reaches
// every recipe here.
B& arpEcho(B& b, float feedback, float mix)
{
    return b.delay(div::kEighthD, feedback, mix, delaymode::kPingPong, 0.5f, 0.1f);
}
} // namespace

// Only the arp mode depends on v, even or odd, so v = 0 and v = 2 give the same settings.
void arpPluck(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.75f);
    b.oscB(wave::kBasalt, 0.4f, 0.35f, 12.0f, 5.0f)
        .f1(ft::kLp24, 600.0f, 0.3f, 0.45f, 0.4f, 0.1f, 0.3f)
        .fenv(0.0005f, 0.18f, 0.0f, 0.15f, 0.6f, 0.4f)
        .amp(0.0008f, 0.3f, 0.0f, 0.15f, 0.6f, 0.5f)
        .arp(v % 2 == 0 ? arpmode::kUp : arpmode::kUpDown, arprate::kSixteenth, 2, 0.5f, 0.0f);
    arpEcho(b, 0.4f, 0.25f);
    volume(b, -5.0f);
}

void arpBell(B& b, int v)
{
    oscA(b, wave::kChime, 0.4f, 0.75f);
    // C++20 wants designated initialisers in the order the struct declares its fields, so keep
    // these lines in sequence.
    b.spring({.model = model::kBell,
              .tune = 0.0f,
              .decay = 0.5f,
              .tone = 0.65f,
              .structure = 0.5f,
              .position = 0.3f,
              .width = 0.5f,
              .mix = 0.35f})
        .amp(0.0008f, 0.8f, 0.0f, 0.4f, 0.6f, 0.5f)
        .arp(v < 2 ? arpmode::kUpDown : arpmode::kDownUp, arprate::kEighth, 2, 0.6f, 0.0f);
    arpEcho(b, 0.4f, 0.25f);
    room(b, 0.25f);
    volume(b, -6.0f);
}

void arpBubbles(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.15f, 0.7f);
    // The seventh steam argument climbs from 0.6 at v = 0 to 0.9 at v = 3.
    b.steam(0.35f, 0.5f, 2000.0f, 0.2f, 0.0f, 0.0f, 0.6f + 0.1f * v, 0.55f, 0.8f)
        .f1(ft::kLp12, 3000.0f, 0.15f, 0.25f, 0.4f, 0.0f, 0.3f)
        .fenv(0.0005f, 0.15f, 0.0f, 0.1f, 0.6f, 0.3f)
        .amp(0.0008f, 0.25f, 0.0f, 0.12f, 0.6f, 0.5f)
        .arp(arpmode::kRandom, arprate::kSixteenth, 2, 0.5f, 0.0f);
    arpEcho(b, 0.4f, 0.25f);
    volume(b, -4.0f);
}

void arpDelay(B& b, int v)
{
    oscA(b, wave::kPrismatic, 0.45f, 0.75f);
    b.f1(ft::kLp12, 3500.0f, 0.15f, 0.2f, 0.4f, 0.0f, 0.3f)
        .fenv(0.0005f, 0.25f, 0.1f, 0.2f, 0.6f, 0.3f)
        .amp(0.001f, 0.4f, 0.2f, 0.2f, 0.6f, 0.5f)
        .arp(arpmode::kUp, v % 2 == 0 ? arprate::kEighth : arprate::kEighthT, 2, 0.5f, 0.0f);
    // The highest feedback and mix in this group: here the echo is a main part of the sound.
    arpEcho(b, 0.55f, 0.38f);
    volume(b, -5.0f);
}

void arpCascade(B& b, int v)
{
    oscA(b, wave::kCrystal, 0.4f, 0.75f);
    // The fifth reverb argument is 0 at v = 0 and reaches 0.45 at v = 3.
    b.oscB(wave::kBasalt, 0.0f, 0.25f, 12.0f, 3.0f)
        .f1(ft::kLp12, 8000.0f, 0.05f, 0.0f, 0.3f, 0.0f, 0.2f)
        .amp(0.0008f, 0.35f, 0.0f, 0.2f, 0.6f, 0.5f)
        .arp(arpmode::kCascade, arprate::kSixteenth, 3, 0.55f, 0.0f)
        .reverb(0.35f, 4.0f, 0.8f, 0.4f, 0.15f * v, 0.02f);
    arpEcho(b, 0.35f, 0.22f);
    volume(b, -6.0f);
}

void arpAcid(B& b, int v)
{
    // Parity picks this number and v < 2 picks the arp mode below, so v from 0 to 3 gives four
    // distinct pairs: 0.4 and 0.6 with kOrder, then both again with kRandom.
    oscA(b, wave::kBasalt, v % 2 == 0 ? 0.4f : 0.6f, 0.8f);
    b.f1(ft::kLp24, 300.0f, 0.7f, 0.45f, 0.3f, 0.25f, 0.5f)
        .fenv(0.0005f, 0.2f, 0.05f, 0.1f, 0.6f, 0.6f)
        .amp(0.001f, 0.3f, 0.6f, 0.08f, 0.5f, 0.5f)
        .arp(v < 2 ? arpmode::kOrder : arpmode::kRandom, arprate::kSixteenth, 2, 0.5f, 0.0f)
        .drive(drivetype::kTube, 0.35f, 0.7f, 0.55f);
    arpEcho(b, 0.35f, 0.2f);
    room(b, 0.1f);
    volume(b, -7.0f);
}

void arpChord(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.75f, 3, 0.15f, 0.7f, 0.7f);
    b.f1(ft::kLp24, 800.0f, 0.2f, 0.35f, 0.4f, 0.1f, 0.3f)
        .fenv(0.0005f, 0.2f, 0.1f, 0.15f, 0.6f, 0.4f)
        .amp(0.001f, 0.3f, 0.3f, 0.15f, 0.6f, 0.5f)
        .arp(arpmode::kChord, v % 2 == 0 ? arprate::kEighth : arprate::kSixteenth, 2, 0.45f, 0.0f);
    arpEcho(b, 0.35f, 0.22f);
    volume(b, -8.0f);
}

void arpBirds(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.05f, 0.7f);
    // The mod call is what ties this envelope to pitch; its amount runs from 0.25 at v = 0 to 0.40
    // at v = 3.
    b.menv(0.0005f, 0.05f, 0.0f, 0.03f, 0.3f)
        .mod(src::kModEnv, dst::kPitch, 0.25f + 0.05f * v)
        .amp(0.001f, 0.08f, 0.0f, 0.05f, 0.5f, 0.5f)
        .arp(arpmode::kRandom, arprate::kThirtySecond, 3, 0.5f, 0.0f);
    arpEcho(b, 0.35f, 0.25f);
    volume(b, -5.0f);
}

} // namespace pl::factory
