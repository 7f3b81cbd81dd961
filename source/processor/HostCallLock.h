#pragma once

// Inside a plug-in on Linux the framework runs a message thread of its own,
// while the host calls us (construction, preparation, state, programs,
// destruction) on threads of the host's. Our timer, the parameter tree's
// timer and everything posted run on that message thread and share the undo
// manager, the parameter tree and the current-patch record with those calls;
// neither the undo manager nor the tree may be touched from two threads at
// once. Holding the message manager's lock for the length of a host call
// keeps the two apart exactly as if the call ran on the message thread.
//
// On the message thread itself (the stand-alone application, a host that
// calls from its message thread, most tests) it holds nothing.

#include <juce_events/juce_events.h>

#include <optional>

namespace pl
{

class HostCallLock
{
public:
    enum class Start
    {
        locked,
        unlocked
    };

    explicit HostCallLock(Start start = Start::locked)
    {
        if (start == Start::locked) lock();
    }

    // Takes the lock unless this thread is the message thread, already holds
    // the lock, or there is no message manager to hold (then no message
    // thread runs either). Blocks until the message thread is between two
    // messages.
    void lock()
    {
        if (held.has_value()) return;
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (manager == nullptr || manager->isThisTheMessageThread() ||
            manager->currentThreadHasLockedMessageManager())
            return;
        held.emplace();
    }

    bool isHeld() const noexcept { return held.has_value(); }

private:
    std::optional<juce::MessageManagerLock> held;

    JUCE_DECLARE_NON_COPYABLE(HostCallLock)
};

} // namespace pl
