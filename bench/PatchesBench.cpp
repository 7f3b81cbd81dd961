// The factory bank is built when the library is first touched, which may be
// while the first instance opens, and the user folder is rescanned whenever
// the patch browser opens or a patch is saved: both must stay quick.

#include "patches/FactoryPatches.h"
#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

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

// A user folder of `state.range(0)` patch files, read afresh each time.
static void rescanUserFolder(benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("pl-bench-rescan-" + juce::Uuid().toString());
    folder.createDirectory();
    const int files = (int)state.range(0);
    for (int i = 0; i < files; ++i)
    {
        auto patch = pl::Patch::init();
        patch.name = "Patch " + juce::String(i);
        patch.category = pl::kUserCategory;
        if (!pl::writePatchFile(patch, folder.getChildFile(juce::String(i) + ".plpatch")))
        {
            state.SkipWithError("cannot write the user folder");
            folder.deleteRecursively();
            return;
        }
    }

    pl::PatchLibrary library(folder, [](std::vector<pl::Patch>& out) { out.clear(); });
    for (auto _ : state)
        library.rescanUser();
    if (library.count(pl::kUserCategory) != files) state.SkipWithError("the rescan lost patches");
    state.counters["files/s"] =
        benchmark::Counter((double)state.iterations() * (double)files, benchmark::Counter::kIsRate);
    folder.deleteRecursively();
}
BENCHMARK(rescanUserFolder)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
