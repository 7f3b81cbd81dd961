#pragma once

// The stand-alone's JACK device: one client, named after the program, with
// the framework's audio ports (out_1, out_2 ... and in_N, each connected to
// the chosen client's ports as the framework connects them) and a MIDI input
// port, midi_in, whose events reach the processor at their samples in the
// cycle they arrive in (processor/DeviceMidi.h). It takes the framework's
// JACK device type's place under its name, "JACK", so a saved device setup
// opens it. The framework's own has no MIDI, and names its client
// "JUCEJack" unless the plug-in's name is defined where the modules are
// compiled, which one build of the modules for every target does not do.

#include "processor/DeviceMidi.h"
#include "standalone/JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <vector>

namespace pl
{

class JackDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* kTypeName = "JACK";
    static constexpr const char* kClientName = "Pumicelight";
    static constexpr const char* kMidiPortName = "midi_in";

    JackDeviceType();

    void scanForDevices() override;
    juce::StringArray getDeviceNames(bool wantInputNames = false) const override;
    int getDefaultDeviceIndex(bool forInput) const override;
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

    // Whether a JACK client of that name is one of ours (a second instance
    // of the program gets "Pumicelight-01" from the server), which is never
    // offered as a device.
    static bool isOurClient(const juce::String& clientName);

private:
    juce::StringArray inputNames, outputNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JackDeviceType)
};

class JackDevice : public juce::AudioIODevice, private juce::AsyncUpdater
{
public:
    JackDevice(const JackLibrary& jack, const juce::String& inputClient, const juce::String& outputClient,
               std::function<void()> channelsChanged);
    ~JackDevice() override;

    // The full name of the MIDI input port ("Pumicelight:midi_in"), empty
    // without a server.
    juce::String getMidiPortName() const;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }

    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                      double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return deviceIsOpen; }
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override { start(nullptr); }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return lastError; }

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override { return xruns.load(std::memory_order_relaxed); }

    const juce::String inputClient, outputClient;

private:
    juce::StringArray clientPortNames(const juce::String& clientName, bool itsInputs) const;
    void connectChosen(const juce::BigInteger& chosen, bool inputs);
    void updateActivePorts();
    void handleAsyncUpdate() override;
    int process(jack_nframes_t frames) noexcept;
    int latency(const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode) const;

    static int processCallback(jack_nframes_t frames, void* arg);
    static int xrunCallback(void* arg);
    static void portConnectCallback(jack_port_id_t, jack_port_id_t, int, void* arg);
    static void shutdownCallback(jack_status_t, const char*, void* arg);

    const JackLibrary& jack;
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inputPorts, outputPorts;
    jack_port_t* midiPort = nullptr;
    std::vector<const float*> inputData;
    std::vector<float*> outputData;
    DeviceMidi midi;

    juce::CriticalSection callbackLock; // the audio thread only ever tries it
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeInputs, activeOutputs; // changed under callbackLock
    bool deviceIsOpen = false;
    std::atomic<bool> serverGone{false};
    std::atomic<int> xruns{0};
    juce::String lastError;
    std::function<void()> channelsChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JackDevice)
};

// The stand-alone's device manager: the framework's device types, with its
// JACK type replaced by ours in the same place of the list.
class StandaloneDeviceManager : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override;
};

} // namespace pl
