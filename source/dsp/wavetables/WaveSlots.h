#pragma once

// The user tables an engine plays, one slot per oscillator. Another thread
// offers a finished table; the audio thread adopts it at the start of a
// block and hands back the one it replaces, which the offering side frees.
// The audio thread never allocates, frees, locks or waits here.

#include "dsp/wavetables/Wavetable.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace pl::dsp
{

class WaveSlots
{
public:
    static constexpr int kNumSlots = 2; // oscillators A and B

    WaveSlots() = default;
    ~WaveSlots();
    WaveSlots(const WaveSlots&) = delete;
    WaveSlots& operator=(const WaveSlots&) = delete;

    // Any thread but the audio thread. A null table puts the slot back on
    // the built-in table its wave parameter names. An offer the audio thread
    // has not taken yet is replaced (and freed) by the next one.
    void offer(int slot, std::unique_ptr<const Wavetable> table);
    // Frees the tables the audio thread has handed back.
    void collect();

    // Audio thread, at the start of a block: takes what was offered.
    void adopt() noexcept;
    // Audio thread: the store of the slot's table in the bank's layout, or
    // null for the built-in one.
    const float* store(int slot) const noexcept
    {
        const Wavetable* t = current_[(size_t)slot];
        return t != nullptr ? t->store() : nullptr;
    }

private:
    void collectLocked();
    // Stands for "no user table" in the mailbox, where null means "nothing offered".
    static const Wavetable* builtIn() noexcept { return reinterpret_cast<const Wavetable*>(&kBuiltInMark); }
    static const char kBuiltInMark;
    static bool isTable(const Wavetable* t) noexcept { return t != nullptr && t != builtIn(); }

    // Tables the audio thread is done with, one writer (audio) and one
    // reader (collect, under the lock).
    static constexpr int kReturnSlots = 8;
    std::array<std::atomic<const Wavetable*>, kReturnSlots> returned_{};
    std::atomic<int> returnHead_{0}, returnTail_{0};

    std::array<std::atomic<const Wavetable*>, kNumSlots> offered_{};
    std::array<const Wavetable*, kNumSlots> current_{}; // the audio thread's own
    std::mutex offerLock_;                              // between offering threads only
};

} // namespace pl::dsp
