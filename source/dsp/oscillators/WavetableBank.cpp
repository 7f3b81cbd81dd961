/*
 * Builds one shared store of band-limited waveforms and hands it out read-only. The constructor
 * first fixes where every table and level begins, since those offsets tell the FrameBuilder where
 * to write, then runs each recipe once per morph frame. prewarm() merely calls get() early on
 * another thread.
 */
#include "dsp/oscillators/WavetableBank.h"

#include "dsp/oscillators/FrameBuilder.h"
#include "params/Choices.h"

#include <algorithm>
#include <thread>

namespace pl::dsp
{

namespace
{
// Waits for a background build still running at exit, so that the process
// never tears down underneath it.
struct Prewarmer
{
    std::thread thread{[] { WavetableBank::get(); }};

    ~Prewarmer()
    {
        if (thread.joinable()) thread.join();
    }
};
} // namespace

WavetableBank::WavetableBank() : store_(new float[static_cast<size_t>(storeFloats() + kReadSlack)]())
{
    for (int k = 0; k < kNumTables; ++k)
    {
        // Level 0 takes 32 × 2049 floats, so level 1 of table 0 starts at 65568.
        std::int64_t at = std::int64_t{k} * tableFloats();
        for (int m = 0; m < kNumLevels; ++m)
        {
            offsets_[k][m] = at;
            at += levelFloats(m);
        }
    }

    FrameBuilder builder;
    const auto& list = wavetableRecipes();
    // Dividing by 31 puts the last frame at exactly morph 1.
    for (int k = 0; k < kNumTables; ++k)
        for (int f = 0; f < kNumFrames; ++f)
            builder.buildFrame(list[k], static_cast<float>(f) / static_cast<float>(kNumFrames - 1),
                               store_.get(), offsets_[k], f);
}

WavetableBank::~WavetableBank() = default;

const WavetableBank& WavetableBank::get()
{
    // Initialisation of a local static is thread-safe, which makes concurrent first callers wait.
    static const WavetableBank bank;
    return bank;
}

void WavetableBank::prewarm()
{
    static Prewarmer prewarmer;
}

const char* WavetableBank::name(int table)
{
    return pl::choice::kWaves[static_cast<size_t>(std::clamp(table, 0, kNumTables - 1))];
}

} // namespace pl::dsp
