// The engine's tuning: the table notes play in, a new one taken between
// blocks, and the tuning change messages that retune keys as they come.

#include "dsp/engine/Engine.h"

namespace pl::dsp
{

void Engine::takeTuning() noexcept
{
    if (!tuningMailbox.take(activeTuning)) return;
    for (int key = 0; key < kNumNotes; ++key)
        retuneSounding(key);
    arp.setKeysPerOctave(activeTuning.keysPerOctave());
}

void Engine::applyTuningMessage(const MtsMessage& message) noexcept
{
    for (int i = 0; i < message.count; ++i)
    {
        const int key = message.keys[(size_t)i];
        activeTuning.retune(key, message.pitches[(size_t)i]);
        retuneSounding(key);
    }
}

void Engine::retuneSounding(int key) noexcept
{
    const bool sounds = activeTuning.sounds(key);
    for (auto& v : voices)
    {
        if (!v.isActive() || v.getNote() != key) continue;
        // A key the new tuning leaves unmapped lets its note go.
        if (sounds)
            v.retune(activeTuning.pitch(key));
        else if (!v.isReleasing() && !v.isKilled())
            v.release();
    }
}

} // namespace pl::dsp
