// Whole-engine scenarios with stable names, so figures compare across commits.
// Real-time factor: seconds of audio rendered per second of CPU.

#include "dsp/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// Measures a complete engine while it holds a number of notes. One routine serves every scenario:
// it prepares an engine, starts the notes, renders past their attacks and then times identical
// blocks without MIDI. Scenarios differ only in snapshot, note count and quality flag, so a pair
// such as init-16 and init-16-normal-quality shows the effect of that flag alone.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

pl::Snapshot heavyVoice()
{
    auto s = pl::defaultSnapshot();
    for (int osc : {pl::pid::a_on, pl::pid::b_on})
    {
        s[osc] = 1.0f;
        // Reuses the distance between A's switch and A's voice count for B, so both oscillators
        // must keep their parameters in the same order.
        s[osc + (pl::pid::a_voices - pl::pid::a_on)] = 8.0f;
    }
    s[pl::pid::st_on] = 1.0f;
    s[pl::pid::st_crackle] = 0.4f;
    s[pl::pid::st_bubbles] = 0.4f;
    s[pl::pid::sp_on] = 1.0f;
    s[pl::pid::sp_model] = 2.0f; // BELL
    s[pl::pid::f2_on] = 1.0f;
    s[pl::pid::sub_level] = 0.5f;
    s[pl::pid::ring_level] = 0.3f;
    // Matches the 32 notes of the heavy scenarios and the engine limit set in renderHeldNotes;
    // change them together.
    s[pl::pid::v_poly] = 32.0f;
    return s;
}

// The expensive end of what a musician builds: heavyVoice with both
// oscillators warped, the filters side by side and every matrix slot in use,
// most of them moved by a source that moves.
pl::Snapshot heavyMatrixVoice()
{
    namespace mod = pl::choice::mod;
    auto s = heavyVoice();
    s[pl::pid::a_warp] = 0.35f;
    s[pl::pid::a_wmode] = (float)pl::choice::warp::kBend;
    s[pl::pid::b_warp] = 0.25f;
    s[pl::pid::b_wmode] = (float)pl::choice::warp::kFm;
    s[pl::pid::f2_route] = (float)pl::choice::routing::kParallel;
    s[pl::pid::f2_type] = (float)pl::choice::filter2::kBp12;
    s[pl::pid::f2_cutoff] = 900.0f;
    struct Route
    {
        int source, via, destination;
        float amount;
    };
    const Route routes[pl::kNumModSlots] = {
        {mod::kLfo1, mod::kNone, mod::kAMorph, 0.3f},       {mod::kLfo2, mod::kNone, mod::kBMorph, 0.3f},
        {mod::kModEnv, mod::kNone, mod::kCutoff1, 0.4f},    {mod::kLfo1, mod::kNone, mod::kCutoff2, 0.2f},
        {mod::kAmpEnv, mod::kNone, mod::kAWarp, 0.2f},      {mod::kFilterEnv, mod::kNone, mod::kBWarp, 0.2f},
        {mod::kLfo2, mod::kNone, mod::kPan, 0.2f},          {mod::kVelocity, mod::kNone, mod::kALevel, 0.1f},
        {mod::kLfo1, mod::kLfo2, mod::kSteamTone, 0.3f},    {mod::kLfo2, mod::kNone, mod::kSpringMix, 0.2f},
        {mod::kRandom, mod::kNone, mod::kADetune, 0.2f},    {mod::kNote, mod::kNone, mod::kBDetune, 0.2f},
        {mod::kLfo1, mod::kNone, mod::kReso1, 0.1f},        {mod::kModEnv, mod::kNone, mod::kSubLevel, 0.1f},
        {mod::kLfo2, mod::kAmpEnv, mod::kSteamLevel, 0.1f}, {mod::kLfo1, mod::kModWheel, mod::kPitch, 0.04f},
    };
    for (int slot = 0; slot < pl::kNumModSlots; ++slot)
    {
        s[pl::pid::modSlotSource(slot)] = (float)routes[slot].source;
        s[pl::pid::modSlotVia(slot)] = (float)routes[slot].via;
        s[pl::pid::modSlotDest(slot)] = (float)routes[slot].destination;
        s[pl::pid::modSlotAmount(slot)] = routes[slot].amount;
    }
    return s;
}

// Engines holding their notes past the attacks, as a host's instances do.
struct HeldEngines
{
    HeldEngines(const pl::Snapshot& snapshot, int instances, int notes, bool highQuality) : snapshot(snapshot)
    {
        for (int e = 0; e < instances; ++e)
        {
            auto& engine = *engines.emplace_back(std::make_unique<pl::dsp::Engine>());
            engine.prepare(kRate, kBlock, highQuality);
            engine.setMaxVoices(32);
            for (int n = 0; n < notes; ++n)
                engine.noteOn(36 + (n * 7) % 60, 0.8f, snapshot);
        }
        for (int i = 0; i < 40; ++i) // past the attacks
            render();
    }

    // One block of every instance in turn, into buffers of its own.
    void render()
    {
        for (size_t e = 0; e < engines.size(); ++e)
        {
            engines[e]->process(left[e % 2].data(), right[e % 2].data(), kBlock, none, snapshot, host);
            benchmark::DoNotOptimize(left[e % 2].data());
        }
    }

    int activeVoices() const
    {
        int voices = 0;
        for (const auto& engine : engines)
            voices += engine->activeVoiceCount();
        return voices;
    }

    const pl::Snapshot& snapshot;
    std::vector<std::unique_ptr<pl::dsp::Engine>> engines;
    std::vector<float> left[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> right[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    const juce::MidiBuffer none;
    const pl::dsp::HostInfo host;
};

void renderHeldNotes(benchmark::State& state, const pl::Snapshot& snapshot, int notes, bool highQuality,
                     int instances = 1)
{
    HeldEngines held(snapshot, instances, notes, highQuality);
    for (auto _ : state)
        held.render();
    state.counters["rtf"] =
        benchmark::Counter((double)state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = held.activeVoices();
}

void init16(benchmark::State& state)
{
    renderHeldNotes(state, pl::defaultSnapshot(), 16, true);
}
void init16Normal(benchmark::State& state)
{
    renderHeldNotes(state, pl::defaultSnapshot(), 16, false);
}
void heavy32(benchmark::State& state)
{
    renderHeldNotes(state, heavyVoice(), 32, true);
}
void heavy32Normal(benchmark::State& state)
{
    renderHeldNotes(state, heavyVoice(), 32, false);
}
void heavyMatrix16(benchmark::State& state)
{
    renderHeldNotes(state, heavyMatrixVoice(), 16, true);
}
void heavyMatrix16Normal(benchmark::State& state)
{
    renderHeldNotes(state, heavyMatrixVoice(), 16, false);
}
// A session's instances of the heavy pad, 8 notes each, rendered one after
// the other as a host does: the cost should grow with the count alone.
void heavyMatrixInstances(benchmark::State& state)
{
    renderHeldNotes(state, heavyMatrixVoice(), 8, false, (int)state.range(0));
}
// The init sound through filter 1's LP 12, the state-variable types' stand-in.
void lp12x16(benchmark::State& state)
{
    auto s = pl::defaultSnapshot();
    s[pl::pid::f1_type] = (float)pl::dsp::Filter1::kLp12;
    renderHeldNotes(state, s, 16, false);
}
// One note: what a voice costs besides the effects' share.
void init1(benchmark::State& state)
{
    renderHeldNotes(state, pl::defaultSnapshot(), 1, true);
}

} // namespace

BENCHMARK(init16)->Name("init-16")->Unit(benchmark::kMillisecond);
BENCHMARK(init16Normal)->Name("init-16-normal-quality")->Unit(benchmark::kMillisecond);
BENCHMARK(heavy32)->Name("heavy-32")->Unit(benchmark::kMillisecond);
BENCHMARK(heavy32Normal)->Name("heavy-32-normal-quality")->Unit(benchmark::kMillisecond);
BENCHMARK(heavyMatrix16)->Name("heavy-matrix-16")->Unit(benchmark::kMillisecond);
BENCHMARK(heavyMatrix16Normal)->Name("heavy-matrix-16-normal-quality")->Unit(benchmark::kMillisecond);
BENCHMARK(heavyMatrixInstances)
    ->Name("heavy-matrix-8-normal-quality-instances")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(lp12x16)->Name("lp12-16-normal-quality")->Unit(benchmark::kMillisecond);
BENCHMARK(init1)->Name("init-1")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
