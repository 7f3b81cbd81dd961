#include "processor/PluginProcessor.h"

#include "patches/Patch.h"
#include "processor/DeviceMidi.h"
#include "processor/ProcessorSurfaceHost.h"
#include "processor/Settings.h"
#include "surface/ControllerLink.h"
#include "surface/ControllerMessages.h"
#include "surface/Surface.h"

#include <cmath>

namespace pl
{
namespace
{

constexpr int kMidiReserveBytes = 8192;
constexpr int kEarlyEventBytes = 16; // one short message with the buffer's own header
constexpr int kMinBlock = 16;
constexpr int kTimerMs = 50;
constexpr juce::int64 kUndoGroupMs = 600; // edits closer than this undo together

juce::int64 wallClockMs()
{
    return juce::Time::currentTimeMillis();
}

} // namespace

PumicelightProcessor::PumicelightProcessor(PatchLibrary& patchLibrary, SurfaceSetup surfaceSetup)
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, &undoManager, "PARAMS", createLayout()), library(patchLibrary), clock(wallClockMs)
{
    const HostCallLock hostCall;
    const auto& table = params();
    for (size_t i = 0; i < table.size(); ++i)
    {
        rawValues[i] = parameters.getRawParameterValue(table[i].id);
        paramObjects[i] = parameters.getParameter(table[i].id);
        jassert(rawValues[i] != nullptr && paramObjects[i] != nullptr);
        parameters.addParameterListener(table[i].id, this);
        storedValues[i] = editValues[i] = table[i].defaultValue;
    }

    highQuality = Settings::get().getBool("highQuality", true);
    earlyMidi.ensureSize(kMidiReserveBytes);

    const auto init = Patch::init();
    currentPatch.macroNames = init.macroNames;

    // Hosts ask for the latency before they prepare us; answer for the usual rate.
    setLatencySamples(dsp::Engine::latencyFor(sampleRate, highQuality));

    // The surface draws from the first frame on; it joins the link (which
    // settles at once who owns the controller) before its thread starts, so
    // its first frame may already go to the device.
    auto link = surfaceSetup.link != nullptr ? std::move(surfaceSetup.link) : ControllerLink::get();
    surfaceHost = std::make_unique<ProcessorSurfaceHost>(*this);
    surface = std::make_unique<Surface>(*surfaceHost, link, std::move(surfaceSetup.clock));
    link->addClient(*surface);
    if (surfaceSetup.startThread) surface->startThread(juce::Thread::Priority::low);

    loadPatch(0, 0);
    // The first patch is where an instance starts, not a step to undo: there
    // is no patch before it to give back.
    undoManager.clearUndoHistory();

    startTimer(kTimerMs);
}

PumicelightProcessor::~PumicelightProcessor()
{
    teardownLock.lock();
    stopTimer();
    // First: its thread reads the processor and the engine until it stops.
    surface.reset();
    for (const auto& info : params())
        parameters.removeParameterListener(info.id, this);
}

bool PumicelightProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void PumicelightProcessor::prepareToPlay(double newSampleRate, int samplesPerBlock)
{
    // Hosts prepare on threads of their own (Ardour also on its audio thread,
    // between two blocks), and the message thread re-prepares on a quality
    // switch: one preparation at a time, never during a block.
    const std::lock_guard<std::mutex> preparing(prepareMutex);
    const juce::ScopedLock noBlock(getCallbackLock());
    sampleRate = newSampleRate;
    blockSize = std::max(samplesPerBlock, kMinBlock);
    // A host may prepare again with nothing changed (Ardour does on
    // activation and around an export) after the first notes have already
    // reached us; they keep sounding.
    if (!engine.isPreparedFor(sampleRate, blockSize, highQuality))
        engine.prepare(sampleRate, blockSize, highQuality);
    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != blockSize)
        scratch.setSize(2, blockSize, false, false, true);
    // Room for a host's block and a full block of the stand-alone's JACK port.
    hostMidi.ensureSize(kMidiReserveBytes + DeviceMidi::kShortEventBytes);
    chunkMidi.ensureSize(kMidiReserveBytes + DeviceMidi::kShortEventBytes);
    deviceMidi.ensureSize(DeviceMidi::kMidiBufferBytes);
    updateLatency();
}

void PumicelightProcessor::updateLatency()
{
    setLatencySamples(engine.latencySamples());
}

void PumicelightProcessor::setHighQuality(bool on, Keep keep)
{
    const std::lock_guard<std::mutex> preparing(prepareMutex);
    if (highQuality.exchange(on) == on) return;
    suspendProcessing(true);
    engine.prepare(sampleRate, blockSize, on);
    updateLatency();
    suspendProcessing(false);
    if (keep == Keep::forEveryInstance) Settings::get().set("highQuality", on ? "1" : "0");
}

void PumicelightProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto t0 = juce::Time::getHighResolutionTicks();
    const int numSamples = buffer.getNumSamples();

    if (scratch.getNumSamples() == 0)
    {
        // A host may play before it prepares us. Its notes wait (up to the
        // room reserved for them, so nothing allocates) and start the first
        // prepared block instead of being lost.
        for (const auto metadata : midi)
            if (metadata.numBytes <= 3 && earlyMidi.data.size() + kEarlyEventBytes <= kMidiReserveBytes)
                earlyMidi.addEvent(metadata.data, metadata.numBytes, 0);
        buffer.clear();
        midi.clear();
        return;
    }

    for (size_t i = 0; i < rawValues.size(); ++i)
        snapshot.values[i] = rawValues[i]->load(std::memory_order_relaxed);

    dsp::HostInfo host;
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
        {
            if (const auto bpm = position->getBpm()) host.bpm = *bpm;
            if (const auto ppq = position->getPpqPosition()) host.ppqPosition = *ppq;
            host.isPlaying = position->getIsPlaying();
        }
    host = host.sanitised();

    // The controller's own messages drive its surface, never the synth, and
    // SysEx means nothing to the engine. Both are dropped before anything
    // reads a message as a juce::MidiMessage, which puts one longer than
    // eight bytes on the heap; the on-screen keyboard's bookkeeping does that
    // to every message it is given, so it sees only what is left.
    // When the link has the device's own ports open, it reads the controller
    // directly and the host's copy is dropped; otherwise (the controller
    // routed through the host) the host's copy drives the surface: queued
    // for its thread, which acts on it. SysEx goes
    // over as bytes, so that no message is built for it here.
    hostMidi.clear();
    if (!earlyMidi.isEmpty())
    {
        hostMidi.addEvents(earlyMidi, 0, -1, 0);
        earlyMidi.clear();
    }
    const auto& link = surface->getLink();
    const bool linkReadsDevice = link.isInputOpen() && link.isOutputOpen();
    const auto route = [&](const juce::MidiBuffer& from)
    {
        for (const auto metadata : from)
        {
            if (metadata.numBytes <= 3)
            {
                const auto message = metadata.getMessage();
                if (!isControllerMessage(message))
                    hostMidi.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
                else if (!linkReadsDevice)
                    surface->queueHostMessage(message);
            }
            else if (!linkReadsDevice && metadata.data[0] == 0xf0 &&
                     metadata.data[metadata.numBytes - 1] == 0xf7)
                surface->handleSysEx(metadata.data + 1, metadata.numBytes - 2);
        }
    };
    // The stand-alone's JACK port, each event at its sample in this block.
    deviceMidi.clear();
    if (wrapperType == wrapperType_Standalone)
        if (auto* device = DeviceMidi::current()) device->takeNext(deviceMidi, numSamples);
    route(midi);
    route(deviceMidi);
    keyboardState.processNextMidiBuffer(hostMidi, 0, numSamples, true);
    // Tuning messages go to the engine, which retunes on their samples; they
    // join after the keyboard has seen the rest, and only while the reserve
    // holds them, so that nothing here allocates.
    for (const auto* from : {&midi, &deviceMidi})
        for (const auto metadata : *from)
            if (dsp::MtsMessage::isTuningMessage(metadata.data, metadata.numBytes) &&
                (int)hostMidi.data.size() + metadata.numBytes + kEarlyEventBytes <=
                    kMidiReserveBytes) // with room to spare
                hostMidi.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
    midi.clear();

    const int channels = buffer.getNumChannels();
    float* left = scratch.getWritePointer(0);
    float* right = scratch.getWritePointer(1);
    const int chunkMax = std::min(scratch.getNumSamples(), blockSize);
    for (int pos = 0; pos < numSamples;)
    {
        const int n = std::min(numSamples - pos, chunkMax);
        chunkMidi.clear();
        for (const auto metadata : hostMidi)
            if (metadata.samplePosition >= pos && metadata.samplePosition < pos + n)
                chunkMidi.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition - pos);

        engine.process(left, right, n, chunkMidi, snapshot, host);

        if (channels >= 2)
        {
            buffer.copyFrom(0, pos, left, n);
            buffer.copyFrom(1, pos, right, n);
        }
        else if (channels == 1)
        {
            auto* out = buffer.getWritePointer(0, pos);
            for (int i = 0; i < n; ++i)
                out[i] = 0.5f * left[i] + 0.5f * right[i];
        }
        // The same tempo the engine keeps time with (120 when the host gives none).
        host.ppqPosition += n / std::max(60.0 * sampleRate / host.tempo(), 1.0);
        pos += n;
    }
    for (int ch = 2; ch < channels; ++ch)
        buffer.clear(ch, 0, numSamples);

    const double elapsedMs =
        juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - t0) * 1000.0;
    const double blockMs = numSamples * 1000.0 / std::max(sampleRate, 1.0);
    const double load =
        0.9 * cpuLoad.load(std::memory_order_relaxed) + 0.1 * (elapsedMs / std::max(blockMs, 1e-9));
    cpuLoad.store((float)load, std::memory_order_relaxed);
    engine.setMaxVoices(governor.update(load, engine.display.activeVoices.load(std::memory_order_relaxed),
                                        blockMs, isNonRealtime()));
}

void PumicelightProcessor::setValue(int index, float plainValue, bool)
{
    if (!juce::isPositiveAndBelow(index, kNumParams)) return;
    auto* param = paramObjects[(size_t)index];
    const float value = sanitise(params()[(size_t)index], plainValue);
    param->beginChangeGesture();
    param->setValueNotifyingHost(param->convertTo0to1(value));
    param->endChangeGesture();
}

void PumicelightProcessor::setNormalised(int index, float position, bool gesture)
{
    if (!juce::isPositiveAndBelow(index, kNumParams)) return;
    const auto& info = params()[(size_t)index];
    const float t = std::isfinite(position) ? juce::jlimit(0.0f, 1.0f, position) : 0.0f;
    const float value = sanitise(info, fromNormalised(info, t));
    auto* param = paramObjects[(size_t)index];
    if (gesture) param->beginChangeGesture();
    param->setValueNotifyingHost(param->convertTo0to1(value));
    if (gesture) param->endChangeGesture();
}

void PumicelightProcessor::parameterChanged(const juce::String&, float)
{
    if (!loading) lastEditMs = clock();
}

void PumicelightProcessor::timerCallback()
{
    const auto lastEdit = lastEditMs.load();
    if (lastEdit != lastSeenEditMs)
    {
        if (lastEdit - lastSeenEditMs > kUndoGroupMs) undoManager.beginNewTransaction();
        lastSeenEditMs = lastEdit;
    }

    const bool differs = differsFromStored();
    if (differs && comparing)
        comparing = false; // an edit made while comparing ends compare and keeps the edit
    modified = differs;
}

bool PumicelightProcessor::differsFromStored() const
{
    const auto& table = params();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const float tolerance = std::max(std::abs(table[i].maxValue - table[i].minValue), 1.0f) * 0.0001f;
        if (std::abs(rawValues[i]->load() - storedValues[i]) > tolerance) return true;
    }
    return false;
}

PumicelightProcessor::Current PumicelightProcessor::current() const
{
    const std::lock_guard<std::recursive_mutex> lock(currentLock);
    return currentPatch;
}

} // namespace pl
