// Sequences of pots, buttons, encoder turns and clicks, replica knobs with
// any value, waits, and patch loads and state restores from the message
// thread, through the surface's public interface while its own thread runs
// on a clock the target moves. This thread plays the message thread and,
// for device messages, the MIDI input thread. One processor lives for the
// whole run. Properties: those of the controller target (legal parameters,
// the state in range, frames of their display's rows, the transfer within
// its token bucket over the input), and no deadlock: a watchdog stops the
// run when an operation has not finished within kStuckSeconds.

#include "ControllerStream.h"
#include "SurfaceHarness.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

constexpr const char* kTarget = "fuzz-surface-script";
constexpr int kStuckSeconds = 10;

pl::fuzz::SurfaceHarness& harness()
{
    static pl::fuzz::SurfaceHarness instance(kTarget, true);
    return instance;
}

// The operation in progress, and how many have finished. A thread of its own
// watches them: an operation that takes kStuckSeconds is a deadlock (a pass
// of the loop takes milliseconds even under the sanitizers).
std::atomic<int> currentOp{-1};
std::atomic<std::uint64_t> finishedOps{0};

void watch()
{
    std::uint64_t seen = 0;
    int stuckFor = 0;
    for (;;)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto finished = finishedOps.load();
        const bool busy = currentOp.load() >= 0;
        stuckFor = busy && finished == seen ? stuckFor + 1 : 0;
        seen = finished;
        if (stuckFor >= kStuckSeconds)
        {
            std::fprintf(stderr, "\n*** property broken: operation %d has not finished in %d s (deadlock)\n",
                         currentOp.load(), kStuckSeconds);
            std::abort();
        }
    }
}

// One pass of the surface's own thread at the clock's new time.
void waitForPass(pl::fuzz::SurfaceHarness& h)
{
    auto& surface = h.surface();
    const auto before = surface.getFrameCounter();
    surface.notify();
    while (surface.getFrameCounter() == before)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        surface.notify();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pl::fuzz::useScratchHome(kTarget);
    std::thread(watch).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    using namespace pl::fuzz::controller;
    using namespace pl::fuzz::controller::script;
    using fuzz::require;
    auto& h = harness();
    auto& surface = h.surface();
    auto& processor = *h.processor;
    fuzz::ByteReader in(data, size);
    h.emptyUserFolder();

    std::vector<juce::MemoryBlock> kept;
    // Over the whole input the device gets at most a full bucket, what the
    // clock's advance refills, one display beyond, and the slow refresh.
    const int rowsBefore = h.rowsOnDevice();
    double waited = 0.0;
    int passes = 0;

    while (!in.empty())
    {
        const int op = in.range(0, kNumOps - 1);
        currentOp = op;
        switch (op)
        {
            case kPotOp:
            {
                const int pot = in.range(-2, 33);
                surface.pot(pot, in.range(-20, 150));
                break;
            }
            case kButtonOp:
            {
                const int number = in.range(0, 30);
                surface.button(number, (in.u8() & 1) != 0);
                break;
            }
            case kEncoderOp:
                surface.encoder((int)(std::int8_t)in.u8());
                break;
            case kClickOp:
                surface.encoderClick();
                break;
            case kGuiPotOp:
            {
                const int pot = in.range(-2, 33);
                const float value = in.f32();
                surface.guiSetPot(pot, value, (in.u8() & 1) != 0);
                break;
            }
            case kWaitOp:
            {
                const int ms = in.range(0, kMaxWaitMs);
                h.advance(ms);
                waited += ms;
                waitForPass(h);
                ++passes;
                fuzz::requirePublishedFrames(surface);
                break;
            }
            case kLoadOp:
            {
                const int category = in.range(-2, kNumCategories + 1);
                processor.loadPatch(category, in.range(-2, 40));
                break;
            }
            case kRestoreOp:
            {
                const int pick = in.range(0, kKeptStates);
                if (pick < (int)kept.size())
                    processor.setStateInformation(kept[(size_t)pick].getData(),
                                                  (int)kept[(size_t)pick].getSize());
                else
                {
                    const auto bytes = in.bytes((size_t)in.range(0, kMaxStateBytes));
                    processor.setStateInformation(bytes.data(), (int)bytes.size());
                }
                break;
            }
            case kKeepStateOp:
                if ((int)kept.size() < kKeptStates)
                {
                    kept.emplace_back();
                    processor.getStateInformation(kept.back());
                }
                break;
            case kPageOp:
            {
                const int which = in.range(0, 2);
                const int value = in.range(-5, 50);
                if (which == 0) surface.selectPage(value);
                if (which == 1) surface.setBank(value);
                if (which == 2) surface.setTakeover(value);
                break;
            }
            case kDeviceOp:
            {
                const auto bytes = readMessage(in);
                h.ports->deliver(juce::MidiMessage(bytes.data(), (int)bytes.size()));
                break;
            }
            default:
                h.dispatch();
                break;
        }
        fuzz::requireLegalParameters(processor);
        fuzz::requireSurfaceInRange(surface, h.now());
        currentOp = -1;
        finishedOps.fetch_add(1);
    }
    h.dispatch();
    fuzz::requireLegalParameters(processor);

    // The thread also runs on its own (it wakes on input and after its
    // waits), but only the clock's advance refills the bucket; its passes at
    // one time share one refresh row.
    const int rows = h.rowsOnDevice() - rowsBefore;
    const double allowance = fuzz::BucketModel::kBurst + fuzz::BucketModel::kOneDisplay +
                             waited * fuzz::BucketModel::kRate + (passes + 1);
    require(rows <= allowance, "the transfer sent more rows than its token bucket holds");
    return 0;
}
