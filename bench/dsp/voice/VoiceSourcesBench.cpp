// The voice's own sound sources, one voice's worth each, at 96 kHz in control
// steps of 32 samples. "realtime" is seconds of audio per CPU second: one
// voice's source at 1000× real time costs 4 % of a core across 40 voices.

#include "dsp/core/Rng.h"
#include "dsp/voice/Spring.h"
#include "dsp/voice/Steam.h"
#include "dsp/oscillators/SubOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <array>

namespace
{

constexpr double kRate = 96000.0;
constexpr int kStep = 32;
// One iteration is 64 × 32 = 2048 samples, about 21.3 ms of audio. reportRealTime assumes this
// amount, so a benchmark loop must render exactly this many steps per iteration or its figure is
// wrong.
constexpr int kStepsPerIteration = 64;

void reportRealTime(benchmark::State& state)
{
    // The cast comes first so the whole product is in double: 1000 iterations give 2048000
    // samples, or 21.33 s.
    const double seconds = (double)state.iterations() * kStepsPerIteration * kStep / kRate;
    // kIsRate makes the library divide the seconds of audio by the measured time.
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// A step of noise, as the oscillators and Steam would hand the Spring.
std::array<float, kStep> excitation()
{
    std::array<float, kStep> x{};
    // The fixed seed gives the same noise on every run, so timings stay comparable.
    pl::dsp::Rng rng(12345);
    for (auto& v : x)
        v = 0.3f * rng.bipolar();
    return x;
}

void steam(benchmark::State& state, pl::dsp::Steam::Params p)
{
    juce::ScopedNoDenormals noDenormals;
    pl::dsp::Steam steam;
    steam.prepare(kRate);
    // One generator serves both reset and every process call, and its fixed seed makes the random
    // draws repeat from run to run.
    pl::dsp::Rng rng(1374496523u);
    steam.reset(rng);
    std::array<float, kStep> left{}, right{};
    for (auto _ : state)
    {
        for (int s = 0; s < kStepsPerIteration; ++s)
            steam.process(p, rng, left.data(), right.data(), kStep);
        // Nothing reads the samples, so without this the compiler could drop the work being timed.
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    reportRealTime(state);
}

void spring(benchmark::State& state, pl::dsp::Spring::Params p, bool glide)
{
    juce::ScopedNoDenormals noDenormals;
    pl::dsp::Spring spring;
    spring.prepare(kRate);
    spring.reset();
    const auto in = excitation();
    std::array<float, kStep> left{}, right{};
    // The glide is worked out from this starting value, as p.frequency is overwritten and the
    // factors would otherwise compound.
    const float baseHz = p.frequency;
    int step = 0;
    for (auto _ : state)
    {
        for (int s = 0; s < kStepsPerIteration; ++s)
        {
            // The factor climbs from 1.01 to 1.15 over 15 steps, then returns to 1.00 on the 16th:
            // from 220 Hz, 222.2 up to 253 and back to 220.
            if (glide) // new coefficients every step, as under vibrato
                p.frequency = baseHz * (1.0f + 0.01f * (float)(++step & 15));
            // process works in place, so the excitation is copied in afresh each step; otherwise
            // the Spring would be fed its own output. The copies are part of the measured time.
            left = in;
            right = in;
            spring.process(p, left.data(), right.data(), kStep);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    reportRealTime(state);
}

void sub(benchmark::State& state, int wave)
{
    pl::dsp::SubOscillator osc;
    osc.prepare(kRate);
    osc.reset();
    const pl::dsp::SubOscillator::Params p{pl::dsp::SubOscillator::frequencyFor(48.0f, 0), wave, 0.5f};
    std::array<float, kStep> out{}, left{}, right{};
    for (auto _ : state)
    {
        for (int s = 0; s < kStepsPerIteration; ++s)
            osc.process(p, out.data(), left.data(), right.data(), kStep);
        benchmark::DoNotOptimize(left.data());
    }
    reportRealTime(state);
}

constexpr pl::dsp::Steam::Params kSteamPlain{.level = 0.5f, .color = 0.3f};
constexpr pl::dsp::Steam::Params kSteamFull{
    .level = 0.8f, .color = 0.7f, .toneHz = 1800.0f, .focus = 0.6f, .crackle = 0.7f, .bubbles = 0.8f};

// Frequency and mix are the same for every model, so the spring cases differ only in model and
// glide.
constexpr pl::dsp::Spring::Params springWith(int model)
{
    return {.model = model, .frequency = 220.0f, .mix = 0.7f};
}

} // namespace

BENCHMARK_CAPTURE(steam, plain, kSteamPlain);
BENCHMARK_CAPTURE(steam, focusCrackleBubbles, kSteamFull);
BENCHMARK_CAPTURE(spring, string, springWith(pl::dsp::Spring::kString), false);
BENCHMARK_CAPTURE(spring, pipe, springWith(pl::dsp::Spring::kPipe), false);
BENCHMARK_CAPTURE(spring, bell, springWith(pl::dsp::Spring::kBell), false);
// Set against the plain bell case, this shows what a frequency change on every step costs.
BENCHMARK_CAPTURE(spring, bellGliding, springWith(pl::dsp::Spring::kBell), true);
BENCHMARK_CAPTURE(sub, sine, (int)pl::dsp::SubOscillator::kSine);
BENCHMARK_CAPTURE(sub, saw, (int)pl::dsp::SubOscillator::kSaw);

BENCHMARK_MAIN();
