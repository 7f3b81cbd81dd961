#pragma once

// A long session of the real processor, driven the way a host, a player and
// a user drive it all at once: an audio thread renders blocks of random sizes
// with random MIDI, a second thread automates host parameters, and the
// message thread loads, mutates, compares, switches quality, re-prepares and
// saves and restores the state while the sound plays. It watches every
// sample, every allocation the audio thread makes and the time of every
// block. pumicelight-soak runs it for minutes; a test runs it for seconds.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace pl::soak
{

struct Options
{
    double seconds = 600.0; // of audio
    double sampleRate = 48000.0;
    std::uint32_t seed = 1;
    float limit = 1.0f;         // every sample must stay within ±limit
    int messageIntervalMs = 10; // how often the message thread acts
};

// Heap allocations the calling thread has made so far. The program that owns
// the global operator new supplies it.
using AllocationProbe = std::int64_t (*)();

struct Report
{
    double audioSeconds = 0.0;
    double wallSeconds = 0.0;
    std::int64_t blocks = 0;
    std::int64_t skippedBlocks = 0; // waits while the processor was suspended, not in `blocks`

    // The sound.
    std::int64_t nonFiniteSamples = 0;
    std::int64_t samplesOverLimit = 0;
    float peak = 0.0f;

    // The audio thread's discipline.
    std::int64_t audioThreadAllocations = 0;
    std::int64_t allocatingBlocks = 0;
    double worstBlockMs = 0.0;
    int worstBlockSize = 0;
    double worstLoad = 0.0;     // block time over block length, blocks of 64 samples or more
    double renderSeconds = 0.0; // time spent inside processBlock

    // What was done to it.
    std::int64_t midiEvents = 0;
    std::int64_t sysExMessages = 0;
    std::int64_t automationMoves = 0;
    std::int64_t patchLoads = 0;
    std::int64_t mutations = 0;
    std::int64_t compareToggles = 0;
    std::int64_t qualitySwitches = 0;
    std::int64_t stateSaves = 0;
    std::int64_t stateRestores = 0;
    std::int64_t damagedRestores = 0;
    std::int64_t preparations = 0;
    std::int64_t userSaves = 0;
    std::int64_t otherOperations = 0; // keyboard, panic, hold, undo, programs, editor values

    juce::String firstProblem; // empty when nothing went wrong

    bool passed() const
    {
        return nonFiniteSamples == 0 && samplesOverLimit == 0 && audioThreadAllocations == 0 &&
               firstProblem.isEmpty();
    }

    std::int64_t messageOperations() const
    {
        return patchLoads + mutations + compareToggles + qualitySwitches + stateSaves + stateRestores +
               damagedRestores + preparations + userSaves + otherOperations;
    }
};

// Runs one session. Call it on the thread that is (or is to become) the
// framework's message thread, once per message manager: it runs the message
// loop until the audio is done. The processor's settings file lies under the
// home folder, so the caller points HOME somewhere harmless; user patches go
// to a scratch folder of the session's own. `progress` is told the fraction
// done a few times a second, on the message thread.
Report run(const Options& options, AllocationProbe probe, const std::function<void(double)>& progress = {});

} // namespace pl::soak
