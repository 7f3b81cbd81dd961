#pragma once

// What every voice shares for one control step, built once per step by the
// engine and read-only for the voices.

#include "dsp/modulators/Geyser.h"
#include "params/Choices.h"
#include "params/Params.h"

#include <array>

namespace pl::dsp
{

// One slot of the modulation matrix as the voices read it.
struct ModSlot
{
    int source = 0;
    int via = 0;
    int destination = 0;
    float amount = 0.0f;
};

struct StepContext
{
    const Snapshot* snapshot = nullptr;

    // Performance controllers, smoothed by the engine.
    float pitchBend = 0.0f;  // -1..1
    float modWheel = 0.0f;   // 0..1
    float aftertouch = 0.0f; // channel pressure 0..1
    std::array<float, kNumMacros> macros{};

    // LFOs in "GLOBAL" mode and the shared geyser.
    float globalLfo1 = 0.0f;
    float globalLfo2 = 0.0f;
    float geyserOutput = 0.0f;
    float geyserPressure = 0.0f;
    bool geyserPerVoice = false;
    bool eruptionRequest = false; // this step only

    float lfo1Rate = 1.0f; // Hz, sync already resolved
    float lfo2Rate = 1.0f;
    Geyser::Settings geyser;

    std::array<ModSlot, kNumModSlots> slots{};
    int numSlots = kNumModSlots;
    // The slots that act inside the voices, in slot order: every voice sums
    // these every step, and most patches route only a few slots.
    std::array<ModSlot, kNumModSlots> voiceSlots{};
    int numVoiceSlots = 0;

    const Snapshot& params() const noexcept { return *snapshot; }

    // Copies the matrix out of the snapshot, so each voice does not decode it.
    void loadSlots(const Snapshot& snap) noexcept
    {
        numVoiceSlots = 0;
        for (int s = 0; s < kNumModSlots; ++s)
        {
            const ModSlot slot{(int)snap[pid::modSlotSource(s)], (int)snap[pid::modSlotVia(s)],
                               (int)snap[pid::modSlotDest(s)], snap[pid::modSlotAmount(s)]};
            slots[(size_t)s] = slot;
            if (slot.source != choice::mod::kNone && slot.destination > choice::mod::kNoDest &&
                slot.destination < choice::mod::kNumVoiceDestinations)
                voiceSlots[(size_t)numVoiceSlots++] = slot;
        }
        numSlots = kNumModSlots;
    }
};

// Matrix sources and destinations: the choice lists' own names.
namespace mod = choice::mod;
static_assert(mod::kNumSources == mod::kMacro1 + kNumMacros, "a source for every macro");

} // namespace pl::dsp
