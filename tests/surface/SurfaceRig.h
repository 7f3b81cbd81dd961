#pragma once

// A processor whose surface talks to an in-process controller through a link
// of its own, on a clock the test moves. The surface's thread is started only
// when asked; otherwise the test steps the loop itself.

#include "device/ControllerDevice.h"
#include "link/LinkRig.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace juce
{
// The framework's own: runs one message of the message thread's queue.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace pl::test
{

class SurfaceRig
{
public:
    explicit SurfaceRig(bool runThread = false)
    {
        SurfaceSetup setup;
        setup.link = link;
        if (!runThread) setup.clock = [c = clock] { return c->load(); };
        setup.startThread = runThread;
        processor = std::make_unique<PumicelightProcessor>(PatchLibrary::get(), setup);
    }

    Surface& surface() const { return processor->getSurface(); }
    double now() const { return clock->load(); }

    // Moves the clock and runs one round of the loop.
    void step(double advanceMs)
    {
        clock->store(clock->load() + advanceMs);
        surface().step(clock->load());
    }

    // Runs what was posted to the message thread (this thread).
    static void dispatch()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    }

    int rowsOnDevice() const
    {
        int rows = 0;
        linkRig.ports->withDevice([&](ControllerDevice& device) { rows = device.rowsReceived(); });
        return rows;
    }

    // Displays whose frame on the device differs from the published one.
    int displaysDifferingFromPublished() const
    {
        Surface::Frames published;
        surface().copyFrames(published);
        int differing = 0;
        linkRig.ports->withDevice(
            [&](ControllerDevice& device)
            {
                for (int d = 0; d < kNumDisplays; ++d)
                    if (std::memcmp(device.frame(d), published[(size_t)d].data(),
                                    (size_t)device.frameBytes(d)) != 0)
                        ++differing;
            });
        return differing;
    }

    // Closes both ports, then opens them again as the given failures allow;
    // each rescan that changes something moves the link's generation on.
    void reopenPorts(bool inputFails, bool outputFails)
    {
        linkRig.ports->unplug();
        link->rescan();
        linkRig.ports->setOpensFail(inputFails, outputFails);
        linkRig.ports->plugIn();
        link->rescan();
    }

    juce::ScopedJuceInitialiser_GUI juceLifetime;
    LinkRig linkRig;
    std::shared_ptr<ControllerLink> link{linkRig.makeLink()};
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(100000.0);
    std::unique_ptr<PumicelightProcessor> processor;
};

} // namespace pl::test
