// The engine's user-table slots: a table offered from another thread plays
// from the next block, swaps under load allocate nothing on the audio
// thread, and no table is leaked or freed while it plays.

#include "dsp/wavetables/TableLoader.h"
#include "dsp/wavetables/WaveSlots.h"
#include "support/AllocationCounter.h"
#include "support/EnginePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace pl::dsp;

namespace
{

std::unique_ptr<const Wavetable> tableOf(int builtIn)
{
    auto built = Wavetable::fromCycles("T" + std::to_string(builtIn), builtInCycles(builtIn));
    EXPECT_NE(built.table, nullptr) << built.message;
    return std::move(built.table);
}

pl::test::EnginePlayer heldNote()
{
    pl::test::EnginePlayer player;
    player.snapshot[pl::pid::a_wave] = 0; // BASALT
    player.noteOn(0, 57);
    return player;
}

TEST(WaveSlots, AUserTablePlaysAsTheTableItWasMadeFrom)
{
    // SULFUR's cycles in oscillator A's slot sound like SULFUR, not BASALT.
    auto player = heldNote();
    player.engine().userWaves.offer(0, tableOf(3));
    auto sulfur = heldNote();
    sulfur.snapshot[pl::pid::a_wave] = 3;
    auto basalt = heldNote();
    const auto user = player.render(8192), builtIn = sulfur.render(8192), other = basalt.render(8192);
    const auto distance = [](const auto& a, const auto& b)
    {
        double sum = 0.0;
        for (size_t i = 0; i < a.left.size(); ++i)
            sum += std::abs(a.left[i] - b.left[i]);
        return sum;
    };
    EXPECT_LT(distance(user, builtIn), 1e-3 * distance(other, builtIn));
}

TEST(WaveSlots, TheLastOfferStandsAndAClearedSlotPlaysTheBuiltInTable)
{
    // An offer replaced before the audio thread took it never plays.
    auto reference = heldNote();
    auto player = heldNote();
    player.engine().userWaves.offer(0, tableOf(5));
    player.engine().userWaves.offer(0, nullptr);
    EXPECT_EQ(player.render(4096).left, reference.render(4096).left);

    // Adopted, then cleared: the slot is empty again and its table is
    // freed once the audio thread has handed it back.
    const int before = Wavetable::live();
    WaveSlots slots;
    slots.offer(1, tableOf(2));
    slots.adopt();
    EXPECT_NE(slots.store(1), nullptr);
    EXPECT_EQ(slots.store(0), nullptr);
    slots.offer(1, nullptr);
    slots.adopt();
    EXPECT_EQ(slots.store(1), nullptr);
    slots.collect();
    EXPECT_EQ(Wavetable::live(), before);
}

TEST(WaveSlots, SwapsUnderLoadAllocateNothingOnTheAudioThread)
{
    auto player = heldNote();
    for (int n = 60; n < 72; ++n)
        player.noteOn(player.position(), n);
    player.render(2048);

    // The loader reads and builds on its own thread while this one plays.
    std::atomic<int> built{0}, failed{0};
    TableLoader loader(player.engine().userWaves,
                       [&](int, bool ok, const std::string&) { (ok ? built : failed).fetch_add(1); });
    std::atomic<bool> done{false};
    std::thread asking(
        [&]
        {
            for (int k = 0; !done.load(); k = (k + 1) % 6)
            {
                if (k % 3 == 0)
                {
                    const auto cycles = builtInCycles(k);
                    const auto wav =
                        wavetableWavBytes(cycles.data(), Wavetable::kCycleSize, Wavetable::kNumFrames);
                    loader.loadWav(k % 2, "W", wav);
                }
                else
                    loader.loadCycles(k % 2, "C", builtInCycles(k));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    juce::MidiBuffer noMidi;
    std::vector<float> l(256), r(256);
    const auto before = pl::test::allocationsOnThisThread();
    for (int block = 0; block < 1000 || built.load() < 20; ++block)
        player.engine().process(l.data(), r.data(), 256, noMidi, player.snapshot, player.host);
    const auto allocations = pl::test::allocationsOnThisThread() - before;
    done = true;
    asking.join();
    loader.waitUntilIdle();
    EXPECT_EQ(allocations, 0);
    EXPECT_GE(built.load(), 20);
    EXPECT_EQ(failed.load(), 0);
    for (float v : l)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(WaveSlots, FreesEveryTableItWasGiven)
{
    const int before = Wavetable::live();
    {
        Engine engine;
        engine.prepare(48000.0, 256, false);
        engine.userWaves.offer(0, tableOf(1));
        engine.userWaves.offer(0, tableOf(2)); // replaces one never adopted
        EXPECT_EQ(Wavetable::live(), before + 1);
        juce::MidiBuffer noMidi;
        std::vector<float> l(256), r(256);
        const pl::Snapshot snapshot = pl::defaultSnapshot();
        engine.process(l.data(), r.data(), 256, noMidi, snapshot, {});
        // Many swaps: each offer frees what the audio thread handed back
        // since the one before, so at most the two playing and one handed
        // back exist at a time.
        for (int i = 0; i < 20; ++i)
        {
            engine.userWaves.offer(1, tableOf(i % 4));
            engine.process(l.data(), r.data(), 256, noMidi, snapshot, {});
        }
        EXPECT_LE(Wavetable::live(), before + 3);
    }
    EXPECT_EQ(Wavetable::live(), before);
}

} // namespace

namespace
{

TEST(TableLoader, ReportsAFileItCannotReadAndChangesNothing)
{
    WaveSlots slots;
    std::mutex lock;
    std::vector<std::string> messages;
    {
        TableLoader loader(slots,
                           [&](int slot, bool ok, const std::string& message)
                           {
                               const std::lock_guard<std::mutex> guard(lock);
                               messages.push_back(std::to_string(slot) + (ok ? " ok" : " " + message));
                           });
        loader.loadWav(1, "EMPTY", {});
        loader.waitUntilIdle();
        const std::vector<unsigned char> text{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'};
        loader.loadWav(1, "TEXT", text);
        loader.waitUntilIdle();
    }
    slots.adopt();
    EXPECT_EQ(slots.store(1), nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"1 the file is empty", "1 not a WAV file"}));
}

} // namespace
