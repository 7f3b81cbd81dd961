// Importing a musician's table: reading the WAV file, spreading its frames
// over the morph frames, resampling and band-limiting into the bank's ten
// levels, on one thread, from the bytes in memory.
//
//   import/FRAMESxSIZE_FORMAT   one whole import (target: under 50 ms for
//                               256 frames of 2048)
//   export                      writing a table as a 32-bit float WAV

#include "dsp/wavetables/Wavetable.h"
#include "support/WavBytes.h"

#include <benchmark/benchmark.h>

namespace
{

using pl::test::WavSample;

void import(benchmark::State& state, int frames, int size, WavSample sample)
{
    const auto bytes = pl::test::wavBytes(pl::test::testCycles(frames, size),
                                          pl::test::wavLayout(sample, 1, size == 2048 ? 0 : size));
    for (auto _ : state)
    {
        auto built = pl::dsp::Wavetable::fromWav("BENCH", bytes.data(), bytes.size());
        if (built.table == nullptr) state.SkipWithError(built.message.c_str());
        benchmark::DoNotOptimize(built.table);
    }
}

void exportTable(benchmark::State& state)
{
    const auto cycles = pl::dsp::builtInCycles(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(pl::dsp::wavetableWavBytes(cycles.data(), pl::dsp::Wavetable::kCycleSize,
                                                            pl::dsp::Wavetable::kNumFrames));
}

} // namespace

BENCHMARK_CAPTURE(import, 256x2048_float, 256, 2048, WavSample::Float32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import, 256x2048_pcm16, 256, 2048, WavSample::Pcm16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import, 32x2048_float, 32, 2048, WavSample::Float32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import, 1x1024_pcm24, 1, 1024, WavSample::Pcm24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import, 64x600_float, 64, 600, WavSample::Float32)->Unit(benchmark::kMillisecond);
BENCHMARK(exportTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
