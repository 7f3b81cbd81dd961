// One tick of the editor's controller replica: the refresh of all sixteen
// displays, thirty knobs, twenty-three buttons (the encoder has nothing to
// refresh), as the editor's timer runs it about 31 times a second. Measured
// with nothing changing (the common case: the surface publishes, the frames
// are the same), with every display's frame changing on every tick, and the
// painting those changes then cost: all sixteen displays painted once.
// The counter says what that would take of one core at 31 ticks a second.
//
// Runs on a display (bench/CMakeLists.txt starts a virtual one when there
// is none); it opens no window.

#include "editor/FixedReplicaControls.h"
#include "editor/Replica.h"
#include "editor/Widgets.h"

#include "params/ParamIds.h"
#include "params/Params.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace pl;

class BenchFrames : public ReplicaFrames
{
public:
    std::array<std::array<std::uint8_t, 1024>, 16> frames{};
    std::uint64_t counter = 1;
    std::uint64_t frameCounter() const noexcept override { return counter; }
    void copyFrame(int display, std::uint8_t* destination, std::size_t bytes) const override
    {
        std::memcpy(destination, frames[static_cast<size_t>(display)].data(), bytes);
    }
    // New contents on every display: a pattern that shifts by one column.
    void drawAll(int tick)
    {
        for (auto& frame : frames)
            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] = static_cast<std::uint8_t>(((i + static_cast<size_t>(tick)) % 7) * 37);
        ++counter;
    }
};

// The page selector, the browsers and the macros where the controller has
// them, a parameter on every other pot.
struct BenchControls : FixedReplicaControls
{
    BenchControls()
    {
        for (int pot = 0; pot < kNumPots; ++pot)
        {
            targets[(size_t)pot] = pot == 0    ? kPageSelectorTarget
                                   : pot == 13 ? kCategoryTarget
                                   : pot == 14 ? kPatchTarget
                                   : pot >= 20 ? pid::macro(pot - 20)
                                               : pid::f1_cutoff + pot;
            norms[(size_t)pot] = 0.03f * static_cast<float>(pot);
            positions[(size_t)pot] = pot * 4;
        }
        page = 3;
        category = 2;
        patch = "Pumice Drift";
        macros.fill("Bloom");
    }
};

struct Replica
{
    BenchFrames frames;
    BenchControls controls;
    std::vector<std::unique_ptr<OledView>> displays;
    std::vector<std::unique_ptr<KnobView>> knobs;
    std::vector<std::unique_ptr<PanelButton>> buttons;
    EncoderView encoder{controls};
    bool lit = false;

    Replica()
    {
        for (int d = 0; d < 16; ++d)
            displays.push_back(std::make_unique<OledView>(frames, d));
        for (int p = 0; p < 30; ++p)
            knobs.push_back(
                std::make_unique<KnobView>(controls, p, p < 9 || (p >= 13 && p <= 14) ? 56 : 40, true));
        for (int b = 2; b <= 24; ++b)
        {
            buttons.push_back(std::make_unique<PanelButton>(controls, b, "BUTTON"));
            buttons.back()->isLit = [this, b] { return lit && b == 11; };
        }
        tick();
        for (int i = 0; i < 40; ++i) // let the knobs' first glide settle
            tick();
    }

    void tick()
    {
        for (auto& d : displays)
            d->refresh();
        for (auto& k : knobs)
            k->refresh();
        for (auto& b : buttons)
            b->refresh();
    }
};

constexpr double kTicksPerSecond = 31.0;

void report(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perTick =
        elapsed.count() / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["us_per_tick"] = perTick * 1.0e6;
    state.counters["pct_core_31hz"] = perTick * kTicksPerSecond * 100.0;
}

void BM_ReplicaTickNothingChanged(benchmark::State& state)
{
    Replica replica;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        ++replica.frames.counter; // published again, the same frames
        replica.tick();
        benchmark::ClobberMemory();
    }
    report(state, start);
}
BENCHMARK(BM_ReplicaTickNothingChanged);

void BM_ReplicaTickEveryDisplayChanged(benchmark::State& state)
{
    Replica replica;
    int tick = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        replica.frames.drawAll(++tick);
        replica.tick();
        benchmark::ClobberMemory();
    }
    report(state, start);
}
BENCHMARK(BM_ReplicaTickEveryDisplayChanged);

// What the repaints after such a tick cost: the sixteen displays painted at
// their natural size into one image, as the editor's window would.
void BM_PaintSixteenDisplays(benchmark::State& state)
{
    Replica replica;
    replica.frames.drawAll(1);
    replica.tick();
    juce::Image canvas(juce::Image::ARGB, 400, 300, true);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        juce::Graphics g(canvas);
        for (auto& d : replica.displays)
            d->paintEntireComponent(g, false);
        benchmark::ClobberMemory();
    }
    report(state, start);
}
BENCHMARK(BM_PaintSixteenDisplays);

// And the thirty knobs with their texts, after a change of page.
void BM_PaintThirtyKnobs(benchmark::State& state)
{
    Replica replica;
    juce::Image canvas(juce::Image::ARGB, 120, 120, true);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        juce::Graphics g(canvas);
        for (auto& k : replica.knobs)
            k->paintEntireComponent(g, false);
        benchmark::ClobberMemory();
    }
    report(state, start);
}
BENCHMARK(BM_PaintThirtyKnobs);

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
