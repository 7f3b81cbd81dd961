#pragma once

// A controller link on a clock the test moves, with an owner folder of its
// own and in-process ports with a device model behind them; and a client
// that records what the link tells it.

#include "device/DevicePorts.h"
#include "support/TempFolder.h"
#include "surface/ControllerLink.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace pl::test
{

class RecordingClient : public ControllerLink::Client
{
public:
    void controllerMessage(const juce::MidiMessage& message) override
    {
        ++messageCount;
        if (removed) ++messagesAfterRemoval;
        const std::scoped_lock scoped(lock);
        lastMessage = message;
    }

    void controllerOwnershipChanged(bool owned) override
    {
        isOwner = owned;
        const std::scoped_lock scoped(lock);
        changes.push_back(owned);
    }

    std::vector<bool> takeChanges()
    {
        const std::scoped_lock scoped(lock);
        return std::exchange(changes, {});
    }

    juce::MidiMessage getLastMessage()
    {
        const std::scoped_lock scoped(lock);
        return lastMessage;
    }

    std::atomic<int> messageCount{0};
    std::atomic<int> messagesAfterRemoval{0};
    std::atomic<bool> isOwner{false};
    std::atomic<bool> removed{false};

private:
    std::mutex lock;
    std::vector<bool> changes;
    juce::MidiMessage lastMessage;
};

class LinkRig
{
public:
    LinkRig() { ports->plugIn(); }

    std::unique_ptr<ControllerLink> makeLink() const
    {
        return std::make_unique<ControllerLink>(ControllerLink::Environment{
            ports, [clock = clock] { return clock->load(); }, folder.get(), false});
    }

    void advance(double ms) { clock->store(clock->load() + ms); }
    double now() const { return clock->load(); }
    juce::File ownerFile() const { return folder.child("owner.txt"); }

    TempFolder folder;
    std::shared_ptr<DevicePorts> ports = std::make_shared<DevicePorts>();
    // Any plausible time since the epoch; only differences matter.
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(1.7e12);
};

} // namespace pl::test
