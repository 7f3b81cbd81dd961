#include "dsp/wavetables/WaveSlots.h"

namespace pl::dsp
{

const char WaveSlots::kBuiltInMark = 0;

WaveSlots::~WaveSlots()
{
    collect();
    for (auto& o : offered_)
        if (const Wavetable* t = o.exchange(nullptr); isTable(t)) delete t;
    for (const Wavetable* t : current_)
        delete t;
}

void WaveSlots::offer(int slot, std::unique_ptr<const Wavetable> table)
{
    if (slot < 0 || slot >= kNumSlots) return;
    const std::lock_guard<std::mutex> lock(offerLock_);
    const Wavetable* mine = table != nullptr ? table.release() : builtIn();
    // The audio thread exchanges the mailbox too, so whichever of us takes
    // an unadopted offer out owns it.
    if (const Wavetable* unadopted = offered_[(size_t)slot].exchange(mine); isTable(unadopted))
        delete unadopted;
    collectLocked();
}

void WaveSlots::collect()
{
    const std::lock_guard<std::mutex> lock(offerLock_);
    collectLocked();
}

void WaveSlots::collectLocked()
{
    int tail = returnTail_.load(std::memory_order_relaxed);
    const int head = returnHead_.load(std::memory_order_acquire);
    for (; tail != head; tail = (tail + 1) % kReturnSlots)
        delete returned_[(size_t)tail].exchange(nullptr, std::memory_order_relaxed);
    returnTail_.store(tail, std::memory_order_release);
}

void WaveSlots::adopt() noexcept
{
    for (int s = 0; s < kNumSlots; ++s)
    {
        auto& mailbox = offered_[(size_t)s];
        if (mailbox.load(std::memory_order_relaxed) == nullptr) continue;
        // The replaced table must have a place to go back to; if the ring is
        // full (nobody collected for a while) the swap waits a block.
        const int head = returnHead_.load(std::memory_order_relaxed);
        const int next = (head + 1) % kReturnSlots;
        if (next == returnTail_.load(std::memory_order_acquire)) return;
        const Wavetable* taken = mailbox.exchange(nullptr, std::memory_order_acq_rel);
        if (taken == nullptr) continue;
        const Wavetable* old = current_[(size_t)s];
        current_[(size_t)s] = isTable(taken) ? taken : nullptr;
        if (old != nullptr)
        {
            returned_[(size_t)head].store(old, std::memory_order_relaxed);
            returnHead_.store(next, std::memory_order_release);
        }
    }
}

} // namespace pl::dsp
