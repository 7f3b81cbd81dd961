// The engine's user-table slots: a table offered from another thread plays
// from the next block, swaps under load allocate nothing on the audio
// thread, and no table is leaked or freed while it plays.

#include "dsp/wavetables/WaveSlots.h"
#include "support/AllocationCounter.h"
#include "support/EnginePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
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
    std::atomic<bool> done{false};
    std::atomic<int> offers{0};
    std::thread offering(
        [&]
        {
            for (int k = 0; !done.load(); k = (k + 1) % 6)
            {
                // Built here, off the audio thread, as the loader does.
                player.engine().userWaves.offer(k % 2, Wavetable::fromCycles("X", builtInCycles(k)).table);
                offers.fetch_add(1);
                std::this_thread::yield();
            }
        });

    juce::MidiBuffer noMidi;
    std::vector<float> l(256), r(256);
    const auto before = pl::test::allocationsOnThisThread();
    for (int block = 0; block < 1000 || offers.load() < 20; ++block)
        player.engine().process(l.data(), r.data(), 256, noMidi, player.snapshot, player.host);
    const auto allocations = pl::test::allocationsOnThisThread() - before;
    done = true;
    offering.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_GE(offers.load(), 20);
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
        // Many swaps without collecting: the audio thread holds them back
        // once its return ring is full, and the next offer frees them.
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
