/*
 * Plays both sides of a MIDI connection in memory. openInput() and openOutput() hand out port
 * objects that refer back to this DevicePorts, so they must be destroyed before it; their
 * destructors free the port for the next open. Sent messages go straight into the device model
 * under stateLock, while deliver() calls the registered callback with only deliveryLock held.
 * Unplugging just clears a flag: open ports stay open, but nothing passes through them until the
 * device is plugged in again.
 */
#include "device/DevicePorts.h"

namespace pl
{

class DevicePorts::DeviceInput : public MidiPorts::Input
{
public:
    explicit DeviceInput(DevicePorts& ports) : ports(ports) {}

    ~DeviceInput() override
    {
        // Stopping first waits out a delivery in progress and refuses new ones, so the callback is
        // no longer in use when it is cleared and its owner may go away.
        stop();
        const std::scoped_lock scoped(ports.stateLock);
        ports.callback = nullptr;
    }

    void start() override
    {
        const std::scoped_lock scoped(ports.stateLock);
        ports.started = true;
    }

    void stop() override
    {
        // Taking deliveryLock as well is what makes this wait for a running callback. A callback
        // must therefore not stop or destroy its own input, as the mutex is not recursive.
        const std::scoped_lock scoped(ports.deliveryLock, ports.stateLock);
        ports.started = false;
    }

private:
    DevicePorts& ports;
};

class DevicePorts::DeviceOutput : public MidiPorts::Output
{
public:
    explicit DeviceOutput(DevicePorts& ports) : ports(ports) {}

    ~DeviceOutput() override
    {
        const std::scoped_lock scoped(ports.stateLock);
        ports.outputOpen = false;
    }

    void sendNow(const juce::MidiMessage& message) override
    {
        const std::scoped_lock scoped(ports.stateLock);
        if (!ports.pluggedIn) return;
        // Recorded before the device judges it, so a message the device ignores is remembered too.
        ports.lastSent = message;
        ports.device.receive(message);
    }

private:
    DevicePorts& ports;
};

void DevicePorts::plugIn(const Names& newNames)
{
    const std::scoped_lock scoped(stateLock);
    names = newNames;
    pluggedIn = true;
}

void DevicePorts::unplug()
{
    const std::scoped_lock scoped(stateLock);
    pluggedIn = false;
}

void DevicePorts::addOtherPorts(const juce::String& name, const juce::String& identifier)
{
    const std::scoped_lock scoped(stateLock);
    otherInputs.add({name, identifier + "-in"});
    otherOutputs.add({name, identifier + "-out"});
}

void DevicePorts::setOpensFail(bool newInputFails, bool newOutputFails)
{
    const std::scoped_lock scoped(stateLock);
    inputFails = newInputFails;
    outputFails = newOutputFails;
}

bool DevicePorts::deliver(const juce::MidiMessage& message)
{
    const std::scoped_lock delivering(deliveryLock);
    juce::MidiInputCallback* target = nullptr;
    {
        const std::scoped_lock scoped(stateLock);
        if (!pluggedIn || !started) return false;
        // The callback is copied out and stateLock released before the call, so that the callback
        // can send to the device or query the ports without deadlocking.
        target = callback;
    }
    if (target == nullptr) return false;
    // There is no juce::MidiInput behind these ports, so the source argument is null.
    target->handleIncomingMidiMessage(nullptr, message);
    return true;
}

void DevicePorts::withDevice(const std::function<void(ControllerDevice&)>& use)
{
    const std::scoped_lock scoped(stateLock);
    // `use` runs with stateLock held and must not call back into this object.
    use(device);
}

juce::MidiMessage DevicePorts::lastSentToDevice() const
{
    const std::scoped_lock scoped(stateLock);
    return lastSent;
}

int DevicePorts::inputOpens() const
{
    const std::scoped_lock scoped(stateLock);
    return inputOpenCount;
}

int DevicePorts::outputOpens() const
{
    const std::scoped_lock scoped(stateLock);
    return outputOpenCount;
}

bool DevicePorts::inputIsOpen() const
{
    const std::scoped_lock scoped(stateLock);
    return callback != nullptr;
}

bool DevicePorts::outputIsOpen() const
{
    const std::scoped_lock scoped(stateLock);
    return outputOpen;
}

juce::Array<juce::MidiDeviceInfo> DevicePorts::listInputs()
{
    const std::scoped_lock scoped(stateLock);
    auto list = otherInputs;
    if (pluggedIn) list.add({names.name, names.inputId});
    return list;
}

juce::Array<juce::MidiDeviceInfo> DevicePorts::listOutputs()
{
    const std::scoped_lock scoped(stateLock);
    auto list = otherOutputs;
    if (pluggedIn) list.add({names.name, names.outputId});
    return list;
}

std::unique_ptr<MidiPorts::Input> DevicePorts::openInput(const juce::String& identifier,
                                                         juce::MidiInputCallback& newCallback)
{
    const std::scoped_lock scoped(stateLock);
    if (!pluggedIn || inputFails || identifier != names.inputId || callback != nullptr) return nullptr;
    callback = &newCallback;
    // A fresh input delivers nothing until start() is called.
    started = false;
    ++inputOpenCount;
    return std::make_unique<DeviceInput>(*this);
}

std::unique_ptr<MidiPorts::Output> DevicePorts::openOutput(const juce::String& identifier)
{
    const std::scoped_lock scoped(stateLock);
    if (!pluggedIn || outputFails || identifier != names.outputId || outputOpen) return nullptr;
    outputOpen = true;
    ++outputOpenCount;
    return std::make_unique<DeviceOutput>(*this);
}

} // namespace pl
