// The processor's own costs: building an instance, and what processBlock adds
// on top of the engine it drives (snapshot, MIDI filtering and chunking).

#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void construction(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    pl::PumicelightProcessor warmUp; // the wavetables and the parameter table are built once per process
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_unique<pl::PumicelightProcessor>());
}

juce::MidiBuffer chord()
{
    juce::MidiBuffer midi;
    for (int n = 0; n < 16; ++n)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * n, (juce::uint8)100), n);
    return midi;
}

// 16 held notes in high quality, through the processor.
void processBlock16(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    pl::PumicelightProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(2, kBlock);
    auto midi = chord();
    processor.processBlock(buffer, midi);
    for (auto _ : state)
    {
        juce::MidiBuffer none;
        processor.processBlock(buffer, none);
    }
    state.counters["rtf"] =
        benchmark::Counter((double)state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

// The same notes through the engine alone.
void engineBlock16(benchmark::State& state)
{
    auto engine = std::make_unique<pl::dsp::Engine>();
    engine->prepare(kRate, kBlock, true);
    const auto snapshot = pl::defaultSnapshot();
    std::vector<float> left(kBlock), right(kBlock);
    engine->process(left.data(), right.data(), kBlock, chord(), snapshot, {});
    const juce::MidiBuffer none;
    for (auto _ : state)
        engine->process(left.data(), right.data(), kBlock, none, snapshot, {});
    state.counters["rtf"] =
        benchmark::Counter((double)state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(construction)->Name("processor-construction")->Unit(benchmark::kMillisecond);
BENCHMARK(processBlock16)->Name("processor-16-notes")->Unit(benchmark::kMillisecond);
BENCHMARK(engineBlock16)->Name("engine-16-notes")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
