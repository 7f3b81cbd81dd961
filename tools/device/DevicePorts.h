#pragma once

// MIDI ports inside the process with a ControllerDevice behind them: the
// link finds, opens and talks to them as it would to the hardware, and a test
// plugs the device in, pulls it out, makes ports fail to open and works the
// device's controls.
//
// Thread-safe: the link lists and opens ports on its thread, sends from
// surface threads, and deliver() may run on any thread (it plays the MIDI
// input thread). stop() on an open input waits for a delivery in progress.

#include "device/ControllerDevice.h"
#include "surface/MidiPorts.h"

#include <functional>
#include <mutex>

namespace pl
{

class DevicePorts : public MidiPorts
{
public:
    struct Names
    {
        juce::String name = "Quorvane Controller MIDI 1";
        juce::String inputId = "quorvane-in";
        juce::String outputId = "quorvane-out";
    };

    void plugIn(const Names& names);
    void plugIn() { plugIn(Names{}); }
    void unplug();
    // A port of some other device, listed before the controller's.
    void addOtherPorts(const juce::String& name, const juce::String& identifier);
    // While set, opening the controller's input or output fails.
    void setOpensFail(bool inputFails, bool outputFails);

    // Sends a message from the device to the link, as the MIDI input thread
    // would. False when the link's input is not open and started.
    bool deliver(const juce::MidiMessage& message);

    // Runs `use` on the device while no message reaches it.
    void withDevice(const std::function<void(ControllerDevice&)>& use);

    // The last message the link sent to the device, as it went out.
    juce::MidiMessage lastSentToDevice() const;

    int inputOpens() const;
    int outputOpens() const;
    bool inputIsOpen() const;
    bool outputIsOpen() const;

    juce::Array<juce::MidiDeviceInfo> listInputs() override;
    juce::Array<juce::MidiDeviceInfo> listOutputs() override;
    std::unique_ptr<Input> openInput(const juce::String& identifier,
                                     juce::MidiInputCallback& callback) override;
    std::unique_ptr<Output> openOutput(const juce::String& identifier) override;

private:
    class DeviceInput;
    class DeviceOutput;

    mutable std::mutex stateLock;
    std::mutex deliveryLock; // taken before stateLock
    ControllerDevice device;
    juce::MidiMessage lastSent;
    Names names;
    bool pluggedIn = false;
    juce::Array<juce::MidiDeviceInfo> otherInputs, otherOutputs;
    bool inputFails = false, outputFails = false;
    juce::MidiInputCallback* callback = nullptr;
    bool started = false;
    bool outputOpen = false;
    int inputOpenCount = 0, outputOpenCount = 0;
};

} // namespace pl
