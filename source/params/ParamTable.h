/*
 * Defines the rows as a macro that takes another macro, X, and applies it to each row, so
 * including this header alone produces no code. The includer defines X, expands PL_PARAM_TABLE
 * with it and undefines it again. X always gets the kind first and the id second, and the rest of
 * the arguments vary with the kind, so X must be variadic. An expansion that drops those arguments
 * needs neither Unit nor the choice lists in scope. Helper macros produce the repeated groups for
 * oscillators, LFOs, matrix slots and macros, and pass X through to every row.
 */
#pragma once

// The parameter table, written once. Every row names its kind, its id and the
// arguments of that kind: name, short name, then unit, range and default for
// numbers, the choice list and default for choices, the default for toggles,
// and an optional "randomizable" flag. The list is expanded twice: into the
// numbered ids of ParamIds.h and into the rows Params.cpp builds, so an id can
// never point at the wrong row. A row's position is its key in the host
// layout, saved states and patch files: add new rows at the end, never move
// one.
//
// Kinds, with the arguments after id, name and short name:
//   continuous   (unit, lo, hi, default [, randomizable = true])
//   logarithmic  (unit, lo, hi, default)
//   integer      (unit, lo, hi, default, randomizable)
//   toggle       (default [, randomizable = false])
//   choice       (list, default [, randomizable = true])

// clang-format off

// The two wavetable oscillators share a layout; their defaults differ.
#define PL_OSCILLATOR_ROWS(X, p, name, on, morph, fine, level) \
    X(toggle,     p##_on,     name " On",            "ON",       on) \
    X(choice,     p##_wave,   name " Wave",          "WAVE",     choice::kWaves, 0.0f) \
    X(continuous, p##_morph,  name " Morph",         "MORPH",    Unit::Percent, 0, 1, morph) \
    X(continuous, p##_warp,   name " Warp",          "WARP",     Unit::Percent, 0, 1, 0) \
    X(choice,     p##_wmode,  name " Warp Mode",     "W.MODE",   choice::kWarpModes, 0.0f) \
    X(integer,    p##_semi,   name " Semitones",     "PITCH",    Unit::Semitones, -36, 36, 0, true) \
    X(continuous, p##_fine,   name " Fine",          "FINE",     Unit::Cents, -100, 100, fine) \
    X(continuous, p##_level,  name " Level",         "LEVEL",    Unit::Percent, 0, 1, level) \
    X(continuous, p##_pan,    name " Pan",           "PAN",      Unit::Pan, -1, 1, 0) \
    X(integer,    p##_voices, name " Unison Voices", "VOICES",   Unit::Voices, 1, 8, 1, true) \
    X(continuous, p##_detune, name " Unison Detune", "DETUNE",   Unit::Percent, 0, 1, 0.25f) \
    X(continuous, p##_width,  name " Unison Width",  "WIDTH",    Unit::Percent, 0, 1, 0.7f) \
    X(continuous, p##_blend,  name " Unison Blend",  "BLEND",    Unit::Percent, 0, 1, 0.7f) \
    X(continuous, p##_phase,  name " Phase",         "PHASE",    Unit::Percent, 0, 1, 0) \
    X(continuous, p##_random, name " Phase Random",  "RANDOM",   Unit::Percent, 0, 1, 1) \
    X(continuous, p##_ktrk,   name " Key Track",     "KEYTRACK", Unit::Percent, 0, 1, 1)

#define PL_LFO_ROWS(X, p, name, shape, rate, mode) \
    X(choice,      p##_shape,  name " Shape",    "SHAPE",    choice::kLfoShapes, shape) \
    X(logarithmic, p##_rate,   name " Rate",     "RATE",     Unit::Hertz, 0.02f, 40, rate) \
    X(toggle,      p##_sync,   name " Sync",     "SYNC",     0, true) \
    X(choice,      p##_div,    name " Division", "DIVISION", choice::kDivisions, 7) \
    X(continuous,  p##_delay,  name " Delay",    "DELAY",    Unit::Seconds, 0, 5, 0) \
    X(continuous,  p##_phase,  name " Phase",    "PHASE",    Unit::Percent, 0, 1, 0) \
    X(choice,      p##_mode,   name " Mode",     "MODE",     choice::kLfoModes, mode) \
    X(continuous,  p##_smooth, name " Smooth",   "SMOOTH",   Unit::Percent, 0, 1, 0)

// A matrix slot: source, via, destination, amount (pid::modSlotSource and
// friends rely on these four staying together in this order).
#define PL_MOD_SLOT_ROWS(X, n, src, via, dst, amt) \
    X(choice,     m##n##_src, "Mod " #n " Source",      "SOURCE", choice::kModSources, src, false) \
    X(choice,     m##n##_via, "Mod " #n " Via",         "VIA",    choice::kModSources, via, false) \
    X(choice,     m##n##_dst, "Mod " #n " Destination", "DEST",   choice::kModDestinations, dst, false) \
    X(continuous, m##n##_amt, "Mod " #n " Amount",      "AMOUNT", Unit::BipolarPercent, -1, 1, amt)

// One macro row. The number is pasted into the id and turned into text for both names, so 3 gives
// macro3, "Macro 3" and "M3"; it must be a plain literal, since pasting and stringising use the
// argument unexpanded. The closing false keeps macros out of randomization, because a continuous
// row is randomizable by default. pid::macro(k) adds k to the position of macro1, so the ten macro
// rows have to stay consecutive and in ascending order.
#define PL_MACRO_ROW(X, n) X(continuous, macro##n, "Macro " #n, "M" #n, Unit::Percent, 0, 1, 0, false)

// Positions count from 0 in the order written: each oscillator takes 16 rows, so b_on is 16 and
// sub_wave is 32. The static_asserts in ParamIds.h check only the distances from m1_src to macro1
// and from macro1 to arp_on. A row inserted before m1_src would shift every later position and
// still compile. Each line but the last needs its trailing backslash, the spacer lines included,
// and a note inside must use the block form, as a line comment would swallow the rows spliced on
// after it. Rows carry no separator; X supplies the comma, semicolon or plus sign.
#define PL_PARAM_TABLE(X) \
    PL_OSCILLATOR_ROWS(X, a, "Osc A", 1.0f, 0.4f, 0.0f, 0.8f) \
    PL_OSCILLATOR_ROWS(X, b, "Osc B", 0.0f, 0.6f, 7.0f, 0.6f) \
    \
    X(choice,      sub_wave,    "Sub Wave",            "SUB WAVE", choice::kSubWaves, 0) \
    X(choice,      sub_oct,     "Sub Octave",          "SUB OCT",  choice::kSubOctaves, 0) \
    X(continuous,  sub_level,   "Sub Level",           "SUB",      Unit::Percent, 0, 1, 0) \
    X(continuous,  ring_level,  "Ring Mod Level",      "RING",     Unit::Percent, 0, 1, 0) \
    \
    X(toggle,      st_on,       "Steam On",            "ON",       0) \
    X(continuous,  st_level,    "Steam Level",         "STEAM",    Unit::Percent, 0, 1, 0.3f) \
    X(continuous,  st_color,    "Steam Color",         "COLOR",    Unit::Percent, 0, 1, 0.5f) \
    X(logarithmic, st_tone,     "Steam Tone",          "TONE",     Unit::Hertz, 80, 12000, 2500) \
    X(continuous,  st_focus,    "Steam Focus",         "FOCUS",    Unit::Percent, 0, 1, 0) \
    X(continuous,  st_ktrk,     "Steam Key Track",     "KEYTRACK", Unit::Percent, 0, 1, 0) \
    X(continuous,  st_crackle,  "Steam Crackle",       "CRACKLE",  Unit::Percent, 0, 1, 0) \
    X(continuous,  st_bubbles,  "Steam Bubbles",       "BUBBLES",  Unit::Percent, 0, 1, 0) \
    X(continuous,  st_bpitch,   "Bubble Pitch",        "B.PITCH",  Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  st_width,    "Steam Width",         "WIDTH",    Unit::Percent, 0, 1, 0.8f) \
    \
    X(toggle,      sp_on,       "Spring On",           "ON",       0) \
    X(choice,      sp_model,    "Spring Model",        "MODEL",    choice::kSpringModels, 0) \
    X(continuous,  sp_tune,     "Spring Tune",         "TUNE",     Unit::Semitones, -24, 24, 0) \
    X(continuous,  sp_decay,    "Spring Decay",        "DECAY",    Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  sp_tone,     "Spring Tone",         "TONE",     Unit::Percent, 0, 1, 0.6f) \
    X(continuous,  sp_struct,   "Spring Structure",    "STRUCT",   Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  sp_pos,      "Spring Position",     "POSITION", Unit::Percent, 0, 1, 0.3f) \
    X(continuous,  sp_width,    "Spring Width",        "WIDTH",    Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  sp_mix,      "Spring Mix",          "SPRING",   Unit::Percent, 0, 1, 0.5f) \
    \
    X(toggle,      f1_on,       "Filter 1 On",         "ON",       1) \
    X(choice,      f1_type,     "Filter 1 Type",       "TYPE",     choice::kFilter1Types, 0) \
    X(logarithmic, f1_cutoff,   "Filter 1 Cutoff",     "CUTOFF",   Unit::Hertz, 20, 20000, 12000) \
    X(continuous,  f1_reso,     "Filter 1 Resonance",  "RESO",     Unit::Percent, 0, 1, 0.1f) \
    X(continuous,  f1_drive,    "Filter 1 Drive",      "DRIVE",    Unit::Percent, 0, 1, 0) \
    X(continuous,  f1_env,      "Filter 1 Env Amount", "ENV AMT",  Unit::BipolarPercent, -1, 1, 0) \
    X(continuous,  f1_ktrk,     "Filter 1 Key Track",  "KEYTRACK", Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  f1_vel,      "Filter 1 Velocity",   "VELOCITY", Unit::Percent, 0, 1, 0) \
    X(continuous,  f1_spread,   "Filter 1 Spread",     "SPREAD",   Unit::Percent, 0, 1, 0) \
    \
    X(toggle,      f2_on,       "Filter 2 On",         "ON",       0) \
    X(choice,      f2_type,     "Filter 2 Type",       "TYPE",     choice::kFilter2Types, 2) \
    X(logarithmic, f2_cutoff,   "Filter 2 Cutoff",     "CUTOFF",   Unit::Hertz, 20, 20000, 80) \
    X(continuous,  f2_reso,     "Filter 2 Resonance",  "RESO",     Unit::Percent, 0, 1, 0.1f) \
    X(choice,      f2_route,    "Filter Routing",      "ROUTING",  choice::kFilterRoutings, 0) \
    X(continuous,  f2_balance,  "Filter Balance",      "BALANCE",  Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  f2_ktrk,     "Filter 2 Key Track",  "KEYTRACK", Unit::Percent, 0, 1, 0) \
    X(continuous,  f2_env,      "Filter 2 Env Amount", "ENV AMT",  Unit::BipolarPercent, -1, 1, 0) \
    \
    X(logarithmic, amp_a,       "Amp Attack",          "ATTACK",   Unit::Seconds, 0.0005f, 20, 0.003f) \
    X(logarithmic, amp_d,       "Amp Decay",           "DECAY",    Unit::Seconds, 0.0005f, 20, 0.6f) \
    X(continuous,  amp_s,       "Amp Sustain",         "SUSTAIN",  Unit::Percent, 0, 1, 0.8f) \
    X(logarithmic, amp_r,       "Amp Release",         "RELEASE",  Unit::Seconds, 0.0005f, 20, 0.35f) \
    X(continuous,  amp_curve,   "Amp Curve",           "A.CURVE",  Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  amp_vel,     "Amp Velocity",        "A.VELO",   Unit::Percent, 0, 1, 0.5f) \
    \
    X(logarithmic, fe_a,        "Filter Env Attack",   "ATTACK",   Unit::Seconds, 0.0005f, 20, 0.002f) \
    X(logarithmic, fe_d,        "Filter Env Decay",    "DECAY",    Unit::Seconds, 0.0005f, 20, 0.5f) \
    X(continuous,  fe_s,        "Filter Env Sustain",  "SUSTAIN",  Unit::Percent, 0, 1, 0.5f) \
    X(logarithmic, fe_r,        "Filter Env Release",  "RELEASE",  Unit::Seconds, 0.0005f, 20, 0.4f) \
    X(continuous,  fe_curve,    "Filter Env Curve",    "F.CURVE",  Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  fe_vel,      "Filter Env Velocity", "F.VELO",   Unit::Percent, 0, 1, 0.3f) \
    \
    X(logarithmic, me_a,        "Mod Env Attack",      "ATTACK",   Unit::Seconds, 0.0005f, 20, 0.01f) \
    X(logarithmic, me_d,        "Mod Env Decay",       "DECAY",    Unit::Seconds, 0.0005f, 20, 0.8f) \
    X(continuous,  me_s,        "Mod Env Sustain",     "SUSTAIN",  Unit::Percent, 0, 1, 0) \
    X(logarithmic, me_r,        "Mod Env Release",     "RELEASE",  Unit::Seconds, 0.0005f, 20, 0.5f) \
    X(continuous,  me_curve,    "Mod Env Curve",       "M.CURVE",  Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  me_vel,      "Mod Env Velocity",    "M.VELO",   Unit::Percent, 0, 1, 0) \
    X(toggle,      me_loop,     "Mod Env Loop",        "M.LOOP",   0, true) \
    \
    PL_LFO_ROWS(X, l1, "LFO 1", 0.0f, 4.5f, 0.0f) \
    PL_LFO_ROWS(X, l2, "LFO 2", 1.0f, 0.3f, 1.0f) \
    \
    X(toggle,      gy_on,       "Geyser On",           "ON",       0) \
    X(choice,      gy_trig,     "Geyser Trigger",      "TRIGGER",  choice::kGeyserTriggers, 0) \
    X(logarithmic, gy_interval, "Geyser Interval",     "INTERVAL", Unit::Seconds, 0.25f, 40, 6) \
    X(toggle,      gy_sync,     "Geyser Sync",         "SYNC",     0, true) \
    X(choice,      gy_div,      "Geyser Division",     "DIVISION", choice::kDivisions, 3) \
    X(continuous,  gy_irreg,    "Geyser Irregularity", "IRREGULAR", Unit::Percent, 0, 1, 0.4f) \
    X(logarithmic, gy_burst,    "Geyser Burst",        "BURST",    Unit::Seconds, 0.05f, 10, 1.2f) \
    X(continuous,  gy_shape,    "Geyser Shape",        "SHAPE",    Unit::Percent, 0, 1, 0.3f) \
    X(continuous,  gy_turb,     "Geyser Turbulence",   "TURBULENCE", Unit::Percent, 0, 1, 0.5f) \
    \
    PL_MOD_SLOT_ROWS(X, 1, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 2, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 3, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 4, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 5, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 6, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 7, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 8, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 9, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 10, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 11, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 12, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 13, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 14, 0.0f, 0.0f, 0.0f, 0.0f) \
    PL_MOD_SLOT_ROWS(X, 15, 0.0f, 0.0f, 0.0f, 0.0f) \
    /* the default sound's mod-wheel vibrato: LFO 1 to pitch through the wheel */ \
    PL_MOD_SLOT_ROWS(X, 16, 1.0f, 10.0f, 1.0f, 0.04f) \
    \
    PL_MACRO_ROW(X, 1) PL_MACRO_ROW(X, 2) PL_MACRO_ROW(X, 3) PL_MACRO_ROW(X, 4) PL_MACRO_ROW(X, 5) \
    PL_MACRO_ROW(X, 6) PL_MACRO_ROW(X, 7) PL_MACRO_ROW(X, 8) PL_MACRO_ROW(X, 9) PL_MACRO_ROW(X, 10) \
    \
    X(toggle,      arp_on,      "Arp On",              "ARP",      0) \
    X(choice,      arp_mode,    "Arp Mode",            "MODE",     choice::kArpModes, 0) \
    X(choice,      arp_rate,    "Arp Rate",            "RATE",     choice::kArpRates, 6) \
    X(integer,     arp_oct,     "Arp Octaves",         "OCTAVES",  Unit::Octaves, 1, 4, 1, true) \
    X(continuous,  arp_gate,    "Arp Gate",            "GATE",     Unit::Percent, 0.05f, 1, 0.6f) \
    X(continuous,  arp_swing,   "Arp Swing",           "SWING",    Unit::Percent, 0, 0.75f, 0) \
    X(toggle,      arp_latch,   "Arp Latch",           "LATCH",    0) \
    X(choice,      arp_vel,     "Arp Velocity",        "VELOCITY", choice::kArpVelocities, 0) \
    \
    X(integer,     v_poly,      "Polyphony",           "POLY",     Unit::Voices, 1, 32, 16, false) \
    X(choice,      v_mode,      "Voice Mode",          "MODE",     choice::kVoiceModes, 0, false) \
    X(logarithmic, v_glide,     "Glide Time",          "GLIDE",    Unit::Seconds, 0.005f, 4, 0.08f) \
    X(choice,      v_gmode,     "Glide Mode",          "G.MODE",   choice::kGlideModes, 0, false) \
    X(integer,     v_bend,      "Bend Range",          "BEND",     Unit::Semitones, 0, 24, 2, false) \
    X(continuous,  v_drift,     "Analog Drift",        "DRIFT",    Unit::Percent, 0, 1, 0.15f) \
    X(continuous,  v_spread,    "Voice Spread",        "SPREAD",   Unit::Percent, 0, 1, 0.2f) \
    X(integer,     v_oct,       "Octave",              "OCTAVE",   Unit::Octave, -3, 3, 0, false) \
    \
    X(toggle,      dr_on,       "Drive On",            "ON",       0) \
    X(continuous,  dr_amount,   "Drive Amount",        "AMOUNT",   Unit::Percent, 0, 1, 0.3f) \
    X(choice,      dr_type,     "Drive Type",          "TYPE",     choice::kDriveTypes, 0) \
    X(continuous,  dr_tone,     "Drive Tone",          "TONE",     Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  dr_bias,     "Drive Bias",          "BIAS",     Unit::Percent, 0, 1, 0.2f) \
    X(continuous,  dr_mix,      "Drive Mix",           "MIX",      Unit::Percent, 0, 1, 1) \
    \
    X(toggle,      ch_on,       "Chorus On",           "ON",       0) \
    X(choice,      ch_type,     "Chorus Type",         "TYPE",     choice::kChorusTypes, 0) \
    X(logarithmic, ch_rate,     "Chorus Rate",         "RATE",     Unit::Hertz, 0.03f, 10, 0.4f) \
    X(continuous,  ch_depth,    "Chorus Depth",        "DEPTH",    Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  ch_fb,       "Chorus Feedback",     "FEEDBACK", Unit::BipolarPercent, -0.9f, 0.9f, 0) \
    X(continuous,  ch_width,    "Chorus Width",        "WIDTH",    Unit::Percent, 0, 1, 1) \
    X(continuous,  ch_mix,      "Chorus Mix",          "MIX",      Unit::Percent, 0, 1, 0.5f) \
    \
    X(toggle,      dl_on,       "Delay On",            "ON",       0) \
    X(logarithmic, dl_time,     "Delay Time",          "TIME",     Unit::Seconds, 0.005f, 2, 0.375f) \
    X(toggle,      dl_sync,     "Delay Sync",          "SYNC",     1, true) \
    X(choice,      dl_div,      "Delay Division",      "DIVISION", choice::kDivisions, 9) \
    X(continuous,  dl_fb,       "Delay Feedback",      "FEEDBACK", Unit::Percent, 0, 1, 0.35f) \
    X(continuous,  dl_tone,     "Delay Tone",          "TONE",     Unit::Percent, 0, 1, 0.5f) \
    X(choice,      dl_mode,     "Delay Mode",          "MODE",     choice::kDelayModes, 1) \
    X(continuous,  dl_mod,      "Delay Modulation",    "WOW",      Unit::Percent, 0, 1, 0.15f) \
    X(continuous,  dl_mix,      "Delay Mix",           "MIX",      Unit::Percent, 0, 1, 0.25f) \
    \
    X(toggle,      rv_on,       "Reverb On",           "ON",       1) \
    X(continuous,  rv_size,     "Reverb Size",         "SIZE",     Unit::Percent, 0, 1, 0.6f) \
    X(logarithmic, rv_decay,    "Reverb Decay",        "DECAY",    Unit::Seconds, 0.2f, 40, 2.8f) \
    X(continuous,  rv_damp,     "Reverb Damping",      "DAMP",     Unit::Percent, 0, 1, 0.5f) \
    X(continuous,  rv_pre,      "Reverb Predelay",     "PREDELAY", Unit::Seconds, 0, 0.25f, 0.02f) \
    X(continuous,  rv_shimmer,  "Reverb Shimmer",      "SHIMMER",  Unit::Percent, 0, 1, 0) \
    X(continuous,  rv_mod,      "Reverb Modulation",   "MOD",      Unit::Percent, 0, 1, 0.4f) \
    X(continuous,  rv_width,    "Reverb Width",        "WIDTH",    Unit::Percent, 0, 1, 1) \
    X(continuous,  rv_mix,      "Reverb Mix",          "MIX",      Unit::Percent, 0, 1, 0.18f) \
    \
    X(continuous,  eq_low,      "EQ Low",              "LOW",      Unit::Decibels, -12, 12, 0) \
    X(continuous,  eq_high,     "EQ High",             "HIGH",     Unit::Decibels, -12, 12, 0) \
    X(continuous,  mst_width,   "Stereo Width",        "WIDTH",    Unit::Percent, 0, 2, 1) \
    X(continuous,  mst_glue,    "Glue Compressor",     "GLUE",     Unit::Percent, 0, 1, 0) \
    X(continuous,  mst_volume,  "Patch Volume",        "VOLUME",   Unit::Decibels, -30, 12, -3, false)

// clang-format on
