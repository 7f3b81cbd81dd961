// One voice at 96 kHz, rendered in control steps of 32 samples as the engine
// does. "realtime" is seconds of audio per CPU second: a voice at 400× real
// time costs a tenth of a core across 40 voices.

#include "dsp/oscillators/WavetableBank.h"
#include "support/VoiceRig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <array>

namespace
{

constexpr float kRate = 96000.0f;
constexpr int kStep = pl::test::VoiceRig::kStep;
constexpr int kStepsPerIteration = 64;

void voice(benchmark::State& state, bool heavy)
{
    juce::ScopedNoDenormals noDenormals;
    pl::dsp::WavetableBank::get();
    pl::test::VoiceRig rig(kRate);
    if (heavy)
    {
        pl::test::loadHeavyPatch(rig.params);
        rig.context.modWheel = 0.5f;
    }
    rig.start(48, 0.8f);
    rig.refreshContext();
    std::array<float, kStep> left{}, right{};
    for (auto _ : state)
    {
        for (int s = 0; s < kStepsPerIteration; ++s)
            rig.voice.render(rig.context, kStep, left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    if (!rig.voice.isActive()) state.SkipWithError("the voice fell silent");
    const double seconds = (double)state.iterations() * kStepsPerIteration * kStep / kRate;
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(voice, init, false);
BENCHMARK_CAPTURE(voice, heavy, true);

BENCHMARK_MAIN();
