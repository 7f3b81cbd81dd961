#pragma once

// One of the musician's own wavetables, built like the built-in ones: 32
// morph frames at the bank's 10 band-limited levels, in the bank's layout,
// so that the oscillator reads it exactly as it reads a built-in table.
// Immutable once built; built off the audio thread.

#include "dsp/oscillators/WavetableBank.h"
#include "dsp/wavetables/WavReader.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace pl::dsp
{

class Wavetable
{
public:
    static constexpr int kNumFrames = WavetableBank::kNumFrames;
    static constexpr int kCycleSize = WavetableBank::kLevelSize[0];
    static constexpr int kCycleFloats = kNumFrames * kCycleSize;
    // Each table costs what a built-in one does (0.92 MB); this many may
    // exist at once in a process, the ones playing and the ones in flight.
    static constexpr int kMaxLive = 16;

    struct Built
    {
        std::unique_ptr<const Wavetable> table;
        std::string message; // why there is none
    };

    // From its 32 morph cycles of kCycleSize samples, the form a patch
    // carries and an export writes.
    static Built fromCycles(std::string name, std::vector<float> cycles);

    // From the bytes of a WAV file: its frames spread over the 32 morph
    // frames (interpolated along the frame axis), each resampled to
    // kCycleSize, then built.
    static Built fromWav(std::string name, const void* data, std::size_t size);

    ~Wavetable();
    Wavetable(const Wavetable&) = delete;
    Wavetable& operator=(const Wavetable&) = delete;

    const std::string& name() const { return name_; }
    // The table in the bank's layout: level m starts at levelOffset(m).
    const float* store() const { return store_.get(); }
    const float* frame(int level, int frame) const
    {
        return store_.get() + WavetableBank::levelOffset(level) +
               std::int64_t{frame} * WavetableBank::frameStride(level);
    }
    const std::vector<float>& cycles() const { return cycles_; }

    // How many tables exist now in the process.
    static int live() { return live_.load(); }

private:
    Wavetable(std::string name, std::vector<float> cycles);

    std::string name_;
    std::vector<float> cycles_;
    std::unique_ptr<float[]> store_;
    static std::atomic<int> live_;
};

// The 32 morph cycles of kCycleSize samples that a file's frames give.
std::vector<float> morphCycles(const WavFrames& frames);

// A 32-bit float WAV of `frameCount` frames of `frameSize` samples with a
// `clm ` chunk naming the frame size, as other wavetable programs read it.
std::vector<unsigned char> wavetableWavBytes(const float* samples, int frameSize, int frameCount);

// The cycles to export for a built-in table: its top level, frame by frame.
std::vector<float> builtInCycles(int table);

} // namespace pl::dsp
