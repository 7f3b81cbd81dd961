/*
 * Computes one cycle of each built-in waveform from a morph position between 0 and 1. Time recipes
 * write samples through small shape functions, while harmonic recipes add partials to a Spectrum
 * using shared helpers for slopes, bumps and formants. wavetableRecipes() gathers them into an
 * array whose index is the table number, and one recipe also calls several others directly to
 * blend their spectra.
 */
#include "dsp/oscillators/WavetableRecipe.h"

#include "dsp/core/Control.h"
#include "dsp/core/Rng.h"
#include "dsp/oscillators/HarmonicRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pl::dsp
{

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr int kTopHarmonic = Spectrum::kBins - 1;

// ---- Basic shapes of one cycle, x in [0, 1) ---------------------------------

using Shape = float (*)(float x);

float shSine(float x)
{
    return std::sin(kTwoPi * x);
}

// Starts at 0 and rises first, peaking at x = 0.25 and bottoming at 0.75, so it stays in phase
// with the sine it is crossfaded with.
float shTri(float x)
{
    if (x < 0.25f) return 4.0f * x;
    if (x < 0.75f) return 2.0f - 4.0f * x;
    return 4.0f * x - 4.0f;
}

// The jump sits at mid-cycle, from 1 to −1 at x = 0.5. That lets the cycle start at 0 and rise
// like the sine.
float shSaw(float x)
{
    return x < 0.5f ? 2.0f * x : 2.0f * x - 2.0f;
}
float shSquare(float x)
{
    return x < 0.5f ? 1.0f : -1.0f;
}
// The mean is 2 × width − 1, so a width of 0.1 averages −0.8.
float pulse(float x, float width)
{
    return x < width ? 1.0f : -1.0f;
}
float shPulse25(float x)
{
    return pulse(x, 0.25f);
}
float shPulse10(float x)
{
    return pulse(x, 0.1f);
}
// Three sine cycles under a raised-cosine window, which is 0 at the cycle's ends and 1 at its
// middle, so the repeats join smoothly.
float shBurst(float x)
{
    return std::sin(3.0f * kTwoPi * x) * 0.5f * (1.0f - std::cos(kTwoPi * x));
}
// Rounds the saw down to quarters, giving eight levels from −1 to 0.75: a saw value of 0.6 becomes
// 0.5.
float shSteppedSaw(float x)
{
    return std::floor(4.0f * shSaw(x)) * 0.25f;
}

// Crossfades through a list of shapes: morph 0 is the first, morph 1 the last.
template <size_t N> void morphShapes(const std::array<Shape, N>& shapes, float t, float* out, int n)
{
    const float b = clamp01(t) * static_cast<float>(N - 1);
    // With six shapes, morph 0.5 gives b = 2.5: shapes 2 and 3 in equal parts. At morph 1 the cap
    // holds i at 4 with w = 1, so the last shape plays alone and i + 1 stays inside the list. The
    // list needs at least two shapes.
    const int i = std::min(static_cast<int>(std::floor(b)), static_cast<int>(N) - 2);
    const float w = b - static_cast<float>(i);
    const Shape a = shapes[i];
    const Shape c = shapes[i + 1];
    for (int s = 0; s < n; ++s)
    {
        const float x = static_cast<float>(s) / static_cast<float>(n);
        const float va = a(x);
        out[s] = va + w * (c(x) - va);
    }
}

template <typename F> void fillCycle(float* out, int n, F&& f)
{
    for (int s = 0; s < n; ++s)
        out[s] = f(static_cast<float>(s) / static_cast<float>(n));
}

// Needs h ≥ 1: the exponents used here are mostly negative, and 0 raised to one is infinite.
float power(int h, float exponent)
{
    return std::pow(static_cast<float>(h), exponent);
}

// There is no factor of one half in the exponent, so the bump falls to 1/e, about 0.37, at a
// distance of one width.
float gauss(float d, float width)
{
    const float r = d / width;
    return std::exp(-r * r);
}

// ---- Vowel formants ----------------------------------------------------------

struct Vowel
{
    // Formant centres in Hz, and the levels of the second and third relative to the first, whose
    // level is fixed at 1.
    float f1, f2, f3, g2, g3;
};

// The formant paths refer to these rows by index, so reordering them changes the tables that use
// them.
constexpr std::array<Vowel, 5> kVowels = {{{600.0f, 1040.0f, 2250.0f, 0.45f, 0.25f},
                                           {400.0f, 1620.0f, 2400.0f, 0.35f, 0.25f},
                                           {250.0f, 1750.0f, 2600.0f, 0.15f, 0.15f},
                                           {400.0f, 750.0f, 2400.0f, 0.3f, 0.1f},
                                           {350.0f, 600.0f, 2400.0f, 0.12f, 0.05f}}};

struct Voicing
{
    float fundamental; // Hz the harmonics are placed on
    float tilt;        // spectral slope exponent
    float width1, width2, width3;
};

// 1 at the centre and one half at a distance of width, with tails that fall off slowly instead of
// cutting out.
float resonance(float f, float centre, float width)
{
    const float r = (f - centre) / width;
    return 1.0f / (1.0f + r * r);
}

// A sawtooth-phased harmonic series shaped by three formants, morphing along
// a path through the vowel table.
template <size_t N>
void formants(float t, const std::array<int, N>& path, const Voicing& voicing, Spectrum& s)
{
    const float b = clamp01(t) * static_cast<float>(N - 1);
    // A path of three vowels at morph 0.25 gives b = 0.5, halfway between its first two. The cap
    // keeps i + 1 on the path at morph 1.
    const int i = std::min(static_cast<int>(std::floor(b)), static_cast<int>(N) - 2);
    const float w = b - static_cast<float>(i);
    const Vowel& a = kVowels[path[i]];
    const Vowel& c = kVowels[path[i + 1]];
    const auto mix = [w](float x, float y) { return x + w * (y - x); };
    // Mixing the formant parameters, not two finished spectra, makes the peaks slide from one
    // vowel to the next.
    const Vowel v{mix(a.f1, c.f1), mix(a.f2, c.f2), mix(a.f3, c.f3), mix(a.g2, c.g2), mix(a.g3, c.g3)};

    for (int h = 1; h <= kTopHarmonic; ++h)
    {
        // The formants are fixed to harmonic numbers, not to the played pitch. On a 110 Hz
        // fundamental, a 600 Hz peak falls between harmonics 5 and 6 whatever note sounds.
        const float f = voicing.fundamental * static_cast<float>(h);
        // The constant 0.03 keeps harmonics far from all three peaks from fading to nothing.
        const float shape = resonance(f, v.f1, voicing.width1) + v.g2 * resonance(f, v.f2, voicing.width2) +
                            v.g3 * resonance(f, v.f3, voicing.width3) + 0.03f;
        s.addAlternating(h, power(h, voicing.tilt) * shape);
    }
}

// ---- The recipes, in table order ---------------------------------------------

void basalt(float t, float* out, int n)
{
    static constexpr std::array<Shape, 6> kShapes = {shSine, shTri, shSaw, shSquare, shPulse25, shPulse10};
    morphShapes(kShapes, t, out, n);
}

void obsidian(float t, Spectrum& s)
{
    // The peak climbs from harmonic 1 to 64 in equal octaves per unit of morph. Its width grows
    // with it, from 0.88 to about 12.2 harmonics, so it does not shrink to a sliver at the top.
    const float centre = std::exp2(6.0f * t);
    const float width = 0.7f + 0.18f * centre;
    for (int h = 1; h <= kTopHarmonic; ++h)
        s.addAlternating(h, (1.0f / static_cast<float>(h)) *
                                (1.0f + 5.0f * gauss(static_cast<float>(h) - centre, width)));
}

void prismatic(float t, Spectrum& s)
{
    const float exponent = 1.7f * t - 2.2f;
    // The even harmonics are full at morph 0 and 2/3, and vanish at 1/3 and 1, leaving only odd
    // ones there.
    const float even = 0.5f + 0.5f * std::cos(3.0f * kPi * t);
    for (int h = 1; h <= kTopHarmonic; ++h)
        s.addSine(h, power(h, exponent) * (h % 2 == 0 ? even : 1.0f));
}

void sulfur(float t, Spectrum& s)
{
    static constexpr std::array<int, 5> kPath = {0, 1, 2, 3, 4};
    formants(t, kPath, {110.0f, -0.6f, 80.0f, 90.0f, 120.0f}, s);
}

void travertine(float t, Spectrum& s)
{
    static constexpr std::array<int, 10> kHarmonics = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16};
    // Each column is the level of the harmonic at the same position in kHarmonics, and each row is
    // one stop of the morph. At morph 0.5, halfway between rows 2 and 3, harmonic 2 gets 0.4.
    static constexpr std::array<std::array<float, 10>, 6> kRows = {{
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.6f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.8f, 0.7f, 0.5f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, 0.8f, 0.0f, 0.6f, 0.3f, 0.4f, 0.0f, 0.0f, 0.0f},
        {0.9f, 0.9f, 0.8f, 0.8f, 0.0f, 0.7f, 0.7f, 0.4f, 0.4f, 0.3f},
        {0.6f, 1.0f, 0.5f, 0.9f, 0.0f, 0.6f, 0.9f, 0.0f, 0.6f, 0.5f},
    }};
    const float b = 5.0f * clamp01(t);
    const int i = std::min(static_cast<int>(std::floor(b)), 4);
    const float w = b - static_cast<float>(i);
    for (size_t k = 0; k < kHarmonics.size(); ++k)
    {
        const float a = kRows[i][k];
        s.addSine(kHarmonics[k], a + w * (kRows[i + 1][k] - a));
    }
}

void geyser(float t, float* out, int n)
{
    // Phase modulation by a sine of the same frequency, so the cycle closes at any depth. Squaring
    // the morph gives finer control at the low end: 0.5 gives 2.25 of the full 9.
    const float depth = 9.0f * t * t;
    fillCycle(out, n, [depth](float x) { return std::sin(kTwoPi * x + depth * std::sin(kTwoPi * x)); });
}

void fumarole(float t, float* out, int n)
{
    // A ramp restarted with each cycle, as in hard sync. At morph 0.5 it runs 4.5 times, so the
    // last ramp is cut off halfway, at 0.
    const float ratio = 1.0f + 7.0f * t;
    fillCycle(out, n,
              [ratio](float x)
              {
                  const float y = ratio * x;
                  return 2.0f * (y - std::floor(y)) - 1.0f;
              });
}

void mudpot(float t, float* out, int n)
{
    // At π/2 the sine's peak just reaches the top of the outer sine. More drive folds it back, up
    // to 4π at morph 1.
    const float drive = (1.0f + 7.0f * t) * (kPi / 2.0f);
    fillCycle(out, n, [drive](float x) { return std::sin(drive * std::sin(kTwoPi * x)); });
}

void bison(float t, Spectrum& s)
{
    // Two bumps travel up the series, from harmonic 3 to 12 and from 9 to 31, while the even
    // harmonics sink to 0.4 of their level.
    const float low = 3.0f + 9.0f * t;
    const float high = 9.0f + 22.0f * t;
    const float even = 1.0f - 0.6f * t;
    for (int h = 1; h <= kTopHarmonic; ++h)
    {
        const float hf = static_cast<float>(h);
        const float a =
            power(h, -0.55f) * (1.0f + 3.0f * gauss(hf - low, 1.8f) + 2.5f * gauss(hf - high, 3.0f));
        s.addAlternating(h, h % 2 == 0 ? a * even : a);
    }
}

void lodgepole(float t, Spectrum& s)
{
    const float oddExponent = 1.2f * t - 2.4f;
    // Even harmonics are also scaled by the morph itself, so at morph 0 only odd ones sound.
    const float evenExponent = t - 2.6f;
    for (int h = 1; h <= kTopHarmonic; ++h)
        s.addSine(h, h % 2 == 1 ? power(h, oddExponent) : 0.6f * t * power(h, evenExponent));
}

void aurora(float t, Spectrum& s)
{
    const auto& r = HarmonicRandom::aurora();
    for (int h = 1; h <= kTopHarmonic; ++h)
    {
        // Each harmonic swells at its own rate as the morph moves, between 0.2 and 1 of its slope
        // level. Its phase does not depend on the morph, so neighbouring frames differ in level
        // only.
        const float e = 0.5f + 0.5f * std::sin(kTwoPi * (t * r.rate[h] + r.offset[h]));
        s.addPartial(h, power(h, -0.85f) * (0.2f + 0.8f * e * e), r.phase[h]);
    }
}

void crystal(float t, Spectrum& s)
{
    // The highest bump ends at harmonic 37 with a width of 1.2, so anything past 64 would round to
    // zero.
    constexpr int kLastHarmonic = 64;
    s.addSine(1, 1.0f);
    for (int h = 2; h <= kLastHarmonic; ++h)
    {
        const float hf = static_cast<float>(h);
        const float a =
            0.6f * gauss(hf - (3.0f + 2.0f * t), 1.2f) + 0.45f * gauss(hf - (7.0f + 6.0f * t), 1.2f) +
            0.35f * gauss(hf - (13.0f + 10.0f * t), 1.2f) + 0.25f * gauss(hf - (21.0f + 16.0f * t), 1.2f);
        s.addSine(h, a);
    }
}

void thermal(float t, float* out, int n)
{
    // Narrows from a square at width 0.5 to a thin pulse at 0.03.
    const float width = 0.5f - 0.47f * t;
    fillCycle(out, n, [width](float x) { return pulse(x, width); });
}

void ember(float t, float* out, int n)
{
    const float drive = 1.0f + 11.0f * t;
    // The bias shifts the sine off the centre of the tanh, so its halves saturate unequally and
    // even harmonics appear as the morph rises.
    const float bias = 0.25f * t;
    const float rest = std::tanh(drive * bias); // the wave is 0 where the sine is
    fillCycle(out, n, [=](float x) { return std::tanh(drive * (bias + std::sin(kTwoPi * x))) - rest; });
}

void canyon(float t, Spectrum& s)
{
    // Runs backwards through the vowel rows, skipping 1 and 2.
    static constexpr std::array<int, 3> kPath = {4, 3, 0};
    formants(t, kPath, {130.0f, -1.1f, 120.0f, 150.0f, 200.0f}, s);
}

void lamar(float t, Spectrum& s)
{
    // In double: the cosine's argument reaches hundreds of radians.
    const double spacing = std::numbers::pi * (0.02 + 0.23 * static_cast<double>(t));
    for (int h = 1; h <= kTopHarmonic; ++h)
    {
        // Notches fall where spacing × h is an odd multiple of π/2: first at harmonic 25 for morph
        // 0, and at 2, 6, 10 and so on for morph 1. The 0.15 below keeps notched harmonics faintly
        // present.
        const auto comb = static_cast<float>(std::abs(std::cos(spacing * h)));
        s.addAlternating(h, (1.0f / static_cast<float>(h)) * (0.15f + 0.85f * comb));
    }
}

void chime(float t, Spectrum& s)
{
    const float exponent = 1.2f * t - 1.5f;
    // Places partials at 1, 3, 6, 10 and on to 36, with gaps that widen. Levels follow the
    // position k, not the harmonic: harmonic 6 gets 3 to the exponent.
    for (int k = 1; k <= 8; ++k)
        s.addSine(k * (k + 1) / 2, power(k, exponent));
}

void steamboat(float t, Spectrum& s)
{
    constexpr std::uint32_t kSeedStep = 7919;
    constexpr std::uint32_t kSeedBase = 9001;
    const auto& base = HarmonicRandom::steamboat();
    // The seed comes from the morph alone, so rebuilding a frame repeats it exactly. The bank's
    // frames lie about 32 thousandths apart, so each rounds to a number of its own: frame 1 gives
    // 32 and seed 262409.
    const auto frameNumber = static_cast<std::uint32_t>(std::lround(1000.0f * t));
    Rng rng(frameNumber * kSeedStep + kSeedBase);
    const float exponent = 0.75f * t - 1.15f;
    for (int h = 1; h <= kTopHarmonic; ++h)
    {
        // Level is drawn before phase for each harmonic; changing the order or number of draws
        // changes every later partial.
        const float level = rng.uniform();
        const float phase = rng.uniform();
        s.addPartial(h, power(h, exponent) * (0.2f + 0.8f * level), kTwoPi * phase + base.phase[h]);
    }
}

void faithful(float t, float* out, int n)
{
    static constexpr std::array<Shape, 5> kShapes = {shSine, shSaw, shSquare, shBurst, shSteppedSaw};
    morphShapes(kShapes, t, out, n);
}

void beehive(float t, float* out, int n)
{
    const float width = 0.12f - 0.1f * t;
    fillCycle(out, n, [width](float x) { return pulse(x, width); });
}

// PUMICELIGHT glides through snapshots of other tables. Each snapshot is
// scaled to unit energy so the crossfade keeps a steady loudness.
void pumicelight(float t, Spectrum& s)
{
    // A harmonic recipe frozen at one morph position.
    struct Stop
    {
        WavetableRecipe::HarmonicFn recipe;
        float morph;
    };
    static constexpr std::array<Stop, 5> kStops = {
        {{prismatic, 0.2f}, {sulfur, 0.0f}, {crystal, 0.6f}, {aurora, 0.7f}, {bison, 0.8f}}};
    // Keeps the division finite if a snapshot has no energy.
    constexpr float kMinEnergy = 1e-12f;

    const float b = clamp01(t) * 4.0f;
    const int i = std::min(static_cast<int>(std::floor(b)), 3);
    const float w = b - static_cast<float>(i);

    // Recipes add to what they are given, so each snapshot needs a spectrum of its own, or its
    // energy would include the other's.
    Spectrum first, second;
    kStops[i].recipe(kStops[i].morph, first);
    kStops[i + 1].recipe(kStops[i + 1].morph, second);
    const float a = (1.0f - w) / std::sqrt(std::max(first.energy(), kMinEnergy));
    const float c = w / std::sqrt(std::max(second.energy(), kMinEnergy));
    for (int h = 0; h < Spectrum::kBins; ++h)
    {
        s.bins[h].re += first.bins[h].re * a + second.bins[h].re * c;
        s.bins[h].im += first.bins[h].im * a + second.bins[h].im * c;
    }
}

void mammoth(float t, Spectrum& s)
{
    s.addSine(1, 1.0f);
    for (int k = 2; k <= 8; ++k)
    {
        // The power of the morph grows with k, so higher harmonics arrive later. At morph 0.5
        // harmonic 2 has 0.3 and harmonic 3 has 0.108; at 0 only the fundamental is left.
        const float c = 0.6f * std::pow(0.72f, static_cast<float>(k - 2));
        s.addSine(k, c * std::pow(t, static_cast<float>(k - 1)));
    }
}

void firehole(float t, float* out, int n)
{
    const float gain = 1.0f + 19.0f * t * t;
    // The lower limit rises from −1 to −0.65 while the upper stays at 1, so the clipping turns
    // lopsided as the gain grows. At morph 0 the sine passes unclipped.
    const float floor = -1.0f + 0.35f * t;
    fillCycle(out, n, [=](float x) { return std::clamp(gain * std::sin(kTwoPi * x), floor, 1.0f); });
}

void riverside(float t, Spectrum& s)
{
    // Counted in octaves above the fundamental: the band moves from harmonic 1 to 64 with a
    // constant width in octaves. The 0.04 / h term keeps a quiet saw-like bed under it.
    const float centre = 6.0f * t;
    for (int h = 1; h <= kTopHarmonic; ++h)
    {
        const float hf = static_cast<float>(h);
        s.addAlternating(h, power(h, -0.3f) * gauss(std::log2(hf) - centre, 0.55f) + 0.04f / hf);
    }
}

// Leaves the other pointer null, which is what marks the recipe's kind.
WavetableRecipe time(WavetableRecipe::TimeFn f)
{
    return {f, nullptr};
}
WavetableRecipe harmonic(WavetableRecipe::HarmonicFn f)
{
    return {nullptr, f};
}

} // namespace

const std::array<WavetableRecipe, kNumWavetables>& wavetableRecipes()
{
    // Position is the table number, which WavetableBank::name() also uses to look up the name, so
    // the two lists must keep the same order. An entry left out at the end would still compile, as
    // a recipe with both pointers null.
    static const std::array<WavetableRecipe, kNumWavetables> kRecipes = {
        time(basalt),          harmonic(obsidian),  harmonic(prismatic), harmonic(sulfur),
        harmonic(travertine),  time(geyser),        time(fumarole),      time(mudpot),
        harmonic(bison),       harmonic(lodgepole), harmonic(aurora),    harmonic(crystal),
        time(thermal),         time(ember),         harmonic(canyon),    harmonic(lamar),
        harmonic(chime),       harmonic(steamboat), time(faithful),      time(beehive),
        harmonic(pumicelight), harmonic(mammoth),   time(firehole),      harmonic(riverside)};
    return kRecipes;
}

} // namespace pl::dsp
