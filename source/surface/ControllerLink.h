#pragma once

// The process's one link to the Quorvane Controller. It finds the device's
// MIDI ports by name and keeps them open, forwards what the device sends to
// the one client that owns the controller, sends display rows and the
// heartbeat to the device, and settles which client owns the controller:
// among the instances of this process, and with other processes (other
// instances, the maker's other products) through the owner file.
//
// Threads:
// - message thread: get(), the constructor and destructor, addClient,
//   claim, removeClient, arbitrate, rescan and the timer's tick;
// - MIDI input thread: handleIncomingMidiMessage, which calls the owner's
//   controllerMessage while holding the clients lock;
// - surface threads: send and sendRow, serialised by the device lock;
// - any thread: the read-only state (isInputOpen ... getInputName).
// controllerOwnershipChanged is called on the message thread, without the
// clients lock held. Nothing here takes the device lock while holding the
// clients lock.

#include "surface/MidiPorts.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pl
{

class ControllerLink : public juce::MidiInputCallback, private juce::Timer
{
public:
    // What the link calls: the surface of one processor.
    class Client
    {
    public:
        virtual ~Client() = default;
        // MIDI input thread, under the clients lock; only controller messages.
        virtual void controllerMessage(const juce::MidiMessage& message) = 0;
        // Message thread.
        virtual void controllerOwnershipChanged(bool owned) = 0;
    };

    // What the link runs on. The defaults are the program's: the system's
    // MIDI ports, the wall clock, the owner file in the user's
    // application-data folder, and the link's own 300 ms timer. Tests and
    // tools give their own device, clock and folder, and drive tick() when
    // there is no timer.
    struct Environment
    {
        std::shared_ptr<MidiPorts> ports;
        std::function<double()> nowMs; // milliseconds since the epoch
        juce::File ownerFolder;
        bool runTimer = true;

        static Environment system();
    };

    static constexpr int kTimerIntervalMs = 300;
    static constexpr int kTicksPerRescan = 5;
    static constexpr double kHeartbeatMs = 1000.0;

    // The process's link, made (timer started, ports looked for) when no
    // processor holds one any more.
    static std::shared_ptr<ControllerLink> get();

    explicit ControllerLink(Environment environment);
    ~ControllerLink() override;

    // The client joins with a new instance id, and becomes primary if there
    // is none; then arbitrates. Returns the id. `name` goes into the owner
    // file when the client owns the controller.
    juce::String addClient(Client& client, const juce::String& name = "Pumicelight");
    // The user touched this client's editor: it is to own the controller now.
    void claim(Client& client);
    // Call once the client will handle nothing more; after it returns the
    // link never calls the client again.
    void removeClient(Client& client);

    void arbitrate(bool force);
    void rescan();
    // One timer tick: arbitration, and discovery every fifth tick.
    void tick();

    // Sends F0, the bytes (all below 0x80), F7 at once; nothing while the
    // output is closed.
    void send(const std::uint8_t* data, int length);
    // One page of a display's frame (128 bytes, bit 0 the top row) as a
    // display-row message; nothing for a display or page that does not exist.
    void sendRow(int display, int page, const std::uint8_t* rowData);

    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;

    bool isInputOpen() const noexcept { return inputOpen.load(); }
    bool isOutputOpen() const noexcept { return outputOpen.load(); }
    std::uint64_t getGeneration() const noexcept { return generation.load(); }
    Client* getOwner() const;
    Client* getPrimary() const;
    juce::String getOtherOwnerName() const;
    juce::String getInputName() const;
    // The client's instance id; empty when it is not registered.
    juce::String getClientId(const Client& client) const;
    juce::File getOwnerFile() const { return ownerFile; }

private:
    struct Entry
    {
        Client* client;
        juce::String id;
        juce::String name;
    };

    void timerCallback() override { tick(); }
    void makeOwner(Client* client);
    void writeOwner(const juce::String& id, const juce::String& name);
    bool isRegistered(const Client* client) const;
    static juce::String makeInstanceId();

    const Environment environment;
    const juce::File ownerFile;

    juce::CriticalSection clientsLock;
    std::vector<Entry> entries;
    Client* primary = nullptr;
    Client* owner = nullptr;
    juce::String otherOwnerName;
    double lastWriteTime = 0.0;

    int tickCount = 0;

    juce::CriticalSection deviceLock;
    std::unique_ptr<MidiPorts::Input> input;
    std::unique_ptr<MidiPorts::Output> output;
    juce::String inputId, outputId, inputName;
    std::atomic<bool> inputOpen{false}, outputOpen{false};
    std::atomic<std::uint64_t> generation{0};
};

} // namespace pl
