#pragma once

// Every waveform the oscillators play: 24 wavetables of 32 morph frames, each
// frame stored at 10 band-limited resolutions (levels). Computed once from
// the built-in recipes, immutable afterwards and shared by the whole process.

#include <array>
#include <cstdint>
#include <memory>

#include "dsp/oscillators/WavetableRecipe.h"

namespace pl::dsp
{

class WavetableBank
{
public:
    static constexpr int kNumTables = kNumWavetables;
    static constexpr int kNumFrames = 32;
    static constexpr int kNumLevels = 10;

    // Samples per frame at each level, and the highest harmonic each keeps.
    static constexpr std::array<int, kNumLevels> kLevelSize = {2048, 2048, 1024, 512, 256,
                                                               256,  256,  256,  256, 256};
    static constexpr std::array<int, kNumLevels> kLevelHarmonics = {1023, 512, 256, 128, 64, 32, 16, 8, 4, 2};

    // Every frame is stored as its samples plus one guard copy of sample 0, so
    // interpolating past the last sample needs no wrap test.
    static constexpr int frameStride(int level) { return kLevelSize[level] + 1; }
    static constexpr std::int64_t levelFloats(int level)
    {
        return std::int64_t{kNumFrames} * frameStride(level);
    }
    // Where a level starts inside any table, built-in or the musician's own:
    // every table has the same layout.
    static constexpr std::int64_t levelOffset(int level)
    {
        std::int64_t sum = 0;
        for (int m = 0; m < level; ++m)
            sum += levelFloats(m);
        return sum;
    }
    static constexpr std::int64_t tableFloats()
    {
        std::int64_t sum = 0;
        for (int m = 0; m < kNumLevels; ++m)
            sum += levelFloats(m);
        return sum;
    }
    static constexpr std::int64_t storeFloats() { return kNumTables * tableFloats(); }
    // Zeros past the last frame, so that a vector read of neighbours that
    // starts at any sample of a frame stays inside the store.
    static constexpr int kReadSlack = 32;

    // The process-wide bank. The first caller builds it; a caller arriving
    // while a build is in progress waits for it.
    static const WavetableBank& get();

    // Starts building the shared bank on a background thread, so that the
    // first note does not pay for it. Later calls do nothing.
    static void prewarm();

    // Builds a bank on the calling thread (costly: a few hundred ms).
    WavetableBank();
    ~WavetableBank();
    WavetableBank(const WavetableBank&) = delete;
    WavetableBank& operator=(const WavetableBank&) = delete;

    const float* store() const { return store_.get(); }

    // Start of (table, level) in floats from the start of the store; frame f
    // follows at f × frameStride(level).
    std::int64_t offset(int table, int level) const { return offsets_[table][level]; }

    const float* frame(int table, int level, int frame) const
    {
        return store_.get() + offsets_[table][level] + std::int64_t{frame} * frameStride(level);
    }

    // The name the user sees, e.g. "BASALT".
    static const char* name(int table);

private:
    std::unique_ptr<float[]> store_;
    std::array<std::array<std::int64_t, kNumLevels>, kNumTables> offsets_{};
};

} // namespace pl::dsp
