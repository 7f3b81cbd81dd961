#pragma once

// A processor on a small library of its own (four patches a category, two
// factory categories empty, user patches in a scratch folder), whose surface
// talks to an in-process controller through a link of its own, on a clock
// the test moves. The settings file lies in a scratch folder of the rig's
// own and starts absent, so the takeover is SCALE.

#include "device/ControllerDevice.h"
#include "link/LinkRig.h"
#include "patches/Categories.h"
#include "processor/PluginProcessor.h"
#include "processor/Settings.h"
#include "support/ScratchSettings.h"
#include "support/TempFolder.h"
#include "surface/Surface.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace pl::test
{

// Patches in each factory category of the rig's bank.
inline int rigCategorySize(int category)
{
    if (category == 2 || category == 3) return 0;
    return category == 15 ? 5 : 4;
}

inline void rigBank(std::vector<Patch>& bank)
{
    for (int c = 0; c < kNumFactoryCategories; ++c)
        for (int i = 0; i < rigCategorySize(c); ++i)
        {
            auto p = Patch::init();
            p.name = juce::String(kCategoryShort[(size_t)c]) + " " + juce::String(i);
            p.category = c;
            p.isFactory = true;
            p.values[pid::f1_reso] = 0.05f * (float)(i + 1);
            bank.push_back(p);
        }
}

class InputRig
{
public:
    explicit InputRig(bool runThread = false)
    {
        SurfaceSetup setup;
        setup.link = link;
        if (!runThread) setup.clock = [c = clock] { return c->load(); };
        setup.startThread = runThread;
        processor = std::make_unique<PumicelightProcessor>(library, setup);
    }

    Surface& surface() const { return processor->getSurface(); }
    double now() const { return clock->load(); }
    void advance(double ms) { clock->store(clock->load() + ms); }
    SurfaceView view() const { return surface().makeView(now()); }

    // One round of the surface's loop after `ms`.
    void step(double ms)
    {
        advance(ms);
        surface().step(now());
    }

    // Runs what was posted to the message thread (this thread).
    static void dispatch()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    }

    float value(int param) const { return processor->getValue(param); }
    float norm(int param) const { return toNormalised(params()[(size_t)param], value(param)); }
    void setNorm(int param, float x) const { processor->setNormalised(param, x, false); }

    juce::ScopedJuceInitialiser_GUI juceLifetime;
    ScratchSettings settings;
    TempFolder userFolder;
    PatchLibrary library{userFolder.get(), rigBank};
    LinkRig linkRig;
    std::shared_ptr<ControllerLink> link{linkRig.makeLink()};
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(100000.0);
    std::unique_ptr<PumicelightProcessor> processor;
};

} // namespace pl::test
