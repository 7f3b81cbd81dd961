// Value-to-text runs for every visible parameter many times a second on the
// controller and in the editor; keep an eye on its cost.

#include "params/Params.h"
#include "params/ValueFormat.h"

#include <benchmark/benchmark.h>

static void formatEveryParameter(benchmark::State& state)
{
    const auto& table = pl::params();
    for (auto _ : state)
        for (const auto& p : table)
            benchmark::DoNotOptimize(pl::formatValue(p, p.defaultValue, false));
    state.counters["texts/s"] =
        benchmark::Counter((double)state.iterations() * (double)table.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(formatEveryParameter);

static void fillSnapshot(benchmark::State& state)
{
    const auto& table = pl::params();
    pl::Snapshot snap;
    for (auto _ : state)
    {
        for (size_t i = 0; i < table.size(); ++i)
            snap.values[i] = table[i].defaultValue;
        benchmark::DoNotOptimize(snap);
    }
}
BENCHMARK(fillSnapshot);

BENCHMARK_MAIN();
