/*
 * Turns pot movements into parameter values, avoiding a sudden change in SCALE and PICKUP when pot
 * and value disagree. move() compares the current value with what the pot last wrote, then writes
 * the pot's position directly, waits, or writes a scaled step. write() records both the value
 * asked for and the value the host then holds, and the next move() judges by those two.
 */
#include "surface/PotTakeover.h"

#include "params/Params.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace pl
{
namespace
{

// A pot's value counts as changed elsewhere (editor, automation, a patch
// load) when it moved this far from what the pot last wrote.
constexpr float kMovedElsewhere = 2.0f / 127.0f;
// Close enough for a pot to pick a value up.
constexpr float kPickupTolerance = 1.5f / 127.0f;
// Once a scaled value has overtaken the pot, only a near-exact meeting engages.
constexpr float kOvertakenTolerance = 0.0001f;

} // namespace

void PotTakeover::Record::reset() noexcept
{
    position = -1;
    boundParam = -99;
    engaged = false;
    lastSent = -1.0f;
    scaleRef = -1.0f;
}

PotTakeover::PotTakeover(SurfaceHost& owner, int firstMode) : host(owner), takeoverMode(kTakeoverScale)
{
    for (auto& record : records)
        record.reset();
    setMode(firstMode);
}

void PotTakeover::setMode(int newMode) noexcept
{
    // Unbinding is enough: the next move() finds another parameter bound and clears the rest of
    // the record, while the known position survives.
    takeoverMode = juce::jlimit(kTakeoverJump, kTakeoverPickup, newMode);
    for (auto& record : records)
        record.boundParam = -99;
}

void PotTakeover::move(int p, int param, int v)
{
    auto& record = records[(size_t)p];
    const int m = takeoverMode.load();
    const int old = record.position.exchange(v);
    const float cur = toNormalised(params()[(size_t)param], host.value(param));

    if (record.boundParam.load() != param)
    {
        record.boundParam = param;
        record.engaged = m == kTakeoverJump;
        record.lastSent = -1.0f;
        record.scaleRef = -1.0f;
    }

    const float lastSent = record.lastSent.load();
    const bool moved = lastSent >= 0.0f && std::abs(cur - lastSent) > kMovedElsewhere;
    if (m != kTakeoverJump && record.engaged.load() && moved) record.engaged = false;

    const float w = (float)v / 127.0f;
    if (record.engaged.load())
    {
        write(record, param, w);
        return;
    }

    const float scaleRef = record.scaleRef.load();
    // Continuing from the value asked for, not the one read back, lets small steps add up on a
    // parameter that stores coarser values.
    const float base = (m == kTakeoverScale && scaleRef >= 0.0f && !moved) ? scaleRef : cur;
    const float prev = old >= 0 ? (float)old / 127.0f : -1.0f;
    const bool crossed = prev >= 0.0f && (w - base) * (prev - base) <= 0.0f;

    if (m == kTakeoverPickup)
    {
        if (crossed || std::abs(w - base) <= kPickupTolerance)
        {
            record.engaged = true;
            write(record, param, w);
        }
        return;
    }

    // SCALE (JUMP is always engaged).
    if (crossed)
    {
        record.engaged = true;
        write(record, param, w);
        return;
    }
    if (prev < 0.0f || v == old) return;
    const bool up = w > prev;
    // With the value at 0.2 and the pot going from 0.5 to 0.6, next is 0.2 + 0.8 * 0.1 / 0.5 =
    // 0.36. Neither divisor is zero: moving up means prev is below 1, moving down that it is above
    // 0.
    float next = up ? base + (1.0f - base) * (w - prev) / (1.0f - prev) : base - base * (prev - w) / prev;
    next = juce::jlimit(0.0f, 1.0f, next);
    const bool behind = up ? next <= w : next >= w;
    const float tolerance = behind ? kPickupTolerance : kOvertakenTolerance;
    if (std::abs(next - w) <= tolerance)
    {
        record.engaged = true;
        write(record, param, w);
    }
    else
        write(record, param, next);
}

void PotTakeover::write(Record& record, int param, float normalised)
{
    host.setNormalised(param, normalised, true);
    record.scaleRef = normalised;
    // Read back, so that rounding in the host is not taken for a change made elsewhere.
    record.lastSent = toNormalised(params()[(size_t)param], host.value(param));
}

} // namespace pl
