#pragma once

// A processor with its editor, on a controller link whose in-process ports
// the test plugs in and out, with an owner folder of its own and a link
// clock and surface that the test steps (no threads, no timers of theirs).
// The settings file lies in a scratch folder of each test's own, so every
// test starts without one.

#include "device/DevicePorts.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "processor/Settings.h"
#include "support/ScratchSettings.h"
#include "support/TempFolder.h"
#include "surface/Surface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace pl::test
{

inline void dispatchPendingMessages()
{
    for (int i = 0; i < 500 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

struct SharedLink
{
    TempFolder folder;
    std::shared_ptr<DevicePorts> ports = std::make_shared<DevicePorts>();
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(1.7e12);
    std::shared_ptr<ControllerLink> link = std::make_shared<ControllerLink>(
        ControllerLink::Environment{ports, [c = clock] { return c->load(); }, folder.get(), false});

    // One discovery pass: the link looks for ports every fifth 300 ms tick.
    void discoveryPass()
    {
        for (int i = 0; i < ControllerLink::kTicksPerRescan; ++i)
        {
            clock->store(clock->load() + ControllerLink::kTimerIntervalMs);
            link->tick();
        }
    }
};

struct Instance
{
    explicit Instance(SharedLink& shared)
        : processor(PatchLibrary::get(), SurfaceSetup{shared.link, [] { return 1000.0; }, false})
    {
    }

    PumicelightEditor& openEditor()
    {
        editor = std::make_unique<PumicelightEditor>(processor);
        return *editor;
    }

    PumicelightProcessor processor;
    std::unique_ptr<PumicelightEditor> editor;
};

class ShellTest : public ::testing::Test
{
protected:
    static juce::String savedSetting(const juce::String& key)
    {
        return Settings::get().getString(key, "<missing>");
    }

    ScratchSettings settings;
};

} // namespace pl::test
