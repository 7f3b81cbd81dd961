// The wavetable bank and oscillator: what building the bank costs, how fast
// one oscillator renders, and how clean its band limiting is.
//
//   bankBuild              one full build on one thread
//   oscillator/MODE/N      one oscillator at 96 kHz, N unison voices, as
//                          real-time factor (seconds of audio per CPU second)
//   aliasing/SCENE/RATE/Cn worst non-harmonic line over the notes of octave n,
//                          in dB re the fundamental (one measured pass)

#include "dsp/core/Rng.h"
#include "dsp/oscillators/WavetableBank.h"
#include "dsp/oscillators/WtOscillator.h"
#include "support/SpectrumMeasure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using pl::dsp::OscTarget;
using pl::dsp::WarpMode;
using pl::dsp::WavetableBank;
using pl::dsp::WtOscillator;

namespace
{
constexpr int kStep = 32;
constexpr float kOscRate = 96000.0f;
constexpr std::array<const char*, 7> kModeNames = {"OFF", "BEND", "PWM", "MIRROR", "SYNC", "FM", "RING"};

float noteHz(int note)
{
    return 440.0f * std::exp2(static_cast<float>(note - 69) / 12.0f);
}

void bankBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        const WavetableBank bank;
        benchmark::DoNotOptimize(bank.store());
    }
}

void oscillator(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    WavetableBank::get(); // not part of the measurement
    WtOscillator osc;
    osc.prepare(kOscRate);
    pl::dsp::Rng rng(1);
    osc.start(0.0f, 1.0f, rng);

    OscTarget t;
    t.wave = 0;
    t.freq = 220.0f;
    t.warp = 0.5f;
    t.warpMode = mode;
    t.detune = 0.3f;
    t.width = 0.8f;
    t.blend = 0.6f;
    t.voices = static_cast<int>(state.range(1));

    std::array<float, kStep> left{}, right{}, mono{}, mod{};
    for (int i = 0; i < kStep; ++i)
        mod[i] = 0.95f * std::sin(2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kStep);

    // The morph moves every step, as it does under modulation.
    int step = 0;
    for (auto _ : state)
    {
        t.morph = 0.5f + 0.5f * std::sin(0.01f * static_cast<float>(step++));
        osc.render(t, kStep, left.data(), right.data(), mono.data(), mod.data());
        benchmark::DoNotOptimize(mono.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(kModeNames[mode]) + " x" + std::to_string(t.voices));
    state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStep / kOscRate,
                                               benchmark::Counter::kIsRate);
}

enum Scene
{
    BasaltMorph = 0, // BASALT at morph 0.4, no warp
    FmWarp = 1       // the same wave, FM warp 0.5 from a sine at the note's pitch
};

// Renders one note and measures its aliasing.
double aliasingDb(Scene scene, float rate, int note)
{
    constexpr int kLength = 1 << 16;
    const float hz = noteHz(note);
    WtOscillator osc;
    osc.prepare(rate);
    pl::dsp::Rng rng(3);
    osc.start(0.0f, 0.0f, rng);
    OscTarget t;
    t.wave = 0;
    t.freq = hz;
    t.morph = 0.4f;
    if (scene == FmWarp)
    {
        t.warpMode = static_cast<int>(WarpMode::Fm);
        t.warp = 0.5f;
    }
    // The modulator is what oscillator B playing a sine at the same pitch
    // would send.
    std::vector<float> mod(kLength);
    for (int i = 0; i < kLength; ++i)
        mod[i] = static_cast<float>(0.95 * std::sin(2.0 * std::numbers::pi * hz * i / rate));
    std::vector<float> left(kLength), right(kLength), mono(kLength);
    for (int at = 0; at < kLength; at += kStep)
        osc.render(t, kStep, left.data() + at, right.data() + at, mono.data() + at, mod.data() + at);
    return pl::test::measureAliasing(mono.data(), kLength, rate, hz).worstDb;
}

void aliasing(benchmark::State& state)
{
    const auto scene = static_cast<Scene>(state.range(0));
    const auto rate = static_cast<float>(state.range(1));
    const int octave = static_cast<int>(state.range(2));
    const int first = 12 * (octave + 1);           // C of that octave
    const int last = std::min(first + 11, 12 * 9); // up to C8
    WavetableBank::get();
    double worst = -300.0;
    int worstNote = first;
    for (auto _ : state)
        for (int note = first; note <= last; ++note)
        {
            const double db = aliasingDb(scene, rate, note);
            if (db > worst)
            {
                worst = db;
                worstNote = note;
            }
        }
    state.SetLabel(std::string(scene == BasaltMorph ? "BASALT 0.4" : "FM 0.5") + " C" +
                   std::to_string(octave));
    state.counters["worst_dB"] = worst;
    state.counters["note"] = worstNote;
}
} // namespace

BENCHMARK(bankBuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK(oscillator)
    ->ArgNames({"mode", "voices"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1, 8}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(aliasing)
    ->ArgNames({"scene", "rate", "octave"})
    ->ArgsProduct({{BasaltMorph, FmWarp}, {48000, 96000}, {2, 3, 4, 5, 6, 7, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
