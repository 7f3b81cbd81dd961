/*
 * Builds user wavetables and converts tables from and to WAV bytes. fromWav reads the file's
 * frames, morphCycles spreads them over the fixed number of morph frames, and fromCycles checks
 * the samples, takes a place in the live_ count and constructs the table, whose destructor gives
 * the place back. wavetableWavBytes goes the other way, from samples to a file, and builtInCycles
 * copies a bank table's cycles out in the size fromCycles accepts.
 */
#include "dsp/wavetables/Wavetable.h"

#include "dsp/oscillators/FrameBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace pl::dsp
{

std::atomic<int> Wavetable::live_{0};

namespace
{
// The offsets come from WavetableBank, so that a user table's store has the bank's layout and can
// be read in place of a built-in one.
FrameBuilder::LevelOffsets tableLevels()
{
    FrameBuilder::LevelOffsets levels{};
    for (int m = 0; m < WavetableBank::kNumLevels; ++m)
        levels[(size_t)m] = WavetableBank::levelOffset(m);
    return levels;
}

// Writes little-endian fields into a buffer sized up front.
struct ByteWriter
{
    unsigned char* at;

    void tag(const char* t)
    {
        std::memcpy(at, t, 4);
        at += 4;
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            *at++ = static_cast<unsigned char>(v >> (8 * i));
    }
    void u16(std::uint16_t v)
    {
        *at++ = static_cast<unsigned char>(v);
        *at++ = static_cast<unsigned char>(v >> 8);
    }
    void bytes(const void* data, std::size_t n)
    {
        std::memcpy(at, data, n);
        at += n;
    }
};
} // namespace

// Reads kNumFrames cycles from cycles_ without a check, so the size must have been tested first,
// as fromCycles does.
Wavetable::Wavetable(std::string name, std::vector<float> cycles)
    : name_(std::move(name)), cycles_(std::move(cycles)),
      store_(new float[static_cast<size_t>(WavetableBank::tableFloats())]())
{
    FrameBuilder builder;
    const auto levels = tableLevels();
    for (int f = 0; f < kNumFrames; ++f)
        builder.buildFrame(cycles_.data() + static_cast<size_t>(f) * kCycleSize, store_.get(), levels, f);
}

Wavetable::~Wavetable()
{
    live_.fetch_sub(1);
}

Wavetable::Built Wavetable::fromCycles(std::string name, std::vector<float> cycles)
{
    if (cycles.size() != static_cast<size_t>(kCycleFloats))
        return {nullptr, "a wavetable has 32 cycles of 2048 samples"};
    if (!std::all_of(cycles.begin(), cycles.end(), [](float v) { return std::isfinite(v); }))
        return {nullptr, "the wavetable holds samples that are not numbers"};
    // Counted before the build, so that two threads cannot both take the last place.
    if (live_.fetch_add(1) >= kMaxLive)
    {
        // fetch_add returns the count before adding, so a result of kMaxLive - 1 got the last
        // place. A refused caller takes back its own count here, as no destructor will run for it.
        live_.fetch_sub(1);
        return {nullptr, "too many wavetables in use (at most " + std::to_string(kMaxLive) + ")"};
    }
    return {std::unique_ptr<const Wavetable>(new Wavetable(std::move(name), std::move(cycles))), {}};
}

Wavetable::Built Wavetable::fromWav(std::string name, const void* data, std::size_t size)
{
    auto read = readWavFrames(data, size);
    if (!read.ok) return {nullptr, read.message};
    return fromCycles(std::move(name), morphCycles(read.frames));
}

// Needs at least one frame, which a successful readWavFrames guarantees.
std::vector<float> morphCycles(const WavFrames& frames)
{
    constexpr int kSize = Wavetable::kCycleSize;
    FrameBuilder builder;
    // Each file frame the morph frames lean on, resampled once.
    std::vector<std::vector<float>> resampled(static_cast<size_t>(frames.frameCount));
    // An empty entry marks a frame not yet resampled. The outer vector keeps its size, so a
    // pointer returned here stays valid through later calls.
    const auto cycle = [&](int f) -> const float*
    {
        auto& c = resampled[(size_t)f];
        if (c.empty())
        {
            c.resize(kSize);
            builder.resampleCycle(frames.frame(f), frames.frameSize, c.data());
        }
        return c.data();
    };

    std::vector<float> out(static_cast<size_t>(Wavetable::kCycleFloats));
    const int last = frames.frameCount - 1;
    for (int j = 0; j < Wavetable::kNumFrames; ++j)
    {
        float* dst = out.data() + static_cast<size_t>(j) * kSize;
        // Maps the first morph frame to the file's first and the last to its last. With 32 morph
        // frames and a 256-frame file, j = 1 gives 255 / 31 = 8.226, so frame 8 is blended with
        // 0.226 of frame 9. A one-frame file gives 0 throughout, and its cycle is copied to each
        // place.
        const double at = static_cast<double>(j) * last / (Wavetable::kNumFrames - 1);
        const int i = std::min(static_cast<int>(at), last);
        const auto w = static_cast<float>(at - i);
        const float* a = cycle(i);
        // The second test also keeps cycle(i + 1) from being asked for a frame past the last.
        if (w == 0.0f || i == last)
        {
            std::copy_n(a, kSize, dst);
            continue;
        }
        const float* b = cycle(i + 1);
        for (int s = 0; s < kSize; ++s)
            dst[s] = a[s] + w * (b[s] - a[s]);
    }
    return out;
}

std::vector<unsigned char> wavetableWavBytes(const float* samples, int frameSize, int frameCount)
{
    static_assert(std::endian::native == std::endian::little, "samples are copied as the file stores them");
    // The frame size stands right after the mark, where clmFrameSize looks for it, so that
    // readWavFrames need not infer it from the length.
    std::string clm = "<!>" + std::to_string(frameSize) + " 00000000 wavetable Pumicelight";
    if (clm.size() % 2 != 0) clm += ' '; // chunks have even lengths
    const auto clmBytes = static_cast<std::uint32_t>(clm.size());
    const auto dataBytes = static_cast<std::uint32_t>(sizeof(float)) * static_cast<std::uint32_t>(frameSize) *
                           static_cast<std::uint32_t>(frameCount);
    constexpr std::uint32_t kFmtBytes = 16;
    // Counts what follows the first 8 bytes. ByteWriter checks no bounds, so a chunk added or
    // lengthened below must be counted here too. For 32 frames of 2048 samples it is 4 + 24 + 46 +
    // 262152 = 262226.
    const std::uint32_t riffBytes = 4 + (8 + kFmtBytes) + (8 + clmBytes) + (8 + dataBytes);
    std::vector<unsigned char> out(8 + static_cast<std::size_t>(riffBytes));
    ByteWriter w{out.data()};
    w.tag("RIFF");
    w.u32(riffBytes);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(kFmtBytes);
    w.u16(3); // IEEE float
    w.u16(1); // mono
    w.u32(48000);
    // Bytes per second: the rate times the 4 bytes of one mono float sample.
    w.u32(48000 * 4);
    w.u16(4);
    w.u16(32);
    w.tag("clm ");
    w.u32(clmBytes);
    w.bytes(clm.data(), clm.size());
    w.tag("data");
    w.u32(dataBytes);
    w.bytes(samples, dataBytes);
    return out;
}

// Returns a copy, so the caller may change or move the cycles without touching the bank.
std::vector<float> builtInCycles(int table)
{
    const auto& bank = WavetableBank::get();
    std::vector<float> out(static_cast<size_t>(Wavetable::kCycleFloats));
    for (int f = 0; f < Wavetable::kNumFrames; ++f)
        std::copy_n(bank.frame(table, 0, f), Wavetable::kCycleSize,
                    out.data() + static_cast<size_t>(f) * Wavetable::kCycleSize);
    return out;
}

} // namespace pl::dsp
