// Bass: one voice at a time, dry, with the weight low down.

#include "patches/recipes/RecipeKit.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// Writes bass patches that all pass through the same closing steps: a voicing or legatoLine call
// sets how notes follow one another, room gets an explicit zero, and volume sets the level. The
// helpers are free functions taking b, so a chain of member calls stops at each one and resumes on
// the same object. The int v selects a variation by scaling numbers or choosing constants. In this
// first recipe it only moves the third oscA argument, from 0.1 at v = 0 to 0.55 at v = 3.
void bassSub(B& b, int v)
{
    oscA(b, wave::kMammoth, 0.1f + 0.15f * v, 0.8f);
    subOsc(b, sub::kSine, sub::kOct1, 0.45f);
    b.f1(ft::kLp24, 600.0f, 0.1f, 0.1f, 0.3f, 0.1f, 0.2f).amp(0.003f, 0.5f, 0.9f, 0.15f, 0.5f, 0.4f);
    voicing(b, voicemode::kMono, 0.04f, glidemode::kGlideLegato, 1);
    room(b, 0.0f);
    volume(b, -2.0f);
}

void bassAnalog(B& b, int v)
{
    oscA(b, wave::kBasalt, v % 2 == 0 ? 0.4f : 0.6f, 0.8f);
    b.oscB(wave::kBasalt, 0.4f, 0.45f, -12.0f, 5.0f);
    subOsc(b, sub::kSine, sub::kOct1, 0.25f);
    // The cutoff and the second fenv argument rise together: 220 and 0.35 at v = 0, 400 and 0.50
    // at v = 3.
    b.f1(ft::kLp24, 220.0f + 60.0f * v, 0.3f, 0.45f, 0.3f, 0.2f, 0.3f)
        .fenv(0.001f, 0.35f + 0.05f * v, 0.15f, 0.2f, 0.6f, 0.4f)
        .amp(0.002f, 0.6f, 0.85f, 0.15f, 0.5f, 0.4f)
        .drive(drivetype::kTube, 0.3f, 0.6f, 0.45f);
    legatoLine(b, 0.06f);
    room(b, 0.0f);
    volume(b, -4.0f);
}

void bassReese(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.8f, 4, 0.35f + 0.05f * v, 0.6f, 0.8f);
    subOsc(b, sub::kSine, sub::kOct1, 0.35f);
    // A single slow LFO moves both the cutoff and A's detune, so the beating and the brightness
    // drift as one.
    b.f1(ft::kLp24, 700.0f, 0.2f, 0.1f, 0.3f, 0.3f, 0.15f)
        .lfo(2, shape::kSine, lfomode::kFree, 0.18f, 0.0f, 0.0f)
        .mod(src::kLfo2, dst::kCutoff1, 0.12f)
        .mod(src::kLfo2, dst::kADetune, 0.15f)
        .amp(0.004f, 0.4f, 0.9f, 0.2f, 0.5f, 0.5f);
    voicing(b, voicemode::kLegato, 0.05f, glidemode::kGlideLegato, 1);
    b.drive(drivetype::kTape, 0.3f, 0.6f, 0.5f);
    room(b, 0.0f);
    volume(b, -5.0f);
}

void bassAcid(B& b, int v)
{
    oscA(b, wave::kBasalt, v < 2 ? 0.4f : 0.6f, 0.8f);
    // The second number after the filter type goes 0.72, 0.77, 0.82, 0.87 for v from 0 to 3, while
    // oscillator A changes only once, at v = 2.
    b.f1(ft::kLp24, 260.0f, 0.72f + 0.05f * v, 0.5f, 0.3f, 0.25f, 0.5f)
        .fenv(0.0005f, 0.22f + 0.06f * v, 0.05f, 0.15f, 0.6f, 0.6f)
        .amp(0.001f, 0.35f, 0.7f, 0.1f, 0.5f, 0.5f)
        .drive(drivetype::kTube, 0.35f, 0.7f, 0.55f)
        .delay(div::kEighthD, 0.3f, 0.18f, delaymode::kPingPong, 0.45f, 0.1f);
    legatoLine(b, 0.06f);
    room(b, 0.0f);
    volume(b, -6.0f);
}

void bassFm(B& b, int v)
{
    oscA(b, wave::kGeyser, 0.3f + 0.1f * v, 0.8f);
    warpA(b, warp::kFm, 0.2f + 0.08f * v);
    // warpA has just set A to kFm, so routing this envelope to kAWarp makes the FM depth follow
    // each note, on top of a base of 0.20 at v = 0 and 0.44 at v = 3.
    b.oscB(wave::kBasalt, 0.0f, 0.2f, -12.0f, 0.0f)
        .menv(0.0005f, 0.25f, 0.1f, 0.15f, 0.5f)
        .mod(src::kModEnv, dst::kAWarp, 0.5f)
        .f1(ft::kLp24, 1200.0f, 0.1f, 0.1f, 0.4f, 0.1f, 0.3f)
        .amp(0.002f, 0.5f, 0.8f, 0.15f, 0.5f, 0.4f);
    voicing(b, voicemode::kMono, 0.04f, glidemode::kGlideLegato, 1);
    room(b, 0.0f);
    volume(b, -5.0f);
}

void bassGrowl(B& b, int v)
{
    oscA(b, wave::kBison, 0.4f, 0.75f, 2, 0.12f, 0.5f, 0.8f);
    subOsc(b, sub::kSquare, sub::kOct1, 0.3f);
    // Sync and division are written as plain parameters after the lfo call, and set takes a float,
    // hence the cast. The division changes at v = 2 and the drive type with parity, so v from 0 to
    // 3 gives four different pairings.
    b.f1(ft::kLp24, 500.0f, 0.35f, 0.2f, 0.3f, 0.3f, 0.2f)
        .lfo(2, shape::kTriangle, lfomode::kNote, 2.0f, 0.0f, 0.1f)
        .set(pid::l2_sync, 1.0f)
        .set(pid::l2_div, (float)(v < 2 ? div::kEighth : div::kSixteenth))
        .mod(src::kLfo2, dst::kCutoff1, 0.25f)
        .mod(src::kLfo2, dst::kAMorph, 0.25f)
        .amp(0.002f, 0.5f, 0.9f, 0.12f, 0.5f, 0.4f)
        .drive(v % 2 == 0 ? drivetype::kTube : drivetype::kFold, 0.35f, 0.6f, 0.5f);
    legatoLine(b, 0.05f);
    room(b, 0.0f);
    volume(b, -6.0f);
}

// Only the spring's decay follows v, from 0.30 at v = 0 to 0.45 at v = 3.
void bassPluck(B& b, int v)
{
    oscA(b, wave::kBasalt, 0.4f, 0.0f);
    subOsc(b, sub::kSine, sub::kOct1, 0.3f);
    strike(b, 0.04f, 1.0f, 0.5f, 1500.0f, 1.5f);
    b.set(pid::a_level, 0.3f); // the saw under the string carries the note
    // Plucked near the middle of the string: the pick-up comb then favours
    // the fundamental instead of thinning it out.
    b.spring({.model = model::kString,
              .tune = 0.0f,
              .decay = 0.3f + 0.05f * v,
              .tone = 0.6f,
              .structure = 0.5f,
              .position = 0.6f,
              .width = 0.3f,
              .mix = 0.7f})
        .f1(ft::kLp24, 400.0f, 0.15f, 0.6f, 0.3f, 0.1f, 0.3f)
        .fenv(0.0005f, 0.25f, 0.0f, 0.1f, 0.6f, 0.4f)
        .amp(0.0005f, 0.8f, 0.0f, 0.12f, 0.6f, 0.5f);
    voicing(b, voicemode::kMono, 0.03f, glidemode::kGlideLegato, 1);
    room(b, 0.0f);
    volume(b, -3.0f);
}

void bassMassive(B& b, int v)
{
    // Nothing but this table choice depends on v, so v = 0 and v = 2 are identical.
    oscA(b, v % 2 == 0 ? wave::kFirehole : wave::kObsidian, 0.4f, 0.75f, 5, 0.3f, 0.7f, 0.7f);
    b.oscB(wave::kBasalt, 0.4f, 0.4f, -12.0f, 4.0f);
    subOsc(b, sub::kSine, sub::kOct1, 0.4f);
    b.f1(ft::kLp24, 900.0f, 0.25f, 0.2f, 0.3f, 0.25f, 0.2f)
        .fenv(0.002f, 0.5f, 0.4f, 0.2f, 0.5f, 0.3f)
        .amp(0.003f, 0.6f, 0.9f, 0.18f, 0.5f, 0.4f)
        .drive(drivetype::kTube, 0.4f, 0.7f, 0.5f);
    legatoLine(b, 0.05f);
    room(b, 0.0f);
    volume(b, -7.0f);
}

} // namespace pl::factory
