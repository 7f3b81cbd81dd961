// Opening the editor as a host does: the processor's createEditor, the
// editor put in a window of its own on the display and shown, and the
// message loop run until the window's first frame is painted (the frame is
// painted and sent to the display in one go, within the dispatch that
// starts it). Measured from just before createEditor to the end of that
// dispatch, at scale 1 (a scratch home whose settings say "editorScale" 1,
// so the display's size does not choose it), on one processor, opened and
// closed again and again.
//
// Counters: first_open_ms, the first opening in the process (fonts, the
// look and feel's caches and the faceplate made for the first time: what a
// user meets when opening the window after loading the plug-in);
// editor_paint_start_ms, the editor's own record of when its first paint
// began (getFirstPaintDelayMs, median); the time of each opening is the
// benchmark's manual time (median over the repetitions).
//
// Runs on a display (bench/CMakeLists.txt starts a virtual one when there
// is none). Links tests/editor/DesktopAtoms.cpp, which makes the atoms a
// window manager would, so the windows also open on a bare virtual display.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "surface/OfflineLink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

using namespace pl;
using Clock = std::chrono::steady_clock;

constexpr auto kPaintTimeout = std::chrono::seconds(5);
constexpr int kOpenings = 15;

// Runs the message loop until `done` or the timeout; false on the timeout.
template <typename Done> bool runMessagesUntil(Done done, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!done())
    {
        if (Clock::now() > deadline) return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void settle(std::chrono::milliseconds time)
{
    const auto end = Clock::now() + time;
    runMessagesUntil([end] { return Clock::now() >= end; }, time + std::chrono::seconds(1));
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_CreateEditorToFirstFrame(benchmark::State& state)
{
    PumicelightProcessor processor(PatchLibrary::get(), {makeOfflineLink(), nullptr, true});
    std::vector<double> openings, paintStarts;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        auto* ours = dynamic_cast<PumicelightEditor*>(editor.get());
        if (ours == nullptr)
        {
            state.SkipWithError("createEditor made no PumicelightEditor");
            break;
        }
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        const bool painted =
            runMessagesUntil([ours] { return ours->getFirstPaintDelayMs() >= 0.0; }, kPaintTimeout);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        if (!painted)
        {
            state.SkipWithError("the editor's window was not painted within 5 s");
            break;
        }
        state.SetIterationTime(elapsed.count());
        openings.push_back(elapsed.count() * 1000.0);
        paintStarts.push_back(ours->getFirstPaintDelayMs());
        if (ours->getWidth() != 1440) state.SkipWithError("the editor did not open at scale 1");

        editor.reset();
        settle(std::chrono::milliseconds(100)); // the window goes, the next opening starts clean
    }
    if (!openings.empty())
    {
        state.counters["first_open_ms"] = openings.front();
        state.counters["median_open_ms"] = median(openings);
        state.counters["editor_paint_start_ms"] = median(paintStarts);
    }
}
BENCHMARK(BM_CreateEditorToFirstFrame)->UseManualTime()->Iterations(kOpenings)->Unit(benchmark::kMillisecond);

// A scratch home, so that the settings file (and with it the scale) is the
// benchmark's own and the user's is never written.
juce::File makeScratchHome()
{
    auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getNonexistentChildFile("pumicelight-bench-home", "", false);
    const auto settings =
        home.getChildFile(".config/Application Support/Quillmere Studio/Pumicelight/settings.xml");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText("<PumicelightSettings editorScale=\"1.000\" keysVisible=\"0\"/>\n");
    return home;
}

} // namespace

int main(int argc, char** argv)
{
    const auto home = makeScratchHome();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv("XDG_CONFIG_HOME");
    int status = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceLifetime;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return status;
}
