#pragma once

// Values the engine publishes after every block for the editor and the
// controller screens. Each is an atomic of its own; relaxed ordering is
// enough because every reader only wants a recent value, not a consistent set.

#include <array>
#include <atomic>
#include <cstdint>

namespace pl::dsp
{

struct EngineDisplay
{
    static constexpr int kVoiceSlots = 32;

    std::atomic<int> activeVoices{0};
    std::array<std::atomic<float>, kVoiceSlots> voiceAmp{}; // amp envelope, 0 when inactive
    std::array<std::atomic<int>, kVoiceSlots> voiceNote{};  // -1 when inactive

    // The newest sounding voice.
    std::atomic<float> lfo1{0.0f}, lfo2{0.0f};
    std::atomic<float> filterEnv{0.0f}, ampEnv{0.0f}, modEnv{0.0f};
    std::atomic<float> morphA{0.0f}, morphB{0.0f}, cutoff1{0.0f};

    std::atomic<float> geyserOutput{0.0f}, geyserPressure{0.0f};
    std::atomic<float> arpStep{-1.0f};
    std::atomic<float> limiterReduction{0.0f};
    std::atomic<float> peakL{0.0f}, peakR{0.0f};
    std::atomic<float> level{0.0f};
    std::atomic<bool> hold{false};
    // The notes HOLD keeps sounding after their keys were let go: bit n % 64
    // of word n / 64 for note n.
    std::array<std::atomic<std::uint64_t>, 2> latchedNotes{};

    bool isLatched(int note) const noexcept
    {
        return note >= 0 && note < 128 &&
               ((latchedNotes[(size_t)(note / 64)].load(std::memory_order_relaxed) >> (note % 64)) & 1u) != 0;
    }

    EngineDisplay()
    {
        for (auto& n : voiceNote)
            n.store(-1, std::memory_order_relaxed);
    }
};

} // namespace pl::dsp
