/*
 * Shares one MIDI device between the clients of this process and decides which of them receives
 * its messages. primary is the client this process puts forward, while owner is the one that
 * messages go to; owner becomes null once an unforced arbitrate() finds another process's fresh
 * entry in the owner file. Each tick arbitrates, and some ticks also look for the ports again.
 * Client state and device state have separate locks, and file access and ownership callbacks
 * happen with the clients lock released.
 */
#include "surface/ControllerLink.h"

#include "surface/ControllerMessages.h"
#include "surface/ControllerProtocol.h"
#include "surface/OwnerFile.h"
#include "surface/SystemMidiPorts.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace pl
{

ControllerLink::Environment ControllerLink::Environment::system()
{
    return {std::make_shared<SystemMidiPorts>(), [] { return (double)juce::Time::currentTimeMillis(); },
            defaultOwnerFolder(), true};
}

std::shared_ptr<ControllerLink> ControllerLink::get()
{
    static std::mutex lock;
    // The weak pointer lets the link end with its last holder, and a later call then makes a new
    // one.
    static std::weak_ptr<ControllerLink> shared;
    const std::scoped_lock scoped(lock);
    auto link = shared.lock();
    if (link == nullptr)
    {
        link = std::make_shared<ControllerLink>(Environment::system());
        shared = link;
    }
    return link;
}

ControllerLink::ControllerLink(Environment env)
    : environment(std::move(env)), ownerFile(ownerFileIn(environment.ownerFolder))
{
    if (environment.runTimer) startTimer(kTimerIntervalMs);
    // Looks for the ports at once; the first rescan from the timer comes on the fifth tick, about
    // 1.5 s later.
    rescan();
}

ControllerLink::~ControllerLink()
{
    stopTimer();
    const juce::ScopedLock scoped(deviceLock);
    // The input's callback uses this object, so it is stopped before any member is destroyed.
    if (input != nullptr) input->stop();
    input.reset();
    output.reset();
}

juce::String ControllerLink::makeInstanceId()
{
    juce::Random random;
    random.setSeedRandomly();
    // Going through uint32 first prevents sign extension: a low half of -1 would otherwise widen
    // to 64 one-bits and wipe out the high half in the OR below.
    const auto high = (juce::uint64)(juce::uint32)random.nextInt();
    const auto low = (juce::uint64)(juce::uint32)random.nextInt();
    return juce::String::toHexString((juce::int64)((high << 32) | low)) +
           juce::String::toHexString(juce::Time::getHighResolutionTicks());
}

juce::String ControllerLink::addClient(Client& client, const juce::String& name)
{
    const auto id = makeInstanceId();
    {
        const juce::ScopedLock scoped(clientsLock);
        entries.push_back({&client, id, name});
        if (primary == nullptr) primary = &client;
    }
    // Not forced, so a client that merely joins does not take the controller from another process
    // whose entry is fresh.
    arbitrate(false);
    return id;
}

void ControllerLink::claim(Client& client)
{
    {
        const juce::ScopedLock scoped(clientsLock);
        if (!isRegistered(&client)) return;
        primary = &client;
    }
    arbitrate(true);
}

void ControllerLink::removeClient(Client& client)
{
    bool wasOwner = false;
    bool havePrimary = false;
    juce::StringArray removedIds;
    {
        const juce::ScopedLock scoped(clientsLock);
        // The ids are gathered before the erase because the owner file is compared with them at
        // the end. A client added twice has two.
        for (const auto& e : entries)
            if (e.client == &client) removedIds.add(e.id);
        std::erase_if(entries, [&](const Entry& e) { return e.client == &client; });
        // The most recently added of the remaining clients steps in.
        if (primary == &client) primary = entries.empty() ? nullptr : entries.back().client;
        if (owner == &client)
        {
            // Cleared here and not through makeOwner(), so the leaving client gets no ownership
            // callback.
            owner = nullptr;
            wasOwner = true;
        }
        havePrimary = primary != nullptr;
    }
    if (!wasOwner) return;
    // Force is needed: the file may still be fresh and carry the id just removed, which an
    // unforced pass would take for another process's and give way to.
    if (havePrimary) arbitrate(true);
    // Only a file that still names the client: another process may have
    // claimed the controller since the last tick.
    else if (removedIds.contains(readOwnerFile(ownerFile).id))
        ownerFile.deleteFile();
}

bool ControllerLink::isRegistered(const Client* client) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.client == client; });
}

// Has three outcomes. A fresh file with one of our ids is followed, or moved to the primary. A
// fresh file from elsewhere, or having no client to put forward, leaves this process without
// ownership. Otherwise, with a stale file or with force, the primary's id is written and it
// becomes owner. So an unforced pass waits while another process keeps its entry fresh, and takes
// over on the first pass that finds it stale.
void ControllerLink::arbitrate(bool force)
{
    Client* wanted = nullptr;
    juce::StringArray ids;
    juce::String wantedId, wantedName;
    {
        const juce::ScopedLock scoped(clientsLock);
        wanted = primary;
        for (const auto& e : entries)
        {
            ids.add(e.id);
            if (e.client == primary && wantedId.isEmpty())
            {
                wantedId = e.id;
                wantedName = e.name;
            }
        }
    }

    const auto file = readOwnerFile(ownerFile);
    const double now = environment.nowMs();
    const bool fresh = isFresh(file, now);
    const bool ours = file.id.isNotEmpty() && ids.contains(file.id);
    const bool yieldOrFollow = (fresh && !force) || wanted == nullptr;

    if (yieldOrFollow && fresh && ours)
    {
        Client* named = nullptr;
        double sinceWrite = 0.0;
        {
            const juce::ScopedLock scoped(clientsLock);
            otherOwnerName.clear();
            for (const auto& e : entries)
                if (e.id == file.id) named = e.client;
            // Decides when the entry is renewed. At 300 ms a tick that is the fourth tick after a
            // write: 900 ms is short of the 1000 ms heartbeat, 1200 ms is past it.
            sinceWrite = now - lastWriteTime;
        }
        // The file names one of our clients, but not the primary. Both are in this process, so the
        // entry moves over without waiting to go stale.
        if (wanted != nullptr && wanted != named)
        {
            writeOwner(wantedId, wantedName);
            makeOwner(wanted);
        }
        else
        {
            makeOwner(named);
            // The heartbeat that keeps the file fresh while we own the controller.
            if (sinceWrite >= kHeartbeatMs) writeOwner(file.id, file.name);
        }
    }
    else if (yieldOrFollow)
    {
        {
            const juce::ScopedLock scoped(clientsLock);
            otherOwnerName = fresh ? file.name : juce::String();
        }
        makeOwner(nullptr);
    }
    else
    {
        writeOwner(wantedId, wantedName);
        {
            const juce::ScopedLock scoped(clientsLock);
            otherOwnerName.clear();
        }
        makeOwner(wanted);
    }
}

void ControllerLink::writeOwner(const juce::String& id, const juce::String& name)
{
    writeOwnerFile(ownerFile, id, environment.nowMs(), name);
    // Whether or not the write worked: a folder we cannot write is not tried
    // again on every tick.
    const double now = environment.nowMs();
    const juce::ScopedLock scoped(clientsLock);
    lastWriteTime = now;
}

// Swaps the pointer under the lock and makes the calls after releasing it. The previous owner
// hears first, so the two are not both told they own the controller. Passing the present owner
// does nothing, which lets each tick call this freely.
void ControllerLink::makeOwner(Client* client)
{
    Client* previous = nullptr;
    {
        const juce::ScopedLock scoped(clientsLock);
        // A client removed since the caller looked is never made owner.
        if (client == owner || (client != nullptr && !isRegistered(client))) return;
        previous = owner;
        owner = client;
    }
    if (previous != nullptr) previous->controllerOwnershipChanged(false);
    if (client != nullptr) client->controllerOwnershipChanged(true);
}

void ControllerLink::tick()
{
    arbitrate(false);
    if (++tickCount % kTicksPerRescan == 0) rescan();
}

void ControllerLink::rescan()
{
    const auto findDevice = [](const juce::Array<juce::MidiDeviceInfo>& ports)
    {
        for (const auto& port : ports)
            if (port.name.containsIgnoreCase("Quorvane")) return port;
        return juce::MidiDeviceInfo();
    };
    // The ports are listed before the device lock is taken, so a sending thread does not wait for
    // the listing.
    const auto foundInput = findDevice(environment.ports->listInputs());
    const auto foundOutput = findDevice(environment.ports->listOutputs());

    bool changed = false;
    {
        const juce::ScopedLock scoped(deviceLock);
        if (input != nullptr && (foundInput.identifier.isEmpty() || foundInput.identifier != inputId))
        {
            input->stop();
            input.reset();
            inputOpen = false;
            inputId.clear();
            inputName.clear();
            changed = true;
        }
        if (output != nullptr && (foundOutput.identifier.isEmpty() || foundOutput.identifier != outputId))
        {
            output.reset();
            outputOpen = false;
            outputId.clear();
            changed = true;
        }
        // Runs after the closing step, so a port whose identifier changed is closed and reopened
        // in the same pass. If opening fails, input stays null and the next rescan tries again.
        if (input == nullptr && foundInput.identifier.isNotEmpty())
        {
            input = environment.ports->openInput(foundInput.identifier, *this);
            if (input != nullptr)
            {
                input->start();
                inputOpen = true;
                inputId = foundInput.identifier;
                inputName = foundInput.name;
                changed = true;
            }
        }
        if (output == nullptr && foundOutput.identifier.isNotEmpty())
        {
            output = environment.ports->openOutput(foundOutput.identifier);
            if (output != nullptr)
            {
                outputOpen = true;
                outputId = foundOutput.identifier;
                changed = true;
            }
        }
    }
    // Goes up once per pass, however many ports changed. It also shows a port closed and reopened
    // within one pass, which the open flags alone would not.
    if (changed) ++generation;
}

void ControllerLink::send(const std::uint8_t* data, int length)
{
    // A byte with its top bit set would end the message early on the wire
    // and the device would take the rest as other messages.
    if (length < 0 || (length > 0 && data == nullptr) ||
        std::any_of(data, data + length, [](std::uint8_t b) { return b >= 0x80; }))
        return;
    const juce::ScopedLock scoped(deviceLock);
    if (output == nullptr) return;
    output->sendNow(juce::MidiMessage::createSysExMessage(data, length));
}

void ControllerLink::sendRow(int display, int page, const std::uint8_t* rowData)
{
    if (!isValidRow(display, page) || rowData == nullptr) return;
    // Bytes 0 to 5 hold the three id bytes, the command, the display and the page, so the packed
    // row starts at 6. Row bytes can have their top bit set, which send() refuses, hence the
    // packing.
    std::array<std::uint8_t, kDisplayRowMessageSize> message;
    std::copy(std::begin(kControllerSysExId), std::end(kControllerSysExId), message.begin());
    message[3] = kDisplayRowCommand;
    message[4] = (std::uint8_t)display;
    message[5] = (std::uint8_t)page;
    packRow(rowData, message.data() + 6);
    send(message.data(), (int)message.size());
}

void ControllerLink::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    if (!isControllerMessage(message)) return;
    // The lock is held through the call, so removeClient() on another thread waits until a message
    // in progress has been handled.
    const juce::ScopedLock scoped(clientsLock);
    if (owner != nullptr) owner->controllerMessage(message);
}

ControllerLink::Client* ControllerLink::getOwner() const
{
    const juce::ScopedLock scoped(clientsLock);
    return owner;
}

ControllerLink::Client* ControllerLink::getPrimary() const
{
    const juce::ScopedLock scoped(clientsLock);
    return primary;
}

juce::String ControllerLink::getOtherOwnerName() const
{
    const juce::ScopedLock scoped(clientsLock);
    return otherOwnerName;
}

juce::String ControllerLink::getInputName() const
{
    const juce::ScopedLock scoped(deviceLock);
    return inputName;
}

juce::String ControllerLink::getClientId(const Client& client) const
{
    const juce::ScopedLock scoped(clientsLock);
    // For a client added twice this is the first id, the same one arbitrate() picks for the
    // primary.
    for (const auto& e : entries)
        if (e.client == &client) return e.id;
    return {};
}

} // namespace pl
