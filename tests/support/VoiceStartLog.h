#pragma once

// Watches a player's voices while it renders and notes every voice start,
// in the order the voices started (their serials). A start is stamped with
// the end of the block it happened in, so short blocks give fine stamps.

#include "support/EnginePlayer.h"

#include <cstdint>
#include <vector>

namespace pl::test
{

struct VoiceStart
{
    std::int64_t sample; // end of the block the voice started in
    int note;
    float velocity;
};

class VoiceStartLog
{
public:
    explicit VoiceStartLog(EnginePlayer& player);

    // Renders numSamples in blocks of `block` samples, noting the starts.
    void render(int numSamples, int block = 32);

    const std::vector<VoiceStart>& starts() const { return log; }
    std::vector<int> notes() const;
    // The notes that started in the same block, block by block.
    std::vector<std::vector<int>> chords() const;
    void clear() { log.clear(); }

private:
    EnginePlayer& player;
    std::uint64_t lastSerial = 0;
    std::vector<VoiceStart> log;
};

} // namespace pl::test
