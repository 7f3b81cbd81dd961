/*
 * Logs the notes that start while the player renders, by looking after each block for active
 * voices whose serial is above the highest one seen. New voices are put in serial order before
 * they are logged, so the log keeps the order of their starts.
 */
#include "support/VoiceStartLog.h"

#include <algorithm>

namespace pl::test
{

// Begins at the highest serial present, so voices started earlier are not logged.
VoiceStartLog::VoiceStartLog(EnginePlayer& p) : player(p)
{
    for (int i = 0; i < pl::dsp::Engine::kNumVoices; ++i)
        lastSerial = std::max(lastSerial, player.engine().voice(i).getSerial());
}

void VoiceStartLog::render(int numSamples, int block)
{
    for (int done = 0; done < numSamples; done += block)
    {
        player.render(std::min(block, numSamples - done));
        std::vector<const pl::dsp::Voice*> fresh;
        for (int i = 0; i < pl::dsp::Engine::kNumVoices; ++i)
        {
            const auto& v = player.engine().voice(i);
            if (v.isActive() && v.getSerial() > lastSerial) fresh.push_back(&v);
        }
        std::sort(fresh.begin(), fresh.end(),
                  [](auto* a, auto* b) { return a->getSerial() < b->getSerial(); });
        for (auto* v : fresh)
        {
            // The position is read after the block, so all starts found in one block share it; a
            // smaller block gives finer times.
            log.push_back({player.position(), v->getNote(), v->getVelocity()});
            lastSerial = v->getSerial();
        }
    }
}

std::vector<int> VoiceStartLog::notes() const
{
    std::vector<int> result;
    for (const auto& s : log)
        result.push_back(s.note);
    return result;
}

// Groups neighbouring entries with equal positions: samples 64, 64, 128 give a pair and a single
// note.
std::vector<std::vector<int>> VoiceStartLog::chords() const
{
    std::vector<std::vector<int>> result;
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (i == 0 || log[i].sample != log[i - 1].sample) result.emplace_back();
        result.back().push_back(log[i].note);
    }
    return result;
}

} // namespace pl::test
