// Cost of the voice filters at 96 kHz, per channel: one instance, 32-sample
// control steps, the cutoff moving every step so the g ramp always runs.
// rtf = seconds of audio filtered per CPU second.

#include "dsp/filters/Filter1.h"
#include "dsp/filters/Filter2.h"
#include "dsp/core/Rng.h"
#include "params/Choices.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
constexpr float kRate = 96000.0f;
constexpr int kStep = 32;
constexpr int kSweepSteps = 3000; // one second of steps per cutoff sweep

struct Workload
{
    std::array<float, kStep> input{};
    std::array<float, kSweepSteps> cutoffs{};

    Workload()
    {
        pl::dsp::Rng rng(1);
        for (auto& v : input)
            v = 0.5f * rng.bipolar();
        for (int i = 0; i < kSweepSteps; ++i)
            cutoffs[(size_t)i] = 100.0f * std::exp2(7.0f * (0.5f + 0.5f * std::sin(0.01f * (float)i)));
    }
};

void setRealTimeFactor(benchmark::State& state)
{
    state.counters["rtf"] =
        benchmark::Counter((double)state.iterations() * kStep / kRate, benchmark::Counter::kIsRate);
}
} // namespace

// Args: type, drive in percent.
static void filter1(benchmark::State& state)
{
    const int type = (int)state.range(0);
    const float drive = (float)state.range(1) / 100.0f;
    const Workload work;
    pl::dsp::Filter1 filter;
    filter.prepare(kRate);
    std::array<float, kStep> x{};
    int step = 0;
    for (auto _ : state)
    {
        x = work.input;
        filter.process(type, work.cutoffs[(size_t)step], 0.6f, drive, kStep, x.data());
        benchmark::DoNotOptimize(x.data());
        step = step + 1 < kSweepSteps ? step + 1 : 0;
    }
    state.SetLabel(pl::choice::kFilter1Types[(size_t)type]);
    setRealTimeFactor(state);
}
BENCHMARK(filter1)
    ->ArgsProduct({benchmark::CreateDenseRange(0, pl::dsp::Filter1::kNumTypes - 1, 1), {30}})
    ->Args({pl::dsp::Filter1::kLp12, 0})
    ->Args({pl::dsp::Filter1::kCombPlus, 0});

static void filter2(benchmark::State& state)
{
    const int type = (int)state.range(0);
    const Workload work;
    pl::dsp::Filter2 filter;
    filter.prepare(kRate);
    std::array<float, kStep> x{};
    int step = 0;
    for (auto _ : state)
    {
        filter.process(type, work.cutoffs[(size_t)step], 0.6f, kStep, work.input.data(), x.data());
        benchmark::DoNotOptimize(x.data());
        step = step + 1 < kSweepSteps ? step + 1 : 0;
    }
    state.SetLabel(pl::choice::kFilter2Types[(size_t)type]);
    setRealTimeFactor(state);
}
BENCHMARK(filter2)->DenseRange(0, pl::dsp::Filter2::kNumTypes - 1);

BENCHMARK_MAIN();
