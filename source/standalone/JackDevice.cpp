/*
 * Presents the clients of a JACK server as audio devices and runs the program's own client against
 * the chosen ones. Scanning uses a short-lived client; a JackDevice opens a lasting one and
 * registers its ports on construction. open() then activates and connects it, and start() hands
 * over the audio callback, which it ignores while the device is closed. Connection changes and
 * server loss arrive as JACK notifications that only trigger an async update, so the message
 * thread does the work. It shares the callback and the active channels with process() through
 * callbackLock.
 */
#include "standalone/JackDevice.h"

namespace pl
{
namespace
{

// The client names of a server's audio ports, each once, in the server's
// order: those with output ports (`outputs`) or with input ports.
juce::StringArray audioClients(const JackLibrary& jack, jack_client_t* client, bool outputs)
{
    juce::StringArray names;
    // JACK returns null when no port matches, otherwise an array ending in a null pointer.
    if (const char** ports = jack.get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                            outputs ? JackPortIsOutput : JackPortIsInput))
    {
        for (auto** p = ports; *p != nullptr; ++p)
        {
            // Port names read "client:port", so "system:capture_1" and "system:capture_2" both
            // give "system", which is listed once.
            const auto name = juce::String::fromUTF8(*p).upToFirstOccurrenceOf(":", false, false);
            if (!JackDeviceType::isOurClient(name)) names.addIfNotAlreadyThere(name);
        }
        jack.free(ports);
    }
    return names;
}

jack_client_t* openClient(const JackLibrary& jack, const char* name)
{
    jack_status_t status{};
    // JackNoStartServer makes the open fail rather than launch a server, so a scan does not start
    // one as a side effect.
    return jack.client_open(name, JackNoStartServer, &status);
}

} // namespace

//==============================================================================
JackDeviceType::JackDeviceType() : juce::AudioIODeviceType(kTypeName)
{
}

bool JackDeviceType::isOurClient(const juce::String& clientName)
{
    if (clientName == kClientName) return true;
    const auto suffix = clientName.fromFirstOccurrenceOf(juce::String(kClientName) + "-", false, false);
    // "Pumicelight-01" passes because "01" is all digits, while "Pumicelight-scan" does not. The
    // empty check is needed since containsOnly() is true for an empty string.
    return clientName.startsWith(juce::String(kClientName) + "-") && suffix.isNotEmpty() &&
           suffix.containsOnly("0123456789");
}

void JackDeviceType::scanForDevices()
{
    // Cleared before anything can fail, so a server that has gone leaves empty lists, not old
    // names.
    inputNames.clear();
    outputNames.clear();
    const auto* jack = JackLibrary::get();
    if (jack == nullptr) return;
    if (auto* client = openClient(*jack, "Pumicelight-scan"))
    {
        // The direction flips here: a client with output ports is a source for us, so it is listed
        // as an input device.
        inputNames = audioClients(*jack, client, true);
        outputNames = audioClients(*jack, client, false);
        jack->client_close(client);
    }
}

juce::StringArray JackDeviceType::getDeviceNames(bool wantInputNames) const
{
    return wantInputNames ? inputNames : outputNames;
}

int JackDeviceType::getDefaultDeviceIndex(bool) const
{
    return 0;
}

int JackDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const
{
    // Matched by client name against the last scan; a name no longer listed gives -1, as does a
    // device of another type.
    if (auto* d = dynamic_cast<JackDevice*>(device))
        return asInput ? inputNames.indexOf(d->inputClient) : outputNames.indexOf(d->outputClient);
    return -1;
}

juce::AudioIODevice* JackDeviceType::createDevice(const juce::String& outputDeviceName,
                                                  const juce::String& inputDeviceName)
{
    const auto* jack = JackLibrary::get();
    // One known name is enough, so a device may be input only or output only. The lists come from
    // scanForDevices(), so before a scan this returns null.
    if (jack == nullptr || (!inputNames.contains(inputDeviceName) && !outputNames.contains(outputDeviceName)))
        return nullptr;
    // The lambda captures this type, which therefore has to outlive the device.
    return new JackDevice(*jack, inputDeviceName, outputDeviceName, [this] { callDeviceChangeListeners(); });
}

//==============================================================================
JackDevice::JackDevice(const JackLibrary& library, const juce::String& inputClientName,
                       const juce::String& outputClientName, std::function<void()> onChannelsChanged)
    : juce::AudioIODevice(outputClientName.isEmpty() ? inputClientName : outputClientName,
                          JackDeviceType::kTypeName),
      inputClient(inputClientName), outputClient(outputClientName), jack(library),
      channelsChanged(std::move(onChannelsChanged))
{
    client = openClient(jack, JackDeviceType::kClientName);
    // Without a server the object still exists, with no client and no ports: the queries answer
    // empty or 0 and open() reports the error.
    if (client == nullptr) return;

    // As the framework does: an input port for each of the input client's
    // outputs, an output port for each of the output client's inputs.
    const auto registerAudio =
        [this](std::vector<jack_port_t*>& ports, int count, const char* prefix, unsigned long flags)
    {
        for (int i = 1; i <= count; ++i)
            if (auto* port = jack.port_register(client, (prefix + juce::String(i)).toRawUTF8(),
                                                JACK_DEFAULT_AUDIO_TYPE, flags, 0))
                ports.push_back(port);
    };
    registerAudio(inputPorts, getInputChannelNames().size(), "in_", JackPortIsInput);
    registerAudio(outputPorts, getOutputChannelNames().size(), "out_", JackPortIsOutput);
    midiPort =
        jack.port_register(client, JackDeviceType::kMidiPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // Sized for every port now, so that process() can fill them without allocating on the audio
    // thread.
    inputData.resize(inputPorts.size());
    outputData.resize(outputPorts.size());
}

JackDevice::~JackDevice()
{
    // The order matters: close() detaches the callback and deactivates a live client, then an
    // update left by a notification is dropped, and the client goes last. After a handled server
    // loss it is already null and is not closed twice.
    close();
    cancelPendingUpdate();
    if (client != nullptr) jack.client_close(client);
}

juce::String JackDevice::getMidiPortName() const
{
    return midiPort != nullptr && !serverGone ? juce::String::fromUTF8(jack.port_name(midiPort))
                                              : juce::String();
}

juce::StringArray JackDevice::clientPortNames(const juce::String& clientName, bool itsInputs) const
{
    juce::StringArray names;
    if (client == nullptr || clientName.isEmpty()) return names;
    if (const char** ports = jack.get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                            itsInputs ? JackPortIsInput : JackPortIsOutput))
    {
        for (auto** p = ports; *p != nullptr; ++p)
        {
            const auto name = juce::String::fromUTF8(*p);
            // The name is compared here because the pattern argument of get_ports is a regular
            // expression, in which some characters of a client name would have special meaning.
            // "system:playback_1" yields "playback_1".
            if (name.upToFirstOccurrenceOf(":", false, false) == clientName)
                names.add(name.fromFirstOccurrenceOf(":", false, false));
        }
        jack.free(ports);
    }
    return names;
}

juce::StringArray JackDevice::getOutputChannelNames()
{
    return clientPortNames(outputClient, true);
}

juce::StringArray JackDevice::getInputChannelNames()
{
    return clientPortNames(inputClient, false);
}

juce::Array<double> JackDevice::getAvailableSampleRates()
{
    if (client == nullptr) return {};
    // The server sets one rate for all its clients, so its present rate is the only choice; open()
    // ignores the rate and buffer size it is given.
    return {(double)jack.get_sample_rate(client)};
}

juce::Array<int> JackDevice::getAvailableBufferSizes()
{
    if (client == nullptr) return {};
    return {(int)jack.get_buffer_size(client)};
}

int JackDevice::getCurrentBufferSizeSamples()
{
    return client != nullptr ? (int)jack.get_buffer_size(client) : 0;
}

double JackDevice::getCurrentSampleRate()
{
    return client != nullptr ? (double)jack.get_sample_rate(client) : 0.0;
}

juce::String JackDevice::open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                              double, int)
{
    if (client == nullptr || serverGone)
    {
        lastError = "No JACK server running";
        return lastError;
    }
    lastError.clear();
    close();

    xruns = 0;
    // JACK accepts callbacks only while a client is inactive, so they are set after the close()
    // above and before activate().
    jack.set_process_callback(client, processCallback, this);
    jack.set_port_connect_callback(client, portConnectCallback, this);
    jack.on_info_shutdown(client, shutdownCallback, this);
    jack.set_xrun_callback(client, xrunCallback, this);
    if (jack.activate(client) != 0)
    {
        lastError = "The JACK server did not start the client";
        return lastError;
    }
    deviceIsOpen = true;
    // Ports can be connected only once the client is active. The direct call to
    // updateActivePorts() below then picks up the connections without waiting for the async
    // update.
    connectChosen(inputChannels, true);
    connectChosen(outputChannels, false);
    updateActivePorts();
    return lastError;
}

// Connects our ports to the chosen channels of the chosen client, as the
// framework's device does; the musician's patchbay may change them later.
void JackDevice::connectChosen(const juce::BigInteger& chosen, bool inputs)
{
    const auto names = inputs ? getInputChannelNames() : getOutputChannelNames();
    const auto& clientName = inputs ? inputClient : outputClient;
    const auto& ports = inputs ? inputPorts : outputPorts;
    // Channel i goes with our port i. The names are queried afresh and may differ in number from
    // the ports registered earlier, so the loop stops at the shorter list.
    for (int i = 0; i < names.size() && i < (int)ports.size(); ++i)
    {
        if (!chosen[i]) continue;
        const auto theirs = clientName + ":" + names[i];
        const char* ours = jack.port_name(ports[(size_t)i]);
        // JACK takes the source port first, so the two names swap places with the direction.
        if (inputs)
            jack.connect(client, theirs.toRawUTF8(), ours);
        else
            jack.connect(client, ours, theirs.toRawUTF8());
    }
}

void JackDevice::close()
{
    stop();
    if (client != nullptr && deviceIsOpen && !serverGone)
    {
        // Deactivating comes first, since callbacks may not be changed on an active client. The
        // null argument makes the static callbacks do nothing.
        jack.deactivate(client);
        jack.set_process_callback(client, processCallback, nullptr);
        jack.set_port_connect_callback(client, portConnectCallback, nullptr);
        jack.set_xrun_callback(client, xrunCallback, nullptr);
    }
    deviceIsOpen = false;
}

void JackDevice::start(juce::AudioIODeviceCallback* newCallback)
{
    if (!deviceIsOpen || newCallback == callback) return;
    // The new callback is prepared before process() can see it, and the old one is told to stop
    // only after the swap. As process() holds the lock throughout its call, no cycle is still
    // using the old one by then.
    if (newCallback != nullptr) newCallback->audioDeviceAboutToStart(this);
    auto* old = callback;
    {
        const juce::ScopedLock lock(callbackLock);
        callback = newCallback;
    }
    if (old != nullptr) old->audioDeviceStopped();
}

// The ports that anything is connected to are the active channels, as with
// the framework's device: the callback restarts when they change.
void JackDevice::updateActivePorts()
{
    juce::BigInteger outs, ins;
    for (size_t i = 0; i < outputPorts.size(); ++i)
        if (jack.port_connected(outputPorts[i])) outs.setBit((int)i);
    for (size_t i = 0; i < inputPorts.size(); ++i)
        if (jack.port_connected(inputPorts[i])) ins.setBit((int)i);
    // A second connection to a port already in use changes neither set, so the audio is not
    // interrupted for it.
    if (outs == activeOutputs && ins == activeInputs) return;

    // Kept because stop() sets callback to null. The sets change between stop and start, so the
    // callback sees the new channels when it is told to start. When open() calls this, nothing is
    // running and nothing restarts.
    auto* running = callback;
    stop();
    {
        const juce::ScopedLock lock(callbackLock);
        activeOutputs = outs;
        activeInputs = ins;
    }
    if (running != nullptr) start(running);
    if (channelsChanged != nullptr) channelsChanged();
}

void JackDevice::handleAsyncUpdate()
{
    if (serverGone)
    {
        // The server went away: the client is defunct, and closing it is all
        // that is left to do with it.
        stop();
        deviceIsOpen = false;
        if (client != nullptr) jack.client_close(client);
        // With the client null and the port lists empty, later queries answer empty or 0.
        // serverGone stays set, so this device cannot be reopened and a new one has to be created.
        client = nullptr;
        midiPort = nullptr;
        inputPorts.clear();
        outputPorts.clear();
        if (channelsChanged != nullptr) channelsChanged();
        return;
    }
    // An update can arrive after close(), when there are no active channels to follow.
    if (deviceIsOpen) updateActivePorts();
}

int JackDevice::latency(const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode) const
{
    jack_nframes_t most = 0;
    for (auto* port : ports)
    {
        jack_latency_range_t range{};
        jack.port_get_latency_range(port, mode, &range);
        // The worst port decides: maxima of 256 and 512 give 512, and no ports give 0.
        most = std::max(most, range.max);
    }
    return (int)most;
}

int JackDevice::getOutputLatencyInSamples()
{
    return latency(outputPorts, JackPlaybackLatency);
}

int JackDevice::getInputLatencyInSamples()
{
    return latency(inputPorts, JackCaptureLatency);
}

// The server's process thread. The MIDI port's events go into `midi`, sized
// beforehand, and are offered to the callback's processor for this cycle;
// the lock is only tried, so that a start or stop on the message thread
// never holds up the cycle (which then plays silence).
int JackDevice::process(jack_nframes_t frames) noexcept
{
    midi.clear();
    if (midiPort != nullptr)
        if (void* events = jack.port_get_buffer(midiPort, frames))
        {
            const auto count = jack.midi_get_event_count(events);
            for (uint32_t i = 0; i < count; ++i)
            {
                jack_midi_event_t event{};
                // The event's time is its offset in frames from the start of this cycle.
                if (jack.midi_event_get(&event, events, i) == 0)
                    midi.add((int)event.time, event.buffer, (int)event.size);
            }
        }

    const juce::ScopedTryLock lock(callbackLock);
    const bool running = lock.isLocked() && callback != nullptr;
    int ins = 0, outs = 0;
    for (size_t i = 0; i < outputPorts.size(); ++i)
    {
        auto* out = static_cast<float*>(jack.port_get_buffer(outputPorts[i], frames));
        // Active ports are packed together: with ports 0 and 2 active, outputData[0] and [1] point
        // to them and outs is 2. Every other port is cleared, because JACK does not promise a
        // silent buffer. The active set is read only when running is true, which means the lock is
        // held.
        if (running && activeOutputs[(int)i])
            outputData[(size_t)outs++] = out;
        else
            juce::FloatVectorOperations::clear(out, (int)frames);
    }
    for (size_t i = 0; i < inputPorts.size(); ++i)
        if (running && activeInputs[(int)i])
            inputData[(size_t)ins++] = static_cast<const float*>(jack.port_get_buffer(inputPorts[i], frames));

    // With no active channel in either direction the callback is not called at all.
    if (running && ins + outs > 0)
    {
        const DeviceMidi::Scope offered(midi);
        callback->audioDeviceIOCallbackWithContext(inputData.data(), ins, outputData.data(), outs,
                                                   (int)frames, {});
    }
    return 0;
}

int JackDevice::processCallback(jack_nframes_t frames, void* arg)
{
    return arg != nullptr ? static_cast<JackDevice*>(arg)->process(frames) : 0;
}

int JackDevice::xrunCallback(void* arg)
{
    // Relaxed order is enough, as the count guards no other data.
    if (arg != nullptr) static_cast<JackDevice*>(arg)->xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackDevice::portConnectCallback(jack_port_id_t, jack_port_id_t, int, void* arg)
{
    // Restarting the callback is left to the message thread. Several changes in quick succession
    // merge into one pending update.
    if (arg != nullptr) static_cast<JackDevice*>(arg)->triggerAsyncUpdate();
}

void JackDevice::shutdownCallback(jack_status_t, const char*, void* arg)
{
    if (auto* device = static_cast<JackDevice*>(arg))
    {
        // Set before the trigger so that the update finds it. Until that runs, the flag already
        // keeps open() and close() from using the defunct client.
        device->serverGone = true;
        device->triggerAsyncUpdate();
    }
}

//==============================================================================
void StandaloneDeviceManager::createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes(types);
    for (int i = 0; i < types.size(); ++i)
        if (types[i]->getTypeName() == JackDeviceType::kTypeName)
        {
            // Replacing in place keeps the order of the list, and the final true deletes the
            // framework's object. If the framework offers no JACK type, ours is added at the end.
            types.set(i, new JackDeviceType(), true);
            return;
        }
    types.add(new JackDeviceType());
}

} // namespace pl
