// The factory bank is built when the library is first touched, which may be
// while the first instance opens; keep that quick.

#include "patches/FactoryPatches.h"

#include <benchmark/benchmark.h>

static void buildFactoryBank(benchmark::State& state)
{
    std::vector<pl::Patch> bank;
    for (auto _ : state)
    {
        pl::buildFactoryPatches(bank);
        benchmark::DoNotOptimize(bank.data());
    }
    state.counters["patches/s"] =
        benchmark::Counter((double)state.iterations() * (double)bank.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(buildFactoryBank)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
