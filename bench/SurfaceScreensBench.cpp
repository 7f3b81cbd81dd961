// Drawing all sixteen controller displays once, as the surface does every
// pass of its loop (every 33 ms while busy, 90 ms idle), for pages of every
// kind: the oscillator page (eight wave pictures), a filter page (response
// curves), the LFO page, the mod matrix, and the envelopes. The main display
// shows home with voices and meter, or a wrapped text overlay. The counters
// give the share of one core at 30 and at 11 passes a second.

#include "dsp/oscillators/WavetableBank.h"
#include "params/ParamIds.h"
#include "patches/Categories.h"
#include "surface/SurfaceScreens.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

namespace
{

class Sources : public pl::ScreenSources
{
public:
    Sources() : values(pl::defaultSnapshot()) {}
    float value(int param) const override { return values[param]; }
    int patchCount(int category) const override { return category == pl::kUserCategory ? 3 : 32; }
    juce::String patchName(int category, int index) const override
    {
        return "Patch " + juce::String(category) + "-" + juce::String(index);
    }
    const float* waveFrame(int table, int frame) const override { return bank.frame(table, 4, frame); }

    pl::Snapshot values;
    const pl::dsp::WavetableBank& bank = pl::dsp::WavetableBank::get();
};

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

void BM_SixteenDisplays(benchmark::State& state)
{
    const int page = (int)state.range(0);
    const bool overlay = state.range(1) != 0;
    Sources sources;
    sources.values[pl::pid::a_wmode] = 1;
    sources.values[pl::pid::a_warp] = 0.5f;
    sources.values[pl::pid::f1_reso] = 0.6f;
    for (int slot = 0; slot < 8; ++slot)
    {
        sources.values[pl::pid::m1_src + 4 * slot] = (float)(1 + slot);
        sources.values[pl::pid::m1_src + 4 * slot + 2] = (float)(20 + slot);
        sources.values[pl::pid::m1_src + 4 * slot + 3] = 0.1f * (float)slot - 0.3f;
    }
    pl::SurfaceView view;
    view.page = page;
    view.patch.name = "Glass Choir";
    view.patch.index = 3;
    view.takeover = pl::kTakeoverPickup;
    for (int pot = 0; pot < pl::kNumPots; ++pot)
        view.pots[(size_t)pot] = {true, 100, 0.2f};
    for (int k = 0; k < 32; k += 3)
        view.voiceLevels[(size_t)k] = 0.6f;
    view.peak = 0.4f;
    if (overlay)
        view.overlay = {true, "RANDOMIZE", "UNDO takes it back when you do not like what you hear", 0, -1};

    std::vector<pl::OledCanvas> canvases;
    for (int d = 0; d < pl::kNumDisplays; ++d)
        canvases.emplace_back(d == pl::kMainDisplay ? 64 : 32);

    // The thread's own CPU time: other work on the machine does not count.
    const double start = threadSeconds();
    for (auto _ : state)
    {
        for (int d = 0; d < pl::kNumDisplays; ++d)
            pl::screens::render(d, canvases[(size_t)d], view, sources);
        benchmark::DoNotOptimize(canvases[0].getBuffer());
        benchmark::ClobberMemory();
    }
    const double perPass = (threadSeconds() - start) / (double)std::max<std::int64_t>(state.iterations(), 1);
    state.counters["us_per_pass"] = perPass * 1e6;
    state.counters["pct_core_30fps"] = perPass * 30.0 * 100.0;
    state.counters["pct_core_11fps"] = perPass * 11.0 * 100.0;
}
// Pages: 0 OSC A, 7 FILTER 1, 9 MOD 1-8, 17 LFO 1, 20 ENVELOPES, 27 MASTER.
BENCHMARK(BM_SixteenDisplays)
    ->ArgNames({"page", "overlay"})
    ->Args({0, 0})
    ->Args({7, 0})
    ->Args({9, 0})
    ->Args({17, 0})
    ->Args({20, 0})
    ->Args({27, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
