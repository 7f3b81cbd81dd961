// Cost of a voice's modulators at 96 kHz. A voice-second is what one voice
// needs for one second of sound: three envelopes per sample, two LFOs and
// a geyser per 32-sample control step. rtf = voice-seconds per CPU second;
// cpu/voice-s = CPU seconds spent per voice-second.

#include "dsp/modulators/Envelope.h"
#include "dsp/modulators/Geyser.h"
#include "dsp/modulators/Lfo.h"
#include "dsp/core/Rng.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
constexpr float kRate = 96000.0f;
constexpr int kStep = 32;
constexpr float kDt = kStep / kRate;

void setVoiceCounters(benchmark::State& state)
{
    const double voiceSeconds = (double)state.iterations() * kStep / kRate;
    state.counters["rtf"] = benchmark::Counter(voiceSeconds, benchmark::Counter::kIsRate);
    state.counters["cpu/voice-s"] =
        benchmark::Counter(voiceSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Looping attack/decay keeps the envelopes inside segments, their costly part.
pl::dsp::Envelope loopingEnvelope(float curve)
{
    pl::dsp::Envelope env;
    env.prepare(kRate);
    env.setParameters(0.05f, 0.2f, 0.4f, 0.3f, curve, true);
    env.start(false);
    return env;
}
} // namespace

// Three envelopes per sample: the amp one into a buffer, filter and mod run through.
static void envelopes(benchmark::State& state)
{
    const float curve = (float)state.range(0) / 100.0f;
    auto amp = loopingEnvelope(curve), filter = loopingEnvelope(curve), mod = loopingEnvelope(curve);
    std::array<float, kStep> out{};
    for (auto _ : state)
    {
        amp.process(out.data(), kStep);
        benchmark::DoNotOptimize(filter.process(kStep));
        benchmark::DoNotOptimize(mod.process(kStep));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(curve < 0.01f ? "linear" : "curved");
    setVoiceCounters(state);
}
BENCHMARK(envelopes)->Arg(0)->Arg(50);

// Two LFOs per control step, with smoothing and a delay fade.
static void lfos(benchmark::State& state)
{
    const int shape = (int)state.range(0);
    pl::dsp::Rng rng(3);
    pl::dsp::Lfo a, b;
    a.restart(0.0f, rng);
    b.restart(0.3f, rng);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a.tick(4.5f * kDt, shape, 0.3f, kDt, 1.0f, rng));
        benchmark::DoNotOptimize(b.tick(0.3f * kDt, shape, 0.3f, kDt, 1.0f, rng));
    }
    setVoiceCounters(state);
}
BENCHMARK(lfos)->Arg(pl::dsp::Lfo::kSine)->Arg(pl::dsp::Lfo::kWander);

// A per-voice geyser erupting often, so eruptions dominate.
static void geyser(benchmark::State& state)
{
    pl::dsp::Rng rng(5);
    pl::dsp::Geyser g;
    pl::dsp::Geyser::Settings s;
    s.mode = pl::dsp::Geyser::kAutoVoice;
    s.interval = 0.5f;
    s.burst = 1.0f;
    g.startVoice(s, true, rng);
    for (auto _ : state)
    {
        g.tick(kDt, s, 1.0f, rng);
        benchmark::DoNotOptimize(g.getOutput());
    }
    setVoiceCounters(state);
}
BENCHMARK(geyser);

BENCHMARK_MAIN();
