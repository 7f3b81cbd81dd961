// The effects at 48 kHz, each alone and as the whole chain, and the engine
// while its chain sleeps. Real-time factor: seconds of audio per CPU second.

#include "dsp/effects/Effects.h"
#include "dsp/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace
{

// Times audio effects on 256-frame stereo blocks of repeatable noise. The single-effect benchmarks
// turn their argument into a parameter set and hand it to one shared runner, which prepares the
// effect, warms it up and times refill plus processing. The chain and the sleeping engine take a
// parameter snapshot instead, so they run their own loops in the same order: prepare, warm up,
// measure. Each benchmark ends by converting its iteration count into a real-time factor.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// A block of noise at a moderate level, fed afresh every iteration so that
// feedback effects stay busy.
struct Input
{
    // Processing overwrites left and right in place, so the noise is kept separately in the source
    // pair and copied back before each block.
    std::vector<float> sourceL, sourceR, left, right;
    Input() : sourceL(kBlock), sourceR(kBlock), left(kBlock), right(kBlock)
    {
        // The fixed seed gives every run the same noise, which keeps figures comparable.
        juce::Random random(1);
        for (int i = 0; i < kBlock; ++i)
        {
            // Maps a draw from 0 up to 1 onto -0.3 up to 0.3: 0.75 becomes 0.15. The channels take
            // alternate draws, so they differ.
            sourceL[(size_t)i] = 0.3f * (2.0f * random.nextFloat() - 1.0f);
            sourceR[(size_t)i] = 0.3f * (2.0f * random.nextFloat() - 1.0f);
        }
    }
    // Runs inside the timed loops, so two copies of 256 floats are part of each figure. Without it
    // an effect would be fed its own previous output.
    void refill()
    {
        std::copy(sourceL.begin(), sourceL.end(), left.begin());
        std::copy(sourceR.begin(), sourceR.end(), right.begin());
    }
};

void reportRate(benchmark::State& state)
{
    // The rate flag divides the audio seconds by the measured CPU time: 10,000 iterations make
    // 53.3 seconds of audio, and spending 0.5 CPU seconds on them gives about 107.
    state.counters["rtf"] =
        benchmark::Counter((double)state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

// The trailing arguments go to prepare unchanged, because Drive takes a rate and a block size
// while the other effects take the rate alone.
template <typename Effect, typename Params, typename... Args>
void runEffect(benchmark::State& state, const Params& params, Args... prepareArgs)
{
    // Decaying feedback can reach denormal values, which many CPUs handle far more slowly;
    // flushing them to zero keeps that out of the timing.
    const juce::ScopedNoDenormals noDenormals;
    auto effect = std::make_unique<Effect>();
    effect->prepare(prepareArgs...);
    Input in;
    // 200 blocks of 256 samples are about 1.07 seconds of audio.
    for (int i = 0; i < 200; ++i) // past the fade-in, lines filled
    {
        in.refill();
        effect->process(params, in.left.data(), in.right.data(), kBlock);
    }
    for (auto _ : state)
    {
        in.refill();
        effect->process(params, in.left.data(), in.right.data(), kBlock);
        benchmark::DoNotOptimize(in.left.data());
    }
    reportRate(state);
}

void drive(benchmark::State& state)
{
    runEffect<pl::dsp::Drive>(state, pl::dsp::Drive::Params{.on = true, .type = (int)state.range(0)}, kRate,
                              kBlock);
}

void chorus(benchmark::State& state)
{
    runEffect<pl::dsp::ChorusFx>(state, pl::dsp::ChorusFx::Params{.on = true, .type = (int)state.range(0)},
                                 kRate);
}

void delay(benchmark::State& state)
{
    runEffect<pl::dsp::DelayFx>(state, pl::dsp::DelayFx::Params{.on = true, .mode = (int)state.range(0)},
                                kRate);
}

void reverb(benchmark::State& state)
{
    // The argument is a switch, not an amount: 0 gives no shimmer, 1 gives 0.5.
    runEffect<pl::dsp::Caldera>(state, pl::dsp::Caldera::Params{.shimmer = state.range(0) ? 0.5f : 0.0f},
                                kRate);
}

void master(benchmark::State& state)
{
    // Argument 0 leaves both EQ gains and the glue at zero; argument 1 sets all three, so the two
    // runs show what they add.
    const bool busy = state.range(0) != 0;
    runEffect<pl::dsp::Master>(state,
                               pl::dsp::Master::Params{.eqLow = busy ? 3.0f : 0.0f,
                                                       .eqHigh = busy ? -2.0f : 0.0f,
                                                       .glue = busy ? 0.5f : 0.0f},
                               kRate);
}

// The whole chain with every effect on, or with the default patch's (reverb only).
void chain(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    auto s = pl::defaultSnapshot();
    if (state.range(0) != 0)
    {
        // Snapshot values are floats, so 1.0 stands for a switch that is on.
        for (int id : {pl::pid::dr_on, pl::pid::ch_on, pl::pid::dl_on, pl::pid::rv_on})
            s[id] = 1.0f;
        s[pl::pid::rv_shimmer] = 0.3f;
        s[pl::pid::mst_glue] = 0.4f;
        s[pl::pid::eq_low] = 2.0f;
    }
    auto effects = std::make_unique<pl::dsp::Effects>();
    effects->prepare(kRate, kBlock);
    const pl::dsp::Effects::Modulation none;
    Input in;
    for (int i = 0; i < 200; ++i)
    {
        in.refill();
        effects->process(s, none, 120.0, in.left.data(), in.right.data(), kBlock);
    }
    for (auto _ : state)
    {
        in.refill();
        effects->process(s, none, 120.0, in.left.data(), in.right.data(), kBlock);
        benchmark::DoNotOptimize(in.left.data());
    }
    reportRate(state);
}

// The engine with no voice after the silence that puts its chain to sleep:
// what an idle instance costs.
void sleeping(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    auto engine = std::make_unique<pl::dsp::Engine>();
    engine->prepare(kRate, kBlock, true);
    auto s = pl::defaultSnapshot();
    // All four effects are switched on so that the run covers the full chain falling asleep, not
    // only the default patch's reverb.
    for (int id : {pl::pid::dr_on, pl::pid::ch_on, pl::pid::dl_on, pl::pid::rv_on})
        s[id] = 1.0f;
    std::vector<float> left(kBlock), right(kBlock);
    const juce::MidiBuffer none;
    const pl::dsp::HostInfo host;
    // 2 x 48000 / 256 gives 375 blocks, two seconds of silence.
    for (int i = 0; i < (int)(2.0 * kRate / kBlock); ++i)
        engine->process(left.data(), right.data(), kBlock, none, s, host);
    // Has to come before the timed loop: after this call the loop body does not run, so an engine
    // that is still awake is reported as an error instead of as an idle cost.
    if (!engine->effectsAsleep()) state.SkipWithError("the chain did not fall asleep");
    for (auto _ : state)
    {
        engine->process(left.data(), right.data(), kBlock, none, s, host);
        benchmark::DoNotOptimize(left.data());
    }
    reportRate(state);
}

} // namespace

// DenseRange includes both ends, so 0 to 3 registers four runs, one per type.
BENCHMARK(drive)->Name("drive")->ArgName("type")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(chorus)->Name("chorus")->ArgName("type")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(delay)->Name("delay")->ArgName("mode")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(reverb)->Name("caldera")->ArgName("shimmer")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(master)->Name("master")->ArgName("eq-glue")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(chain)->Name("chain")->ArgName("all-on")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(sleeping)->Name("engine-asleep")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
