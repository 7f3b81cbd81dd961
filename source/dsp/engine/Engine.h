#pragma once

// The sound engine: a fixed pool of voices, the notes that drive them, and the
// rendering of host blocks. Everything the audio thread needs is sized in
// prepare(); process() never allocates or locks. Other threads talk to the
// engine only through the atomic request fields and read the display values.

#include "dsp/engine/ArpDriver.h"
#include "dsp/engine/Decimator.h"
#include "dsp/effects/Effects.h"
#include "dsp/engine/EngineDisplay.h"
#include "dsp/modulators/Geyser.h"
#include "dsp/engine/HostInfo.h"
#include "dsp/modulators/Lfo.h"
#include "dsp/engine/OutputScope.h"
#include "dsp/core/Rng.h"
#include "dsp/modulators/StepContext.h"
#include "dsp/tuning/MtsMessage.h"
#include "dsp/tuning/TuningMailbox.h"
#include "dsp/tuning/TuningTable.h"
#include "dsp/voice/Voice.h"
#include "dsp/wavetables/WaveSlots.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace pl::dsp
{

class Engine
{
public:
    static constexpr int kNumVoices = 40;
    static constexpr int kMaxPolyphony = 32;
    static constexpr int kControlStep = Voice::kMaxStep;
    static constexpr int kNumNotes = 128;

    // Sizes everything for the host rate and largest block; resets voices.
    // High quality renders the voices at twice the rate below 70 kHz.
    void prepare(double sampleRate, int maxBlockSize, bool highQuality);

    // Writes numSamples samples of one host block (at most the prepared size
    // is rendered; anything beyond it is silence).
    void process(float* outL, float* outR, int numSamples, const juce::MidiBuffer& midi,
                 const Snapshot& snapshot, const HostInfo& host) noexcept;

    // Note entry points (key presses and releases, and the voice-level ones
    // that bypass the key logic). Notes before the first prepare are ignored.
    void noteOn(int note, float velocity, const Snapshot& snapshot) noexcept;
    void noteOff(int note, const Snapshot& snapshot) noexcept;
    void voiceNoteOn(int note, float velocity, const Snapshot& snapshot) noexcept;
    void voiceNoteOff(int note, const Snapshot& snapshot) noexcept;
    Voice* freeSlot() noexcept;
    void releaseAll() noexcept;

    // Upper bound on polyphony from the processor's load governor (2..32).
    void setMaxVoices(int limit) noexcept { maxVoices = juce::jlimit(2, kMaxPolyphony, limit); }
    int getMaxVoices() const noexcept { return maxVoices; }

    // How far the output trails the input events, in host samples: the
    // decimator's delay in high quality, then the limiter's look-ahead.
    static int latencyFor(double sampleRate, bool highQuality) noexcept
    {
        return (oversamplingFor(sampleRate, highQuality) == 2 ? Decimator::kLatencyInputSamples / 2 : 0) +
               Master::lookaheadFor(sampleRate);
    }
    int latencySamples() const noexcept { return latencyFor(sampleRate, factor == 2); }

    // Voices run at twice the rate in high quality, unless the rate is already high.
    static int oversamplingFor(double sampleRate, bool highQuality) noexcept
    {
        return highQuality && sampleRate < 70000.0 ? 2 : 1;
    }

    bool isPrepared() const noexcept { return prepared; }
    // Whether prepare() with these settings would leave everything sized and
    // tuned as it is now, so that it need not run (and silence the voices).
    bool isPreparedFor(double newSampleRate, int maxBlockSize, bool highQuality) const noexcept
    {
        const double rate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
        return prepared && rate == sampleRate && std::max(maxBlockSize, 16) <= maxBlock &&
               oversamplingFor(rate, highQuality) == factor;
    }
    int getOversampling() const noexcept { return factor; }
    double getInternalRate() const noexcept { return internalRate; }
    double getBeatPosition() const noexcept { return beatPosition; }
    bool effectsAsleep() const noexcept { return asleep; }
    const Effects& getEffects() const noexcept { return effects; }
    int activeVoiceCount() const noexcept;
    const Voice& voice(int index) const noexcept { return voices[(size_t)index]; }
    const Arpeggiator& arpeggiator() const noexcept { return arp.arpeggiator(); }

    // The tuning every note plays in from the next block on (one thread
    // only, usually the message thread; the engine copies it, nothing is
    // kept). Sounding notes move to their keys' new pitches. Tuning change
    // messages from the MIDI stream (MIDI Tuning Standard) then retune keys
    // of this table, each at its own sample.
    void setTuning(const TuningTable& table) noexcept { tuningMailbox.post(table); }
    // Audio thread: the table notes play in now.
    const TuningTable& tuning() const noexcept { return activeTuning; }

    // Requests from other threads, taken at the start of the next block.
    std::atomic<bool> eruptionRequest{false};
    std::atomic<bool> panic{false};
    std::atomic<bool> hold{false};
    std::atomic<int> noteOnRequest{-1};
    std::atomic<int> noteOffRequest{-1};
    // The oscillators' user tables, offered from other threads and taken at
    // the start of the next block.
    WaveSlots userWaves;

    EngineDisplay display;
    OutputScope scope;

private:
    // Notes (EngineNotes.cpp).
    void handleMidi(const juce::MidiMessage& message, const Snapshot& snapshot) noexcept;
    void applyHold(bool on, const Snapshot& snapshot) noexcept;
    void releaseSustained(const Snapshot& snapshot) noexcept;
    void killAll() noexcept;
    int polyphonyLimit(const Snapshot& snapshot) const noexcept;
    Voice* newestSounding() noexcept;
    Voice& oldestOf(bool releasingOnly) noexcept;
    void monoRemove(int note) noexcept;
    // glideTime ≤ 0: no glide, and glideFrom is not read.
    void startVoice(Voice& v, int note, float velocity, float glideFrom, float glideTime,
                    bool hardStart) noexcept;
    void setLastPitch(int note) noexcept
    {
        lastPitch = activeTuning.pitch(note);
        hasLastPitch = true;
    }

    // Tuning (EngineTuning.cpp).
    void takeTuning() noexcept;
    void applyTuningMessage(const MtsMessage& message) noexcept;
    // The voices sounding this key follow its pitch in the table.
    void retuneSounding(int key) noexcept;

    // Rendering (Engine.cpp).
    void beginBlock(const Snapshot& snapshot, const HostInfo& host) noexcept;
    void renderRange(int start, int end, const Snapshot& snapshot) noexcept;
    void renderInternal(int start, int count, const Snapshot& snapshot) noexcept;
    void smoothControllers(float stepSeconds) noexcept;
    void tickGlobalModulators(const Snapshot& snapshot, float dt) noexcept;
    void publish(const float* outL, const float* outR, int n) noexcept;

    // Rates and buffers.
    bool prepared = false;
    double sampleRate = 48000.0;
    int factor = 1;
    double internalRate = 48000.0;
    int maxBlock = 16;
    std::vector<float> mixL, mixR;
    Decimator decimatorL, decimatorR;
    Effects effects;

    std::array<Voice, kNumVoices> voices;
    // The Steam and the first and second filters of one control step, gathered from every voice.
    std::array<Steam::Job, kNumVoices> steamJobs{};
    std::array<Filter1::Job, kNumVoices * Voice::kFilter1Jobs> filter1Jobs{};
    std::array<Filter2::Job, kNumVoices * Voice::kFilter2Jobs> filter2Jobs{};
    StepContext ctx;
    Lfo globalLfo1, globalLfo2;
    Geyser geyser;
    Rng rng;

    // Controller targets, which the context's values follow with a 6 ms smoother.
    float bendTarget = 0.0f, wheelTarget = 0.0f, aftertouchTarget = 0.0f;
    std::array<float, kNumMacros> macroTargets{};
    bool eruptionPending = false;

    // Key state.
    std::uint64_t noteCounter = 0;
    int maxVoices = kMaxPolyphony;
    // The pitch of the last note started or retargeted, the glide's source.
    float lastPitch = 0.0f;
    bool hasLastPitch = false;
    std::array<bool, kNumNotes> keyDown{}, sustained{}, heldByHold{};
    std::array<float, kNumNotes> keyVelocity{};
    bool sustainPedal = false;
    bool holdOn = false;
    struct HeldNote
    {
        int note;
        float velocity;
    };
    std::vector<HeldNote> monoStack; // newest last; capacity reserved in prepare

    TuningTable activeTuning;
    TuningMailbox tuningMailbox;
    MtsMessage tuningChange; // decoded here, so that no block carries one on its stack

    // The arpeggiator, fed with the keys above; it plays through the voices.
    ArpDriver arp{*this, {keyDown, heldByHold, keyVelocity}, rng, display};

    // Time and silence.
    double beatPosition = 0.0;
    std::int64_t silentSamples = 0;
    bool asleep = false;
    bool voiceSoundedThisBlock = false;
};

} // namespace pl::dsp
