// The chain as the engine runs it: the matrix's effect destinations, fading
// out and clearing switched-off effects, a fresh start after reset, hostile
// parameter changes, allocation, and sleeping and waking inside the engine.

#include "dsp/effects/Effects.h"
#include "dsp/modulators/Lfo.h"
#include "params/Choices.h"

#include "dsp/effects/EffectRun.h"
#include "support/AllocationCounter.h"
#include "support/EnginePlayer.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace
{

using pl::dsp::Effects;
using pl::dsp::StepContext;
using pl::test::Stereo;
namespace pid = pl::pid;
namespace mod = pl::dsp::mod;

constexpr double kRate = 48000.0;
// The chain is prepared for this size, and the loops below never pass it a longer block.
constexpr int kBlock = pl::test::kEffectBlock;

// Every effect off: what is left is the master stage.
pl::Snapshot allOff()
{
    auto s = pl::defaultSnapshot();
    for (int id : {pid::dr_on, pid::ch_on, pid::dl_on, pid::rv_on})
        s[id] = 0.0f;
    return s;
}

// The chain as a block processor for the harness.
struct Chain
{
    Effects effects;
    const pl::Snapshot* snapshot = nullptr;
    // Starts empty, and run() passes it on with each block. A test that wants modulation writes to
    // it between blocks.
    Effects::Modulation modulation{};

    Chain() { effects.prepare(kRate, kBlock); }
    void process(const pl::Snapshot& s, float* left, float* right, int n)
    {
        effects.process(s, modulation, 120.0, left, right, n);
    }
};

// Asks snapshotAt once per block, with the index of the block's first sample, so settings can
// change only at multiples of kBlock. The signal is overwritten and never copied, which lets the
// allocation test use this directly.
template <typename SnapshotAt> void runInPlace(Chain& chain, Stereo& signal, SnapshotAt&& snapshotAt)
{
    for (int start = 0; start < signal.size(); start += kBlock)
    {
        const int n = std::min(kBlock, signal.size() - start);
        chain.process(snapshotAt(start), signal.left.data() + start, signal.right.data() + start, n);
    }
}

Stereo run(Chain& chain, Stereo signal, const std::function<const pl::Snapshot&(int)>& snapshotAt)
{
    runInPlace(chain, signal, snapshotAt);
    return signal;
}

Stereo run(Chain& chain, Stereo signal, const pl::Snapshot& s)
{
    // The explicit return type matters: without it the lambda would return a copy, and the
    // reference that std::function hands on would refer to a temporary already destroyed.
    return run(chain, std::move(signal), [&](int) -> const pl::Snapshot& { return s; });
}

Stereo noise(int n, float amplitude, unsigned seed)
{
    // The right channel takes the next seed, so the two channels differ and a mix-up between them
    // can show.
    return {pl::test::whiteNoise(n, amplitude, seed), pl::test::whiteNoise(n, amplitude, seed + 1)};
}

// --- The matrix --------------------------------------------------------------

StepContext contextWith(const pl::Snapshot& s)
{
    // The context keeps a pointer to `s`, so the snapshot must outlive it; don't pass a temporary
    // and keep the result. The slots are loaded here too, so tests fill them in before the call.
    StepContext ctx;
    ctx.snapshot = &s;
    ctx.loadSlots(s);
    ctx.modWheel = 0.7f;
    ctx.aftertouch = 0.4f;
    ctx.pitchBend = -0.5f;
    ctx.globalLfo1 = 0.3f;
    ctx.globalLfo2 = -0.6f;
    ctx.geyserOutput = 0.8f;
    ctx.geyserPressure = 0.25f;
    // Macros rise in steps of 0.05: the first is 0.05, the second 0.1 and the tenth 0.5. The
    // expected values in the tests below rely on this.
    for (int k = 0; k < pl::kNumMacros; ++k)
        ctx.macros[(size_t)k] = 0.05f * (float)(k + 1);
    return ctx;
}

// A source, whether both LFOs run in global mode, and the value the effects should then see.
struct SourceCase
{
    int source;
    bool lfosGlobal;
    float expected; // with contextWith()'s values
};

class FxSources : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P(FxSources, OnlyEngineWideSourcesReachTheEffects)
{
    const auto c = GetParam();
    auto s = pl::defaultSnapshot();
    const float mode = c.lfosGlobal ? (float)pl::dsp::Lfo::kGlobal : (float)pl::dsp::Lfo::kNote;
    s[pid::l1_mode] = s[pid::l2_mode] = mode;
    const auto ctx = contextWith(s);
    EXPECT_FLOAT_EQ(Effects::globalSource(c.source, ctx), c.expected);
}

// The effects are shared by all voices, so sources that belong to one voice, such as envelopes,
// velocity and note, must give 0. The LFOs appear twice because their mode decides: LFO 1 gives
// its 0.3 when global and 0 when it runs per note.
INSTANTIATE_TEST_SUITE_P(
    Effects, FxSources,
    ::testing::Values(SourceCase{mod::kNone, true, 0.0f}, SourceCase{mod::kLfo1, true, 0.3f},
                      SourceCase{mod::kLfo1, false, 0.0f}, SourceCase{mod::kLfo2, true, -0.6f},
                      SourceCase{mod::kLfo2, false, 0.0f}, SourceCase{mod::kFilterEnv, true, 0.0f},
                      SourceCase{mod::kAmpEnv, true, 0.0f}, SourceCase{mod::kModEnv, true, 0.0f},
                      SourceCase{mod::kGeyser, true, 0.8f}, SourceCase{mod::kPressure, true, 0.25f},
                      SourceCase{mod::kVelocity, true, 0.0f}, SourceCase{mod::kNote, true, 0.0f},
                      SourceCase{mod::kModWheel, true, 0.7f}, SourceCase{mod::kAftertouch, true, 0.4f},
                      SourceCase{mod::kPitchBend, true, -0.5f}, SourceCase{mod::kRandom, true, 0.0f},
                      SourceCase{mod::kMacro1, true, 0.05f}, SourceCase{mod::kMacro1 + 9, true, 0.5f}),
    [](const auto& info)
    {
        // Spaces are removed because GoogleTest doesn't allow them in test names.
        std::string name = pl::choice::kModSources[(size_t)info.param.source];
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name + (info.param.lfosGlobal ? "" : "NotGlobal");
    });

class FxDestinations : public ::testing::TestWithParam<int>
{
};

// Aims four slots at one effect destination and one at a voice destination, then reads back every
// effect destination, so an amount that spills over to a neighbour is caught as well as a wrong
// sum.
TEST_P(FxDestinations, SlotsSumOnTheirDestinationOnly)
{
    const int destination = GetParam();
    auto s = pl::defaultSnapshot();
    auto slot = [&](int k, int source, int via, float amount)
    {
        s[pid::modSlotSource(k)] = (float)source;
        s[pid::modSlotVia(k)] = (float)via;
        s[pid::modSlotDest(k)] = (float)destination;
        s[pid::modSlotAmount(k)] = amount;
    };
    slot(0, mod::kModWheel, mod::kNone, 0.5f);        // 0.7 × 0.5
    slot(1, mod::kMacro1 + 1, mod::kPressure, -1.0f); // 0.1 × 0.25 × −1
    slot(2, mod::kVelocity, mod::kNone, 1.0f);        // a voice source: nothing
    // The via multiplies the slot's source, so one that reads as 0 silences the slot even though
    // the wheel itself stands at 0.7.
    slot(3, mod::kModWheel, mod::kAmpEnv, 1.0f);      // a voice via: nothing
    // A voice destination is not the effects' business.
    s[pid::modSlotSource(4)] = (float)mod::kModWheel;
    s[pid::modSlotDest(4)] = (float)mod::kCutoff1;
    s[pid::modSlotAmount(4)] = 1.0f;

    const auto m = Effects::modulation(contextWith(s));
    // The first two slots add up to 0.35 − 0.025 = 0.325 on the chosen destination, and the others
    // must stay at 0.
    for (int d = mod::kFxDrive; d < mod::kNumDestinations; ++d)
        EXPECT_NEAR(m[d], d == destination ? 0.7f * 0.5f - 0.1f * 0.25f : 0.0f, 1e-6f)
            << pl::choice::kModDestinations[(size_t)d];
}

INSTANTIATE_TEST_SUITE_P(Effects, FxDestinations,
                         ::testing::Range((int)mod::kFxDrive, (int)mod::kNumDestinations),
                         [](const auto& info)
                         {
                             std::string name = pl::choice::kModDestinations[(size_t)info.param];
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST(Effects, ModulatedSettingsStayWithinZeroToOne)
{
    auto s = pl::defaultSnapshot();
    s[pid::dr_amount] = 0.7f;
    s[pid::ch_mix] = 0.2f;
    s[pid::dl_mix] = 0.9f;
    s[pid::dl_fb] = 0.1f;
    s[pid::rv_mix] = 0.5f;
    s[pid::rv_shimmer] = 0.6f;
    // A push of 0.8 either way takes most settings past a limit: drive at 0.7 would reach 1.5 and
    // is held at 1. Delay feedback going up (0.1 to 0.9) and delay mix going down (0.9 to 0.1)
    // stay inside, which shows that the sum is added and not merely clamped.
    Effects::Modulation up, down;
    up.sum.fill(0.8f);
    down.sum.fill(-0.8f);
    EXPECT_FLOAT_EQ(Effects::driveParams(s, up).amount, 1.0f);
    EXPECT_FLOAT_EQ(Effects::chorusParams(s, up).mix, 1.0f);
    EXPECT_FLOAT_EQ(Effects::delayParams(s, up, 120.0).mix, 1.0f);
    EXPECT_FLOAT_EQ(Effects::delayParams(s, up, 120.0).feedback, 0.9f);
    EXPECT_FLOAT_EQ(Effects::reverbParams(s, up).mix, 1.0f);
    EXPECT_FLOAT_EQ(Effects::reverbParams(s, up).shimmer, 1.0f);
    EXPECT_FLOAT_EQ(Effects::driveParams(s, down).amount, 0.0f);
    EXPECT_FLOAT_EQ(Effects::chorusParams(s, down).mix, 0.0f);
    // In floats 0.9 − 0.8 misses 0.1 by slightly more than EXPECT_FLOAT_EQ allows, hence the
    // explicit tolerance.
    EXPECT_NEAR(Effects::delayParams(s, down, 120.0).mix, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(Effects::delayParams(s, down, 120.0).feedback, 0.0f);
    EXPECT_FLOAT_EQ(Effects::reverbParams(s, down).mix, 0.0f);
    EXPECT_FLOAT_EQ(Effects::reverbParams(s, down).shimmer, 0.0f);
}

TEST(Effects, ModWheelThroughTheMatrixOpensTheDelay)
{
    // The delay is on at mix 0: only the wheel, through slot 1, lets echoes through.
    auto echo = [](int wheel)
    {
        pl::test::EnginePlayer player(kRate, 256);
        auto& s = player.snapshot;
        // A reverb tail would fill the window where the echo is expected and hide a closed delay.
        // Sync is off so that the time comes from dl_time.
        s[pid::rv_on] = 0.0f;
        s[pid::dl_on] = 1.0f;
        s[pid::dl_mix] = 0.0f;
        s[pid::dl_sync] = 0.0f;
        s[pid::dl_time] = 0.3f;
        s[pid::amp_r] = 0.01f;
        s[pid::modSlotSource(0)] = (float)mod::kModWheel;
        s[pid::modSlotVia(0)] = (float)mod::kNone;
        s[pid::modSlotDest(0)] = (float)mod::kFxDelay;
        s[pid::modSlotAmount(0)] = 1.0f;
        // MIDI controller 1 is the modulation wheel. It is set before the note, so the delay is
        // already open when the sound arrives.
        player.controller(0, 1, wheel);
        player.noteOn(0, 60);
        player.noteOff(4800, 60);
        const auto out = player.render(24000);
        // The note has ended by 0.15 s; its echo arrives at 0.3 s.
        return pl::test::peak(out.left.data() + 14400, 9600);
    };
    EXPECT_LT(echo(0), 1e-6f);
    EXPECT_GT(echo(127), 0.01f);
}

// --- Switching off ------------------------------------------------------------

struct SwitchCase
{
    int onId;
    const char* name;
};

// Runs each effect alone through the same cycle of playing, switching off, fading and switching on
// again. A second chain with everything off gets the same input, so any difference between the
// outputs is the effect's doing.
class SwitchingOff : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(SwitchingOff, FadesThenSkipsAndClears)
{
    const auto c = GetParam();
    auto on = allOff();
    on[c.onId] = 1.0f;
    // Settings for all four effects are filled in, but only the one under test is switched on. The
    // long decay and high feedback leave plenty ringing at the switch, so an effect that failed to
    // clear itself would be heard later.
    on[pid::dr_amount] = 0.8f;
    on[pid::ch_mix] = on[pid::dl_mix] = on[pid::rv_mix] = 0.6f;
    on[pid::dl_fb] = 0.8f;
    on[pid::rv_decay] = 8.0f;
    const auto off = allOff();

    // Quiet enough that the master's limiter never acts: the master alone
    // then has no memory beyond its look-ahead.
    const int playFor = 64 * kBlock, fadeFor = 32 * kBlock;
    auto input = noise(playFor + fadeFor, 0.05f, 21u);
    Chain chain, reference;
    const auto out =
        run(chain, input, [&](int start) -> const pl::Snapshot& { return start < playFor ? on : off; });
    const auto dry = run(reference, input, off);

    // Not cut off: the first block after the switch still carries the effect.
    double justAfter = 0.0;
    for (int i = playFor; i < playFor + kBlock; ++i)
        justAfter += std::abs(out.left[(size_t)i] - dry.left[(size_t)i]);
    EXPECT_GT(justAfter / kBlock, 1e-4);
    // Faded, skipped and cleared: what comes out is the master stage alone.
    const auto& effects = chain.effects;
    EXPECT_FALSE(effects.getDrive().isRunning() || effects.getChorus().isRunning() ||
                 effects.getDelay().isRunning() || effects.getReverb().isRunning());
    // Exact equality over the last eight blocks: a stopped effect must pass the signal on
    // untouched, not merely quietly.
    for (int i = out.size() - 8 * kBlock; i < out.size(); ++i)
    {
        ASSERT_EQ(out.left[(size_t)i], dry.left[(size_t)i]) << i;
        ASSERT_EQ(out.right[(size_t)i], dry.right[(size_t)i]) << i;
    }

    // On again with silence in: nothing of the old sound comes back.
    Stereo silence(8 * kBlock);
    const auto restarted = run(chain, silence, on);
    // The first latency() samples are skipped because the master's look-ahead still holds the end
    // of the earlier noise. Everything after them must be exactly zero.
    EXPECT_EQ(pl::test::peak(restarted.left.data() + chain.effects.latency(),
                             silence.size() - chain.effects.latency()),
              0.0f);
}

INSTANTIATE_TEST_SUITE_P(Effects, SwitchingOff,
                         ::testing::Values(SwitchCase{pid::dr_on, "Drive"}, SwitchCase{pid::ch_on, "Chorus"},
                                           SwitchCase{pid::dl_on, "Delay"}, SwitchCase{pid::rv_on, "Reverb"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Reset, hostile settings, allocation ------------------------------------

pl::Snapshot everythingOn()
{
    // Shimmer, glue and the low EQ are raised as well, so the tests that use this also exercise
    // those stages.
    auto s = pl::defaultSnapshot();
    for (int id : {pid::dr_on, pid::ch_on, pid::dl_on, pid::rv_on})
        s[id] = 1.0f;
    s[pid::rv_shimmer] = 0.5f;
    s[pid::mst_glue] = 0.5f;
    s[pid::eq_low] = 3.0f;
    return s;
}

TEST(Effects, ResetStartsLikeAFreshChain)
{
    const auto s = everythingOn();
    const auto input = noise(24000, 0.4f, 31u);
    Chain used, fresh;
    // The output is thrown away; this run only fills the chain with loud sound for reset() to
    // clear.
    run(used, noise(24000, 0.8f, 41u), s);
    used.effects.reset();
    // Both chains get the same input and settings and are compared exactly, so any state that
    // survives reset() and affects the sound makes them differ.
    const auto a = run(used, input, s), b = run(fresh, input, s);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(Effects, RandomSettingsEveryBlockNeverGiveNonFiniteSamples)
{
    // Ten seconds of every effect parameter (and the effect modulation)
    // jumping anywhere in its range each block, over noise at varying levels.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto& table = pl::params();
    std::vector<int> ids;
    // Relies on the effect and master parameters having consecutive ids, from dr_on through
    // mst_volume. A parameter placed outside that run would not be varied here.
    for (int id = pid::dr_on; id <= pid::mst_volume; ++id)
        ids.push_back(id);

    Chain chain;
    auto s = pl::defaultSnapshot();
    const int n = 10 * 48000;
    auto signal = noise(n, 1.0f, 51u);
    for (int start = 0; start < n; start += kBlock)
    {
        // Picks a level between −60 and +20 dB for each block, so the noise is scaled by anything
        // from 0.001 to 10 and often arrives well above full scale.
        const float level = std::pow(10.0f, (unit(random) * 80.0f - 60.0f) / 20.0f);
        for (int i = start; i < std::min(n, start + kBlock); ++i)
        {
            signal.left[(size_t)i] *= level;
            signal.right[(size_t)i] *= level;
        }
        for (int id : ids)
        {
            const auto& info = table[(size_t)id];
            s[id] = pl::sanitise(info, info.minValue + unit(random) * (info.maxValue - info.minValue));
        }
        for (auto& m : chain.modulation.sum)
            m = unit(random) * 4.0f - 2.0f;
        const int count = std::min(kBlock, n - start);
        chain.process(s, signal.left.data() + start, signal.right.data() + start, count);
    }
    for (int i = 0; i < n; ++i)
    {
        ASSERT_TRUE(std::isfinite(signal.left[(size_t)i]) && std::isfinite(signal.right[(size_t)i])) << i;
        // Finite is not enough: the output must also stay within full scale, even when the input
        // is ten times over it.
        ASSERT_LE(std::abs(signal.left[(size_t)i]), 1.0f) << i;
        ASSERT_LE(std::abs(signal.right[(size_t)i]), 1.0f) << i;
    }
}

TEST(Effects, NonFiniteInputIsDroppedAndTheChainRecovers)
{
    const auto s = everythingOn();
    Chain chain;
    // Fills the delay and reverb lines first, so the bad samples meet a chain with sound already
    // circulating. One that entered a feedback path could otherwise keep coming back.
    run(chain, noise(4800, 0.3f, 61u), s);
    Stereo poison(kBlock);
    poison.left[10] = std::numeric_limits<float>::quiet_NaN();
    poison.right[20] = std::numeric_limits<float>::infinity();
    const auto dropped = run(chain, poison, s);
    EXPECT_TRUE(pl::test::allFinite(dropped.left.data(), kBlock));
    const auto after = run(chain, noise(24000, 0.3f, 71u), s);
    EXPECT_TRUE(pl::test::allFinite(after.left.data(), after.size()));
    EXPECT_TRUE(pl::test::allFinite(after.right.data(), after.size()));
    // A chain stuck at silence would pass the finite checks, so the output must also be audible
    // again.
    EXPECT_GT(pl::test::peak(after.left), 0.01f);
}

TEST(Effects, SteadyStateAllocatesNothing)
{
    auto s = everythingOn();
    Chain chain;
    auto signal = noise(16 * kBlock, 0.5f, 81u);
    // Returns a reference, so each block sees the changes made to `s` in the loop below without
    // copying the snapshot.
    auto same = [&](int) -> const pl::Snapshot& { return s; };
    // A first pass before the counter exists, so that only work done once the chain is running is
    // counted.
    runInPlace(chain, signal, same);
    pl::test::AllocationCounter allocations;
    // Eight rounds go through the four drive and chorus types twice and all three delay modes, and
    // switch the reverb off and on in turn. Changing types and settings must be as free of
    // allocation as steady playing, and so must the reset() afterwards.
    for (int round = 0; round < 8; ++round)
    {
        s[pid::dr_type] = (float)(round % 4);
        s[pid::ch_type] = (float)(round % 4);
        s[pid::dl_mode] = (float)(round % 3);
        s[pid::rv_on] = (float)(round % 2);
        s[pid::eq_high] = (float)round;
        runInPlace(chain, signal, same);
    }
    chain.effects.reset();
    EXPECT_EQ(allocations.count(), 0);
}

// --- Inside the engine ----------------------------------------------------------

TEST(Effects, EngineSleepClearsTheChainAndWakesFromSilence)
{
    // A long reverb at a whisper of a mix: the output falls below the
    // silence threshold while the lines still ring, so only clearing them
    // on falling asleep keeps the wake-up silent.
    pl::test::EnginePlayer player(kRate, 512);
    auto& s = player.snapshot;
    s[pid::amp_r] = 0.01f;
    s[pid::rv_decay] = 10.0f;
    s[pid::rv_mix] = 0.0005f;
    s[pid::ch_on] = 1.0f;
    player.noteOn(0, 60);
    player.noteOff(2400, 60);
    auto& engine = player.engine();
    // Waits at most 40 half-second renders, or 20 seconds, and stops as soon as the effects sleep.
    // The assertion after it matters because the rest proves nothing if they never did.
    for (int i = 0; i < 40 && !engine.effectsAsleep(); ++i)
        player.render(24000);
    ASSERT_TRUE(engine.effectsAsleep());
    EXPECT_EQ(engine.display.limiterReduction.load(), 0.0f);

    // Every sample before the note reaches the output is exactly zero, and
    // the note is heard from its first sample behind the look-ahead.
    player.noteOn(player.position() + 10, 64);
    const auto out = player.render(4096);
    EXPECT_FALSE(engine.effectsAsleep());
    // The note starts 10 samples into the next render and is delayed by the engine's latency, so
    // this is the first sample that may carry it. Reverb left over from before the sleep would
    // show up ahead of it.
    const int onset = 10 + engine.latencySamples();
    EXPECT_EQ(pl::test::peak(out.left.data(), onset), 0.0f);
    EXPECT_EQ(pl::test::peak(out.right.data(), onset), 0.0f);
    EXPECT_NE(out.left[(size_t)onset], 0.0f);
    EXPECT_TRUE(engine.getEffects().getReverb().isRunning());
}

TEST(Effects, EnginePublishesTheLimiterGainReduction)
{
    pl::test::EnginePlayer player(kRate, 256);
    player.snapshot[pid::mst_volume] = 12.0f;
    // Seven notes at full velocity with the master volume raised drive the limiter hard enough to
    // report a clear reduction.
    for (int note : {48, 52, 55, 60, 64, 67, 72})
        player.noteOn(0, note, 127);
    const auto out = player.render(9600);
    EXPECT_GT(player.engine().display.limiterReduction.load(), 0.1f);
    // The tiny factor allows for float rounding at the ceiling.
    EXPECT_LE(pl::test::peak(out.left), pl::dsp::Master::kCeiling * 1.00001f);
}

} // namespace
