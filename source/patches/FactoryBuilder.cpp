/*
 * Writes groups of related parameters into the patch being built, every value passing through set.
 * The section methods also switch their section on, and several fix parameters that they take no
 * argument for, so a recipe that wants another value there must call set after the method, not
 * before. The on switches, the LFO flags and some of the values steer applyMacroLayout later,
 * which fills sections still off and picks macro routes from what it finds.
 */
#include "patches/FactoryBuilder.h"

#include "params/Params.h"
#include "patches/FactoryChoices.h"

namespace pl::factory
{

B& B::set(int id, float value)
{
    // The id is used unchecked as an index into both the table and the patch, so it must be a
    // valid position. Writing an LFO parameter directly through here does not mark that LFO as
    // used, and applyMacroLayout would then overwrite its shape and rate.
    patch.values[(size_t)id] = sanitise(params()[(size_t)id], value);
    return *this;
}

B& B::oscB(int wave, float morph, float level, float semitones, float fine)
{
    set(pid::b_on, 1.0f);
    set(pid::b_wave, (float)wave);
    set(pid::b_morph, morph);
    set(pid::b_level, level);
    set(pid::b_semi, semitones);
    return set(pid::b_fine, fine);
}

// Filter 1 being on makes the layout's first macro move its cutoff instead of osc A's warp, and
// the type decides the direction: -0.35 for the two high-pass types, 0.42 for the others.
B& B::f1(int type, float cutoff, float resonance, float envAmount, float keyTrack, float drive,
         float velocity)
{
    set(pid::f1_on, 1.0f);
    set(pid::f1_type, (float)type);
    set(pid::f1_cutoff, cutoff);
    set(pid::f1_reso, resonance);
    set(pid::f1_env, envAmount);
    set(pid::f1_ktrk, keyTrack);
    set(pid::f1_drive, drive);
    return set(pid::f1_vel, velocity);
}

// Resonance, balance, envelope amount and key tracking get fixed values here, replacing any set
// earlier.
B& B::f2(int type, float cutoff, bool parallel)
{
    set(pid::f2_on, 1.0f);
    set(pid::f2_type, (float)type);
    set(pid::f2_cutoff, cutoff);
    set(pid::f2_route, parallel ? 1.0f : 0.0f);
    set(pid::f2_reso, 0.1f);
    set(pid::f2_balance, 0.5f);
    set(pid::f2_env, 0.0f);
    return set(pid::f2_ktrk, 0.0f);
}

B& B::amp(float attack, float decay, float sustain, float release, float curve, float velocity)
{
    set(pid::amp_a, attack);
    set(pid::amp_d, decay);
    set(pid::amp_s, sustain);
    set(pid::amp_r, release);
    set(pid::amp_curve, curve);
    return set(pid::amp_vel, velocity);
}

B& B::fenv(float attack, float decay, float sustain, float release, float curve, float velocity)
{
    set(pid::fe_a, attack);
    set(pid::fe_d, decay);
    set(pid::fe_s, sustain);
    set(pid::fe_r, release);
    set(pid::fe_curve, curve);
    return set(pid::fe_vel, velocity);
}

// Takes no curve, unlike the other two envelopes, and turns the loop off; a looping envelope needs
// me_loop set afterwards.
B& B::menv(float attack, float decay, float sustain, float release, float velocity)
{
    set(pid::me_a, attack);
    set(pid::me_d, decay);
    set(pid::me_s, sustain);
    set(pid::me_r, release);
    set(pid::me_vel, velocity);
    return set(pid::me_loop, 0.0f);
}

B& B::lfo(int which, int shape, int mode, float rate, float delay, float smooth)
{
    // Any number other than 1 selects LFO 2. The used flag keeps the layout from replacing these
    // settings with its own.
    const bool first = which == 1;
    (first ? lfo1Used : lfo2Used) = true;
    set(first ? pid::l1_shape : pid::l2_shape, (float)shape);
    set(first ? pid::l1_mode : pid::l2_mode, (float)mode);
    set(first ? pid::l1_rate : pid::l2_rate, rate);
    set(first ? pid::l1_delay : pid::l2_delay, delay);
    set(first ? pid::l1_smooth : pid::l2_smooth, smooth);
    set(first ? pid::l1_sync : pid::l2_sync, 0.0f);
    // Sync was cleared just above, which matters for LFO 1: the layout adds mod wheel vibrato to a
    // used LFO 1 if it is an unsynced sine or triangle with a rate between 3 and 8. A rate of 5
    // qualifies, 8 does not.
    return set(first ? pid::l1_phase : pid::l2_phase, 0.0f);
}

B& B::mod(int source, int destination, float amount)
{
    // Slots here are zero-based, 0 to 4; the layout's route starts at slot 6, which is index 5,
    // and would overwrite anything a recipe put there.
    constexpr int kRecipeSlots = 5;
    // Returns before the flags below are touched, so a dropped route does not mark its LFO as
    // used.
    if (modSlotsUsed >= kRecipeSlots) return *this;
    const int slot = modSlotsUsed++;
    // A route alone counts as use, even without a call to lfo, so the LFO keeps the settings the
    // patch already holds.
    if (source == src::kLfo1) lfo1Used = true;
    if (source == src::kLfo2) lfo2Used = true;
    set(pid::modSlotSource(slot), (float)source);
    set(pid::modSlotVia(slot), (float)src::kNone);
    set(pid::modSlotDest(slot), (float)destination);
    return set(pid::modSlotAmount(slot), amount);
}

B& B::steam(float level, float color, float tone, float focus, float keyTrack, float crackle, float bubbles,
            float bubblePitch, float width)
{
    set(pid::st_on, 1.0f);
    set(pid::st_level, level);
    set(pid::st_color, color);
    set(pid::st_tone, tone);
    set(pid::st_focus, focus);
    set(pid::st_ktrk, keyTrack);
    set(pid::st_crackle, crackle);
    set(pid::st_bubbles, bubbles);
    set(pid::st_bpitch, bubblePitch);
    return set(pid::st_width, width);
}

// Switching the Spring on keeps the recipe's model instead of the category's. The mix also sets
// the direction of the layout's macro: 0.7 gives an amount of -0.5, 0.4 gives 0.7. Fields the
// recipe leaves out are written as 0.
B& B::spring(const SpringSettings& s)
{
    set(pid::sp_on, 1.0f);
    set(pid::sp_model, (float)s.model);
    set(pid::sp_tune, s.tune);
    set(pid::sp_decay, s.decay);
    set(pid::sp_tone, s.tone);
    set(pid::sp_struct, s.structure);
    set(pid::sp_pos, s.position);
    set(pid::sp_width, s.width);
    return set(pid::sp_mix, s.mix);
}

// With the geyser on, the layout keeps these settings and adds just its route to the cutoff.
B& B::geyser(int trigger, float interval, float burst, float shape, float turbulence, float irregularity)
{
    set(pid::gy_on, 1.0f);
    set(pid::gy_trig, (float)trigger);
    set(pid::gy_interval, interval);
    set(pid::gy_burst, burst);
    set(pid::gy_shape, shape);
    set(pid::gy_turb, turbulence);
    return set(pid::gy_irreg, irregularity);
}

B& B::drive(int type, float amount, float mix, float tone)
{
    set(pid::dr_on, 1.0f);
    set(pid::dr_type, (float)type);
    set(pid::dr_amount, amount);
    set(pid::dr_mix, mix);
    set(pid::dr_tone, tone);
    return set(pid::dr_bias, 0.2f);
}

B& B::chorus(int type, float rate, float depth, float mix, float feedback)
{
    set(pid::ch_on, 1.0f);
    set(pid::ch_type, (float)type);
    set(pid::ch_rate, rate);
    set(pid::ch_depth, depth);
    set(pid::ch_mix, mix);
    set(pid::ch_fb, feedback);
    return set(pid::ch_width, 1.0f);
}

// The division is an index into a choice list, not a time, and sync is switched on to go with it.
B& B::delay(int division, float feedback, float mix, int mode, float tone, float modulation)
{
    set(pid::dl_on, 1.0f);
    set(pid::dl_div, (float)division);
    set(pid::dl_fb, feedback);
    set(pid::dl_mix, mix);
    set(pid::dl_mode, (float)mode);
    set(pid::dl_tone, tone);
    set(pid::dl_mod, modulation);
    return set(pid::dl_sync, 1.0f);
}

B& B::reverb(float mix, float decay, float size, float damping, float shimmer, float preDelay)
{
    set(pid::rv_on, 1.0f);
    set(pid::rv_mix, mix);
    set(pid::rv_decay, decay);
    set(pid::rv_size, size);
    set(pid::rv_damp, damping);
    set(pid::rv_shimmer, shimmer);
    set(pid::rv_pre, preDelay);
    // Modulation is fixed; a recipe changes it with a later set.
    return set(pid::rv_mod, 0.4f);
}

B& B::arp(int mode, int rate, int octaves, float gate, float swing)
{
    set(pid::arp_on, 1.0f);
    set(pid::arp_mode, (float)mode);
    set(pid::arp_rate, (float)rate);
    set(pid::arp_oct, (float)octaves);
    set(pid::arp_gate, gate);
    set(pid::arp_swing, swing);
    // The layout writes no arpeggiator parameters, so these values stand as the recipe leaves
    // them.
    return set(pid::arp_latch, 0.0f);
}

} // namespace pl::factory
