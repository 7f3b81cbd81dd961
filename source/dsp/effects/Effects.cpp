/*
 * Turns a parameter snapshot and the modulation matrix into settings for five effects and runs
 * them one after another, in place, on a stereo block. modulation() first sums the matrix slots
 * aimed at the effects, asking globalSource() for each source's value. process() then takes those
 * sums with the snapshot, and the static *Params functions combine them without keeping any state.
 * prepare() has to come before the first process(). The finished block is checked for non-finite
 * samples, and finding one silences it and restarts the whole chain.
 */
#include "dsp/effects/Effects.h"

#include "dsp/core/Control.h"
#include "dsp/modulators/Lfo.h"
#include "dsp/modulators/ModMatrix.h"
#include "params/Choices.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace pl::dsp
{
float Effects::globalSource(int source, const StepContext& ctx) noexcept
{
    switch (source)
    {
        case mod::kLfo1:
            // The mode is looked up at each call, so an LFO switched away from global stops moving
            // the effects from the next sums on.
            return choiceOf(ctx.params(), pid::l1_mode) == Lfo::kGlobal ? ctx.globalLfo1 : 0.0f;
        case mod::kLfo2:
            return choiceOf(ctx.params(), pid::l2_mode) == Lfo::kGlobal ? ctx.globalLfo2 : 0.0f;
        case mod::kGeyser:
            return ctx.geyserOutput; // the shared geyser's; 0 while it runs per voice or is off
        case mod::kPressure:
            return ctx.geyserPressure;
        case mod::kModWheel:
            return ctx.modWheel;
        case mod::kAftertouch:
            return ctx.aftertouch;
        case mod::kPitchBend:
            return ctx.pitchBend;
        default:
            break;
    }
    // The macros must stay contiguous and last among the sources: one added after them would be
    // taken for a macro and index past their values.
    if (source >= mod::kMacro1 && source < mod::kNumSources)
        return ctx.macros[(size_t)(source - mod::kMacro1)];
    return 0.0f;
}

Effects::Modulation Effects::modulation(const StepContext& ctx) noexcept
{
    Modulation m;
    // Without a snapshot the sums keep their initial zeros.
    if (ctx.snapshot == nullptr) return m;
    // The sums start at mod::kFxDrive, the same offset that Modulation's operator[] subtracts, so
    // the effect destinations must remain one unbroken run up to kNumDestinations.
    sumModulation(ctx.slots.data(), ctx.numSlots, mod::kFxDrive, mod::kNumDestinations, m.sum.data(),
                  [&ctx](int source) { return globalSource(source, ctx); });
    return m;
}

Drive::Params Effects::driveParams(const Snapshot& s, const Modulation& m) noexcept
{
    return {.on = on(s[pid::dr_on]),
            .type = choiceOf(s, pid::dr_type),
            .amount = modulated(s[pid::dr_amount], m[mod::kFxDrive]),
            .tone = s[pid::dr_tone],
            .bias = s[pid::dr_bias],
            .mix = s[pid::dr_mix]};
}

ChorusFx::Params Effects::chorusParams(const Snapshot& s, const Modulation& m) noexcept
{
    return {.on = on(s[pid::ch_on]),
            .type = choiceOf(s, pid::ch_type),
            .rate = s[pid::ch_rate],
            .depth = s[pid::ch_depth],
            .feedback = s[pid::ch_fb],
            .width = s[pid::ch_width],
            .mix = modulated(s[pid::ch_mix], m[mod::kFxChorus])};
}

DelayFx::Params Effects::delayParams(const Snapshot& s, const Modulation& m, double bpm) noexcept
{
    const double tempo = usableTempo(bpm);
    // Beats become seconds: half a beat at 120 bpm is 0.5 · 60 / 120 = 0.25 s. Unsynced, the time
    // parameter is already in seconds.
    const float time =
        on(s[pid::dl_sync]) ? (float)(choice::divisionBeats(s[pid::dl_div]) * 60.0 / tempo) : s[pid::dl_time];
    return {.on = on(s[pid::dl_on]),
            .time = time,
            .feedback = modulated(s[pid::dl_fb], m[mod::kFxDelayFeedback]),
            .tone = s[pid::dl_tone],
            .mode = choiceOf(s, pid::dl_mode),
            .wow = s[pid::dl_mod],
            .mix = modulated(s[pid::dl_mix], m[mod::kFxDelay])};
}

Caldera::Params Effects::reverbParams(const Snapshot& s, const Modulation& m) noexcept
{
    return {.on = on(s[pid::rv_on]),
            .size = s[pid::rv_size],
            .decay = s[pid::rv_decay],
            .damp = s[pid::rv_damp],
            .predelay = s[pid::rv_pre],
            .shimmer = modulated(s[pid::rv_shimmer], m[mod::kFxShimmer]),
            .modulation = s[pid::rv_mod],
            .width = s[pid::rv_width],
            .mix = modulated(s[pid::rv_mix], m[mod::kFxReverb])};
}

Master::Params Effects::masterParams(const Snapshot& s) noexcept
{
    // No matrix sums come in here, so the master settings follow the parameters alone.
    return {.eqLow = s[pid::eq_low],
            .eqHigh = s[pid::eq_high],
            .width = s[pid::mst_width],
            .glue = s[pid::mst_glue],
            .volume = s[pid::mst_volume]};
}

void Effects::prepare(double sampleRate, int maxBlock)
{
    drive.prepare(sampleRate, maxBlock);
    chorus.prepare(sampleRate);
    delay.prepare(sampleRate);
    caldera.prepare(sampleRate);
    master.prepare(sampleRate);
    // Adds the jumps to targets that the prepare calls above don't ask for.
    reset();
}

void Effects::reset() noexcept
{
    drive.reset();
    chorus.reset();
    delay.reset();
    caldera.reset();
    master.reset();
    // The jumps follow the resets because both touch the same fades: Drive::reset() resets the
    // fade that its jumpToTargets() then moves.
    drive.jumpToTargets();
    chorus.jumpToTargets();
    delay.jumpToTargets();
    caldera.jumpToTargets();
    master.jumpToTargets();
}

void Effects::process(const Snapshot& s, const Modulation& m, double bpm, float* left, float* right,
                      int n) noexcept
{
    if (n <= 0) return;
    // Feedback lines decay into denormals, which cost a hundred times more.
    const juce::ScopedNoDenormals noDenormals;

    drive.process(driveParams(s, m), left, right, n);
    chorus.process(chorusParams(s, m), left, right, n);
    delay.process(delayParams(s, m, bpm), left, right, n);
    caldera.process(reverbParams(s, m), left, right, n);
    master.process(masterParams(s), left, right, n);

    // A non-finite sample would live on in every feedback line: drop the
    // block and start the chain afresh rather than sound NaN forever.
    float poison = 0.0f; // x − x is 0 for every finite x and NaN otherwise
    for (int i = 0; i < n; ++i)
        poison += (left[i] - left[i]) + (right[i] - right[i]);
    // One bad sample in either channel is enough: infinity minus itself is NaN, NaN survives every
    // later addition, and it compares unequal to 0. This relies on strict floating-point rules,
    // since a fast-math build may fold x − x to 0.
    if (poison != 0.0f)
    {
        std::fill_n(left, n, 0.0f);
        std::fill_n(right, n, 0.0f);
        // The output doesn't tell which effect went bad, so all five are cleared, and any echo or
        // reverb tail is lost with them.
        reset();
    }
}

} // namespace pl::dsp
