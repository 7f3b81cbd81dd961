// Random performances into the sound engine: any MIDI bytes at any position
// (inside, before or after the block), SysEx among the notes, parameter moves
// between blocks (sanitised, as the processor's snapshot always is), the
// requests other threads make, block sizes from 1 to 4096 whatever size was
// prepared. Every sample must be finite and bounded, and no block may touch
// the heap.

#include "MidiStream.h"

#include "dsp/engine/Engine.h"
#include "dsp/oscillators/WavetableBank.h"

#include <atomic>

// The sanitizers' allocation hooks. Their runtimes define them (GCC's and
// clang's alike); in a build without one (the everyday build's replay of
// the corpus) the declaration stays null and only the heap check is left out.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace
{

using namespace pl::fuzz;
using namespace pl::fuzz::midi;

// The master stage's limiter and final clip hold every sample the engine
// hands out within full scale, whatever the voices sum to.
constexpr float kBound = 1.0f;

thread_local bool insideProcess = false;
std::atomic<long> allocationsInsideProcess{0};

void countAllocation(const volatile void*, size_t)
{
    if (insideProcess) allocationsInsideProcess.fetch_add(1, std::memory_order_relaxed);
}

void ignoreFree(const volatile void*)
{
}

struct Player
{
    pl::dsp::Engine engine;
    pl::Snapshot snapshot;
    pl::dsp::HostInfo host;
    juce::MidiBuffer midi;
    std::vector<float> left = std::vector<float>(kMaxBlock), right = std::vector<float>(kMaxBlock);
    int prepared = 0;

    Player() { midi.ensureSize(64 * 1024); }

    // What another thread may have asked of the engine goes with the last
    // input; the parameters start from the defaults.
    void startInput()
    {
        snapshot = pl::defaultSnapshot();
        engine.panic = false;
        engine.hold = false;
        engine.eruptionRequest = false;
        engine.noteOnRequest = -1;
        engine.noteOffRequest = -1;
    }

    void prepare(ByteReader& in)
    {
        const double rate = kRates[in.range(0, 2)];
        const bool highQuality = (in.u8() & 1) != 0;
        prepared = in.range(16, kMaxBlock);
        engine.prepare(rate, prepared, highQuality);
    }

    void setValue(ByteReader& in)
    {
        const int index = in.range(0, pl::kNumParams - 1);
        snapshot[index] = pl::sanitise(pl::params()[(size_t)index], in.f32());
    }

    void addEvent(ByteReader& in, int size)
    {
        const int position = in.range(-kSlack, size + kSlack);
        std::uint8_t bytes[kMaxSysEx + 2];
        int length = 0;
        switch (in.range(0, kNumKinds - 1))
        {
            case kRawChannel:
                bytes[0] = (std::uint8_t)(in.u8() | 0x80);
                bytes[1] = in.u8();
                bytes[2] = in.u8();
                length = 3;
                break;
            case kNote:
            {
                const bool on = (in.u8() & 1) != 0;
                bytes[0] = (std::uint8_t)((on ? 0x90 : 0x80) | in.range(0, 15));
                bytes[1] = (std::uint8_t)in.range(0, 127);
                bytes[2] = (std::uint8_t)in.range(0, 127);
                length = 3;
                break;
            }
            case kController:
            {
                static constexpr std::uint8_t kinds[] = {0xB0, 0xE0, 0xA0, 0xD0};
                const auto status = kinds[in.range(0, 3)];
                bytes[0] = (std::uint8_t)(status | in.range(0, 15));
                bytes[1] = (std::uint8_t)in.range(0, 127);
                bytes[2] = (std::uint8_t)in.range(0, 127);
                length = status == 0xD0 ? 2 : 3;
                break;
            }
            default:
            {
                const int n = in.range(0, kMaxSysEx);
                bytes[0] = 0xF0;
                for (int i = 0; i < n; ++i)
                    bytes[1 + i] = (std::uint8_t)(in.u8() & 0x7F);
                bytes[1 + n] = 0xF7;
                length = n + 2;
                break;
            }
        }
        midi.addEvent(bytes, length, position);
    }

    void block(ByteReader& in)
    {
        const int size = in.range(1, kMaxBlock);
        midi.clear();
        const int events = in.range(0, kMaxEvents);
        for (int e = 0; e < events; ++e)
            addEvent(in, size);

        insideProcess = true;
        engine.process(left.data(), right.data(), size, midi, snapshot, host);
        insideProcess = false;

        require(allocationsInsideProcess.load() == 0, "a block allocated on the audio thread");
        for (int i = 0; i < size; ++i)
        {
            require(std::isfinite(left[(size_t)i]) && std::isfinite(right[(size_t)i]),
                    "a sample is not finite");
            require(std::abs(left[(size_t)i]) <= kBound && std::abs(right[(size_t)i]) <= kBound,
                    "a sample is out of bounds");
        }
        for (int i = prepared; i < size; ++i)
            require(left[(size_t)i] == 0.0f && right[(size_t)i] == 0.0f,
                    "samples past the prepared size sound");
        require(engine.activeVoiceCount() <= pl::dsp::Engine::kNumVoices, "more voices than the pool holds");
    }

    void request(ByteReader& in)
    {
        const int flags = in.u8();
        if ((flags & kPanic) != 0) engine.panic = true;
        if ((flags & kHold) != 0) engine.hold = !engine.hold.load();
        if ((flags & kEruption) != 0) engine.eruptionRequest = true;
        if ((flags & kNoteOnRequest) != 0) engine.noteOnRequest = in.range(-1, 130);
        if ((flags & kNoteOffRequest) != 0) engine.noteOffRequest = in.range(-1, 130);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (__sanitizer_install_malloc_and_free_hooks != nullptr)
        __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
    pl::dsp::WavetableBank::get(); // built once, outside every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    // One engine for the run, prepared again for every input: a prepared
    // engine plays as a new one (EngineRender.AnEnginePreparedAgainRendersAsANewOne),
    // so a finding still replays from its input alone, and its buffers are
    // not made anew each time.
    static const auto player = std::make_unique<Player>();
    player->startInput();
    player->prepare(in);
    const int values = in.range(0, kMaxValues);
    for (int v = 0; v < values; ++v)
        player->setValue(in);

    while (!in.empty())
        switch (in.range(0, kNumCommands - 1))
        {
            case kBlock:
                player->block(in);
                break;
            case kSetValue:
                player->setValue(in);
                break;
            case kRequest:
                player->request(in);
                break;
            default:
                player->prepare(in);
                break;
        }
    return 0;
}
