#pragma once

// A control value that moves in a straight line from where it stands to its
// target across one block, one equal step a sample, and lands exactly on the
// target when the block is done. After reset() the next block starts on its
// target instead: a new note or a cleared effect has nothing to glide from.
//
// The step is (target − value) / n, or (target − value) × a reciprocal that
// the caller works out once for several ramps of the same block. The two can
// differ in the last bit, so each block keeps to the form it was tuned with.
// Render loops copy current() and increment() into locals and add the step
// themselves, so that stores to the output cannot alias the ramp.

namespace pl::dsp
{

class LinearRamp
{
public:
    // The next target becomes the value at once.
    void reset() noexcept { jump = true; }

    // Stands still at v, with nothing pending: not even the jump of a reset.
    void jumpTo(float v) noexcept
    {
        value = goal = v;
        step = 0.0f;
        jump = false;
    }

    // The target of the coming block, with no step worked out (for a caller
    // whose glide is not a straight line, such as a geometric one).
    void setTarget(float target) noexcept
    {
        if (jump)
        {
            value = target;
            jump = false;
        }
        goal = target;
    }

    // Glides to target over n samples.
    void aim(float target, int n) noexcept
    {
        setTarget(target);
        step = n > 0 ? (goal - value) / (float)n : 0.0f;
    }

    // Glides to target in steps of (target − value) × perSample.
    void aimPerSample(float target, float perSample) noexcept
    {
        setTarget(target);
        step = (goal - value) * perSample;
    }

    // One sample further along.
    float next() noexcept { return value += step; }

    // The block is done: exactly on the target, whatever rounding the steps left.
    void land() noexcept { value = goal; }

    // Where a block that is split across calls got to; it goes on from there.
    void resumeAt(float v) noexcept { value = v; }

    float current() const noexcept { return value; }
    float target() const noexcept { return goal; }
    float increment() const noexcept { return step; }

private:
    float value = 0.0f;
    float goal = 0.0f;
    float step = 0.0f;
    bool jump = true;
};

} // namespace pl::dsp
