#pragma once

// The wet/dry mix of one effect: it glides toward its target per sample, so
// switching an effect on or off never clicks, and it tells the effect when a
// switched-off tail has faded far enough to skip the effect and clear it.

namespace pl::dsp
{

class FadeMix
{
public:
    static constexpr float kGlide = 0.002f;   // per sample: about 10 ms to settle
    static constexpr float kSilent = 0.0001f; // below this the wet part is inaudible

    enum class Block
    {
        run,   // process the block
        clear, // the effect has just faded out: empty its state, then skip
        skip   // faded out and already cleared
    };

    // Called once per block with whether the effect is wanted and at what mix.
    Block begin(bool running, float target) noexcept
    {
        goal = running ? target : 0.0f;
        if (jump)
        {
            value = goal;
            jump = false;
        }
        if (running || value >= kSilent)
        {
            cleared = false;
            return Block::run;
        }
        value = 0.0f;
        if (cleared) return Block::skip;
        cleared = true;
        return Block::clear;
    }

    // The crossfade of the chorus, delay and reverb: the dry signal stays at
    // full level up to half mix while the wet part rises, then gives way.
    static float dryGain(float m) noexcept { return m > 0.5f ? 2.0f * (1.0f - m) : 1.0f; }
    static float wetGain(float m) noexcept { return m < 0.5f ? 2.0f * m : 1.0f; }

    float next() noexcept { return value += (goal - value) * kGlide; }
    float current() const noexcept { return value; }

    // Back to silence and already clear, as a freshly prepared effect.
    void reset() noexcept
    {
        value = goal = 0.0f;
        cleared = true;
        jump = false;
    }

    // The next block starts at its target instead of gliding there (after a
    // reset nothing is left in the lines to click against).
    void jumpToTarget() noexcept { jump = true; }

private:
    float value = 0.0f;
    float goal = 0.0f;
    bool cleared = true;
    bool jump = false;
};

} // namespace pl::dsp
