#pragma once

// Reads and band-limits the musician's tables on a thread of its own and
// offers each finished one to its slot, so that neither the audio thread
// nor the message thread ever waits for a build (about 10 ms a table).

#include "dsp/wavetables/WaveSlots.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pl::dsp
{

class TableLoader
{
public:
    // Called on the loader's thread when a job ends: ok, or why not (one line).
    using Done = std::function<void(int slot, bool ok, const std::string& message)>;

    // `slots` must outlive the loader (the engine owns both: the loader is
    // destroyed first).
    TableLoader(WaveSlots& slots, Done done = {});
    // Finishes the build in hand; jobs not started are dropped.
    ~TableLoader();
    TableLoader(const TableLoader&) = delete;
    TableLoader& operator=(const TableLoader&) = delete;

    // Any thread. A job for a slot replaces one for it not yet started: only
    // the last choice matters.
    void loadWav(int slot, std::string name, std::vector<unsigned char> bytes);
    void loadCycles(int slot, std::string name, std::vector<float> cycles);

    // Blocks until every job asked for so far has ended (tools and tests).
    void waitUntilIdle();

private:
    struct Job
    {
        std::string name;
        bool isWav = false;
        std::vector<unsigned char> bytes;
        std::vector<float> cycles;
    };
    void queue(int slot, Job job);
    void run();

    WaveSlots& slots_;
    Done done_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::array<std::optional<Job>, WaveSlots::kNumSlots> pending_;
    bool busy_ = false, quit_ = false;
    std::thread thread_; // last: starts once everything above exists
};

} // namespace pl::dsp
