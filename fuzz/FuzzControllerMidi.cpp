// Any stream of MIDI messages from the controller's side: through the link's
// ports (as the MIDI input thread hands them over) and through the host's
// MIDI (as the audio thread finds them), interleaved with passes of the
// surface's loop on a clock the target moves. One processor lives for the
// whole run. After every command the parameters must be legal and the
// surface's state in range; after every pass the published frames must hold
// only their display's rows, and the rows the device received must stay
// within the transfer's token bucket.

#include "ControllerStream.h"
#include "SurfaceHarness.h"

#include <cstdlib>
#include <memory>

namespace
{

constexpr const char* kTarget = "fuzz-controller-midi";

pl::fuzz::SurfaceHarness& harness()
{
    static pl::fuzz::SurfaceHarness instance(kTarget, false);
    return instance;
}

// A message built from exactly these bytes, so that a read past its end
// lands outside its allocation (the framework keeps up to eight bytes inside
// the message itself; a longer one gets a block of its exact size).
juce::MidiMessage messageOf(const std::vector<std::uint8_t>& bytes)
{
    return juce::MidiMessage(bytes.data(), (int)bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pl::fuzz::useScratchHome(kTarget);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    using namespace pl::fuzz::controller;
    using fuzz::require;
    auto& h = harness();
    auto& surface = h.surface();
    fuzz::ByteReader in(data, size);
    h.emptyUserFolder();
    fuzz::BucketModel bucket;
    bucket.start(h.now());

    // Every input starts with the device plugged in and owned by this
    // instance, as a session does.
    if (!h.ports->inputIsOpen() || !h.ports->outputIsOpen()) h.setPlugged(true);

    while (!in.empty())
    {
        switch (in.range(0, kNumCommands - 1))
        {
            case kFromDevice:
                h.ports->deliver(messageOf(readMessage(in)));
                break;
            case kFromHost:
            {
                const auto bytes = readMessage(in);
                juce::MidiBuffer midi;
                midi.addEvent(bytes.data(), (int)bytes.size(), 0);
                h.processor->processBlock(h.buffer, midi);
                // The audio thread's way in for SysEx, on a copy of exactly
                // the message's data.
                if (bytes.size() >= 2 && bytes.front() == 0xf0)
                {
                    const auto length = bytes.size() - (bytes.back() == 0xf7 ? 2 : 1);
                    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[std::max<size_t>(length, 1)]);
                    std::copy(bytes.begin() + 1, bytes.begin() + 1 + (long)length, copy.get());
                    surface.handleSysEx(copy.get(), (int)length);
                }
                break;
            }
            case kStep:
            {
                h.advance(in.range(0, kMaxStepMs));
                const int before = h.rowsOnDevice();
                const int refreshBefore = surface.getTransfer().getRefreshIndex();
                surface.step(h.now());
                bucket.pass(h.now(), h.rowsOnDevice() - before,
                            surface.getTransfer().getRefreshIndex() != refreshBefore);
                fuzz::requirePublishedFrames(surface);
                break;
            }
            case kPlug:
                h.setPlugged(!h.ports->inputIsOpen());
                break;
            default:
                h.dispatch();
                break;
        }
        fuzz::requireLegalParameters(*h.processor);
        fuzz::requireSurfaceInRange(surface, h.now());
    }
    h.dispatch();
    fuzz::requireLegalParameters(*h.processor);
    return 0;
}
