/*
 * Turns queued jobs into wavetables on one worker thread. loadWav and loadCycles leave a job in
 * their slot's place in pending_; run() takes it out, builds it without holding lock_, offers a
 * good table to WaveSlots and reports through done_. lock_ guards pending_, busy_ and quit_. The
 * worker and waitUntilIdle wait on the same condition variable, so wakes go to all waiters.
 */
#include "dsp/wavetables/TableLoader.h"

namespace pl::dsp
{

TableLoader::TableLoader(WaveSlots& slots, Done done)
    : slots_(slots), done_(std::move(done)), thread_([this] { run(); })
{
}

TableLoader::~TableLoader()
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TableLoader::loadWav(int slot, std::string name, std::vector<unsigned char> bytes)
{
    queue(slot, Job{std::move(name), true, std::move(bytes), {}});
}

void TableLoader::loadCycles(int slot, std::string name, std::vector<float> cycles)
{
    queue(slot, Job{std::move(name), false, {}, std::move(cycles)});
}

void TableLoader::queue(int slot, Job job)
{
    if (slot < 0 || slot >= WaveSlots::kNumSlots) return;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        pending_[(size_t)slot] = std::move(job);
    }
    wake_.notify_all();
}

void TableLoader::waitUntilIdle()
{
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait(guard,
               [this]
               {
                   return quit_ || (!busy_ && std::none_of(pending_.begin(), pending_.end(),
                                                           [](const auto& job) { return job.has_value(); }));
               });
}

void TableLoader::run()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;)
    {
        wake_.wait(guard,
                   [this]
                   {
                       return quit_ || std::any_of(pending_.begin(), pending_.end(),
                                                   [](const auto& job) { return job.has_value(); });
                   });
        if (quit_) return;
        for (int slot = 0; slot < WaveSlots::kNumSlots; ++slot)
        {
            if (!pending_[(size_t)slot].has_value()) continue;
            Job job = std::move(*pending_[(size_t)slot]);
            pending_[(size_t)slot].reset();
            // Set in the same locked stretch that empties the place: otherwise waitUntilIdle could
            // find nothing pending and return while the table is still being built.
            busy_ = true;
            guard.unlock();

            auto built = job.isWav ? Wavetable::fromWav(job.name, job.bytes.data(), job.bytes.size())
                                   : Wavetable::fromCycles(job.name, std::move(job.cycles));
            const bool ok = built.table != nullptr;
            if (ok) slots_.offer(slot, std::move(built.table));
            // Runs without lock_, so the callback may queue another job. It must not call
            // waitUntilIdle, as busy_ stays true until the callback returns.
            if (done_) done_(slot, ok, built.message);

            guard.lock();
            busy_ = false;
            wake_.notify_all();
            // Leaves the other slot's job undone, so the destructor's join waits for one build at
            // most.
            if (quit_) return;
        }
    }
}

} // namespace pl::dsp
