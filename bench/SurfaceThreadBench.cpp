// The controller surface's thread as it runs in the program: its share of a
// core while nothing happens and while the controller and the sound are busy
// (drawing all sixteen displays, publishing them, sending the changed rows to
// an in-process controller), and what the audio thread's block costs with the
// surface running beside it or stopped.
//
// The thread's time is read from the kernel's per-thread accounting
// (/proc/self/task/<tid>/schedstat, nanoseconds on a core) of the threads
// that appeared with the processor.

#include "device/ControllerDevice.h"
#include "device/DevicePorts.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kMeasureSeconds = 5.0;

// The threads of this process, by kernel id.
juce::StringArray taskIds()
{
    juce::StringArray ids;
    for (const auto& entry : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        ids.add(entry.getFileName());
    return ids;
}

// Nanoseconds on a core so far of the threads in `ids` that carry no name of
// their own. The surface's thread is one of them: its name is longer than
// the 15 characters the kernel keeps, so the kernel never takes it; threads
// the framework names (its timer thread) are left out.
std::int64_t unnamedThreadsNs(const juce::StringArray& ids)
{
    const auto processName = juce::File("/proc/self/comm").loadFileAsString().trim();
    std::int64_t sum = 0;
    for (const auto& id : ids)
    {
        const auto task = juce::File("/proc/self/task").getChildFile(id);
        if (task.getChildFile("comm").loadFileAsString().trim() != processName) continue;
        sum += task.getChildFile("schedstat")
                   .loadFileAsString()
                   .upToFirstOccurrenceOf(" ", false, false)
                   .getLargeIntValue();
    }
    return sum;
}

// A processor whose surface owns an in-process controller, thread running.
struct Rig
{
    Rig()
    {
        ports->plugIn();
        link = std::make_shared<pl::ControllerLink>(pl::ControllerLink::Environment{
            ports, [] { return (double)juce::Time::currentTimeMillis(); }, ownerFolder, false});
        processor = std::make_unique<pl::PumicelightProcessor>(pl::PatchLibrary::get(),
                                                               pl::SurfaceSetup{link, {}, true});
        processor->prepareToPlay(kRate, kBlock);
    }
    ~Rig()
    {
        processor.reset();
        link.reset();
        ownerFolder.deleteRecursively();
    }

    juce::File ownerFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getNonexistentChildFile("pl-surface-bench", "", false);
    std::shared_ptr<pl::DevicePorts> ports = std::make_shared<pl::DevicePorts>();
    std::shared_ptr<pl::ControllerLink> link;
    std::unique_ptr<pl::PumicelightProcessor> processor;
};

juce::MidiBuffer chord()
{
    juce::MidiBuffer midi;
    for (int n = 0; n < 8; ++n)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 5 * n, (juce::uint8)100), n);
    return midi;
}

// Runs for kMeasureSeconds of wall time; with `busy`, an audio thread plays
// a chord in real time, the controller sends a pot movement every 50 ms and
// an overlay shows every 500 ms. Reports the surface thread's share of one
// core in percent and the rows it sent per second.
void threadShare(benchmark::State& state, bool busy)
{
    juce::ScopedJuceInitialiser_GUI juce;
    pl::PatchLibrary::get();
    const auto before = taskIds();
    Rig rig;
    juce::StringArray surfaceThreads;
    for (const auto& id : taskIds())
        if (!before.contains(id)) surfaceThreads.add(id);
    auto& surface = rig.processor->getSurface();
    std::this_thread::sleep_for(std::chrono::seconds(1)); // first frames and the full send are done

    std::atomic<bool> stop{false};
    std::thread audio;
    if (busy)
        audio = std::thread(
            [&]
            {
                juce::AudioBuffer<float> buffer(2, kBlock);
                auto midi = chord();
                auto next = std::chrono::steady_clock::now();
                const auto period = std::chrono::microseconds((int)(kBlock * 1.0e6 / kRate));
                while (!stop)
                {
                    rig.processor->processBlock(buffer, midi);
                    midi.clear();
                    next += period;
                    std::this_thread::sleep_until(next);
                }
            });

    for (auto _ : state)
    {
        const auto rowsBefore = surface.getTransfer().rowsSent();
        const auto framesBefore = surface.getFrameCounter();
        const auto cpuBefore = unnamedThreadsNs(surfaceThreads);
        const auto start = std::chrono::steady_clock::now();
        int tick = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kMeasureSeconds))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!busy) continue;
            rig.ports->deliver(pl::ControllerDevice::pot(3, (tick * 7) % 128));
            if (++tick % 10 == 0) surface.showOverlay("MIXER", "", pl::kOverlayMixer, tick % 5);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = (double)(unnamedThreadsNs(surfaceThreads) - cpuBefore) * 1.0e-9;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["frames_per_s"] = (double)(surface.getFrameCounter() - framesBefore) / wall;
        state.counters["threads"] = surfaceThreads.size();
        state.counters["rows_per_s"] = (double)(surface.getTransfer().rowsSent() - rowsBefore) / wall;
    }
    stop = true;
    if (audio.joinable()) audio.join();
}

void surfaceIdle(benchmark::State& state)
{
    threadShare(state, false);
}

void surfaceActive(benchmark::State& state)
{
    threadShare(state, true);
}

// 8 held notes through processBlock as fast as it goes, the surface thread
// drawing beside it (busy: voices sound), or stopped.
void audioBlock(benchmark::State& state, bool surfaceRunning)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Rig rig;
    if (!surfaceRunning) rig.processor->getSurface().stopThread(2000);
    juce::AudioBuffer<float> buffer(2, kBlock);
    auto midi = chord();
    rig.processor->processBlock(buffer, midi);
    for (auto _ : state)
    {
        juce::MidiBuffer none;
        rig.processor->processBlock(buffer, none);
    }
    state.counters["surface_frames"] = (double)rig.processor->getSurface().getFrameCounter();
}

void audioWithSurface(benchmark::State& state)
{
    audioBlock(state, true);
}

void audioWithoutSurface(benchmark::State& state)
{
    audioBlock(state, false);
}

// One round of the loop without its wait, warm: the view, sixteen displays,
// publishing and a transfer pass with nothing changed.
void surfaceStep(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto ports = std::make_shared<pl::DevicePorts>();
    ports->plugIn();
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("pl-surface-bench", "", false);
    auto link = std::make_shared<pl::ControllerLink>(pl::ControllerLink::Environment{
        ports, [] { return (double)juce::Time::currentTimeMillis(); }, folder, false});
    double now = 1000.0;
    {
        pl::PumicelightProcessor processor(pl::PatchLibrary::get(),
                                           pl::SurfaceSetup{link, [&] { return now; }, false});
        auto& surface = processor.getSurface();
        for (int k = 0; k < 20; ++k)
            surface.step(now += 100.0); // everything sent once
        for (auto _ : state)
            surface.step(now += 33.0);
    }
    link.reset();
    folder.deleteRecursively();
}

} // namespace

BENCHMARK(surfaceStep)->Name("surface-step")->Unit(benchmark::kMicrosecond);
BENCHMARK(surfaceIdle)->Name("surface-thread-idle")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(surfaceActive)
    ->Name("surface-thread-active")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(audioWithoutSurface)
    ->Name("processor-8-notes-surface-stopped")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);
BENCHMARK(audioWithSurface)
    ->Name("processor-8-notes-surface-running")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

BENCHMARK_MAIN();
