// One frame of the two animated views at the top of the editor, as its 16 ms
// timer runs them: SpringView::tick (the spectrum's FFT, the particles, the
// half-size overlay) and one paint each of SpringView and ContextView at the
// editor's scale 1.0 (their own size, 940 x 216 and 500 x 216). A real
// processor plays a held chord between frames, untimed, so the spectrum
// always has fresh sound to show. The erupting case keeps the geyser
// erupting, so that the droplet list stays full at its bound.
//
// Arguments: erupting (0 or 1) and the section the context panel shows
// (0 OSC A: the wavetable stack; 6 MOTION: the LFO rows and the geyser).
// Counters: the frame's parts in milliseconds, the share of one core at 60
// frames a second, and the particles in the air on average.
//
// Runs on a display (bench/CMakeLists.txt starts a virtual one when there
// is none); it opens no window.

#include "editor/ContextView.h"
#include "editor/PluginEditor.h"
#include "editor/SpringView.h"
#include "params/Pages.h"
#include "params/ParamIds.h"
#include "processor/PluginProcessor.h"
#include "surface/OfflineLink.h"
#include "surface/Surface.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using namespace pl;
using Clock = std::chrono::steady_clock;

constexpr double kSampleRate = 48000.0;
constexpr int kFrameSamples = 800; // one 60 Hz frame of audio
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kWarmFrames = 300; // five seconds: the particle lists reach their steady size
constexpr int kChord[] = {48, 55, 60, 64, 67};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct HeroRig
{
    PumicelightProcessor processor{PatchLibrary::get(), {makeOfflineLink(), [] { return 1000.0; }, false}};
    SpringView spring{processor};
    ContextView context{processor};
    juce::Image springImage, contextImage;
    juce::AudioBuffer<float> buffer{2, kFrameSamples};
    bool erupting;
    int framesSinceStrike = 0;

    HeroRig(bool eruptingGeyser, int section) : erupting(eruptingGeyser)
    {
        processor.prepareToPlay(kSampleRate, kFrameSamples);
        processor.setValue(pid::gy_on, erupting ? 1.0f : 0.0f);
        // An eruption at every note start, each as long as the geyser allows.
        processor.setValue(pid::gy_trig, 2.0f);
        processor.setValue(pid::gy_burst, 10.0f);
        processor.getSurface().selectPage(firstPageOfSection(section));
        spring.setBounds(PumicelightEditor::kSpringBounds.withZeroOrigin());
        context.setBounds(PumicelightEditor::kContextBounds.withZeroOrigin());
        springImage = juce::Image(juce::Image::ARGB, spring.getWidth(), spring.getHeight(), true);
        contextImage = juce::Image(juce::Image::ARGB, context.getWidth(), context.getHeight(), true);
        for (const int note : kChord)
            processor.keyboardState.noteOn(1, note, 0.8f);
        for (int i = 0; i < kWarmFrames; ++i)
        {
            audio();
            spring.tick(kFrameSeconds);
            paint();
        }
    }

    void audio()
    {
        // The chord struck again once its eruption has died down; never
        // sooner than a second after the last strike, since every strike
        // starts the eruption from the beginning.
        ++framesSinceStrike;
        if (erupting && framesSinceStrike > 60 && processor.engine.display.geyserOutput.load() < 0.05f)
        {
            framesSinceStrike = 0;
            for (const int note : kChord)
            {
                processor.keyboardState.noteOff(1, note, 0.0f);
                processor.keyboardState.noteOn(1, note, 0.8f);
            }
        }
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }

    void paint()
    {
        {
            juce::Graphics g(springImage);
            spring.paintEntireComponent(g, false);
        }
        juce::Graphics g(contextImage);
        context.paintEntireComponent(g, false);
    }
};

void BM_HeroViewsFrame(benchmark::State& state)
{
    HeroRig rig(state.range(0) != 0, (int)state.range(1));
    double tick = 0.0, paintSpring = 0.0, paintContext = 0.0, particles = 0.0, droplets = 0.0;
    for (auto _ : state)
    {
        rig.audio();
        const auto t0 = Clock::now();
        rig.spring.tick(kFrameSeconds);
        rig.context.advance(kFrameSeconds);
        const auto t1 = Clock::now();
        {
            juce::Graphics g(rig.springImage);
            rig.spring.paintEntireComponent(g, false);
        }
        const auto t2 = Clock::now();
        {
            juce::Graphics g(rig.contextImage);
            rig.context.paintEntireComponent(g, false);
        }
        const auto t3 = Clock::now();
        state.SetIterationTime(seconds(t3 - t0));
        tick += seconds(t1 - t0);
        paintSpring += seconds(t2 - t1);
        paintContext += seconds(t3 - t2);
        const auto& motion = rig.spring.getMotion();
        droplets += (double)motion.getDroplets().size();
        particles += (double)(motion.getSteam().size() + motion.getDroplets().size());
    }
    const double n = (double)std::max<std::int64_t>(state.iterations(), 1);
    state.counters["tick_ms"] = 1000.0 * tick / n;
    state.counters["paint_spring_ms"] = 1000.0 * paintSpring / n;
    state.counters["paint_context_ms"] = 1000.0 * paintContext / n;
    state.counters["frame_ms"] = 1000.0 * (tick + paintSpring + paintContext) / n;
    state.counters["pct_core_60hz"] = 100.0 * 60.0 * (tick + paintSpring + paintContext) / n;
    state.counters["particles"] = particles / n;
    state.counters["droplets"] = droplets / n;
}
BENCHMARK(BM_HeroViewsFrame)
    ->ArgNames({"erupting", "section"})
    ->ArgsProduct({{0, 1}, {0, 6}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
