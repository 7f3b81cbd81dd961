// Whole-engine scenarios with stable names, so figures compare across commits.
// Real-time factor: seconds of audio rendered per second of CPU.

#include "dsp/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

pl::Snapshot heavyVoice()
{
    auto s = pl::defaultSnapshot();
    for (int osc : {pl::pid::a_on, pl::pid::b_on})
    {
        s[osc] = 1.0f;
        s[osc + (pl::pid::a_voices - pl::pid::a_on)] = 8.0f;
    }
    s[pl::pid::st_on] = 1.0f;
    s[pl::pid::st_crackle] = 0.4f;
    s[pl::pid::st_bubbles] = 0.4f;
    s[pl::pid::sp_on] = 1.0f;
    s[pl::pid::sp_model] = 2.0f; // BELL
    s[pl::pid::f2_on] = 1.0f;
    s[pl::pid::sub_level] = 0.5f;
    s[pl::pid::ring_level] = 0.3f;
    s[pl::pid::v_poly] = 32.0f;
    return s;
}

void renderHeldNotes(benchmark::State& state, const pl::Snapshot& snapshot, int notes, bool highQuality)
{
    auto engine = std::make_unique<pl::dsp::Engine>();
    engine->prepare(kRate, kBlock, highQuality);
    engine->setMaxVoices(32);
    for (int n = 0; n < notes; ++n)
        engine->noteOn(36 + (n * 7) % 60, 0.8f, snapshot);

    std::vector<float> left(kBlock), right(kBlock);
    const juce::MidiBuffer none;
    const pl::dsp::HostInfo host;
    for (int i = 0; i < 40; ++i) // past the attacks
        engine->process(left.data(), right.data(), kBlock, none, snapshot, host);

    for (auto _ : state)
    {
        engine->process(left.data(), right.data(), kBlock, none, snapshot, host);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["rtf"] =
        benchmark::Counter((double)state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = engine->activeVoiceCount();
}

void init16(benchmark::State& state)
{
    renderHeldNotes(state, pl::defaultSnapshot(), 16, true);
}
void init16Normal(benchmark::State& state)
{
    renderHeldNotes(state, pl::defaultSnapshot(), 16, false);
}
void heavy32(benchmark::State& state)
{
    renderHeldNotes(state, heavyVoice(), 32, true);
}
void heavy32Normal(benchmark::State& state)
{
    renderHeldNotes(state, heavyVoice(), 32, false);
}
// The init sound through filter 1's LP 12, the state-variable types' stand-in.
void lp12x16(benchmark::State& state)
{
    auto s = pl::defaultSnapshot();
    s[pl::pid::f1_type] = (float)pl::dsp::Filter1::kLp12;
    renderHeldNotes(state, s, 16, false);
}
// One note: what a voice costs besides the effects' share.
void init1(benchmark::State& state)
{
    renderHeldNotes(state, pl::defaultSnapshot(), 1, true);
}

} // namespace

BENCHMARK(init16)->Name("init-16")->Unit(benchmark::kMillisecond);
BENCHMARK(init16Normal)->Name("init-16-normal-quality")->Unit(benchmark::kMillisecond);
BENCHMARK(heavy32)->Name("heavy-32")->Unit(benchmark::kMillisecond);
BENCHMARK(heavy32Normal)->Name("heavy-32-normal-quality")->Unit(benchmark::kMillisecond);
BENCHMARK(lp12x16)->Name("lp12-16-normal-quality")->Unit(benchmark::kMillisecond);
BENCHMARK(init1)->Name("init-1")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
