#pragma once

// Hands tuning tables from one thread (the message thread, which loads
// them) to the audio thread, which takes the newest between blocks. Three
// slots passed round by one atomic exchange: the writer never waits for the
// reader, the reader never for the writer, and neither allocates.

#include "dsp/tuning/TuningTable.h"

#include <array>
#include <atomic>

namespace pl::dsp
{

class TuningMailbox
{
public:
    // Writer's side (one thread only): the table to use from the next block.
    void post(const TuningTable& table) noexcept
    {
        slots[(size_t)writing] = table;
        writing = handover.exchange(writing | kFresh, std::memory_order_acq_rel) & kSlotMask;
    }

    // Reader's side (the audio thread): the newest table posted since the
    // last take, copied into `into`; false when none came.
    bool take(TuningTable& into) noexcept
    {
        if ((handover.load(std::memory_order_acquire) & kFresh) == 0) return false;
        reading = handover.exchange(reading, std::memory_order_acq_rel) & kSlotMask;
        into = slots[(size_t)reading];
        return true;
    }

private:
    static constexpr int kSlotMask = 3;
    static constexpr int kFresh = 4;

    std::array<TuningTable, 3> slots;
    int writing = 0, reading = 1;
    std::atomic<int> handover{2}; // the slot between the two, and whether it is new
};

} // namespace pl::dsp
