#pragma once

// How far the voice moves what it modulates: a matrix sum of 1 at each
// destination, and the fixed scalings of key tracking, velocity and drift
// beside the matrix. The parameter reference prints the destinations' table
// from these numbers.

namespace pl::dsp::scaling
{

// Matrix destinations, per unit of summed amount × source × via.
inline constexpr float kPitchSemitones = 12.0f;      // PITCH: semitones on the voice pitch
inline constexpr float kOscPitchSemitones = 24.0f;   // A PITCH, B PITCH: semitones on one oscillator
inline constexpr float kSpringTuneSemitones = 24.0f; // SPRG TUNE: semitones on the resonator's pitch
inline constexpr float kSteamToneOctaves = 4.0f;     // STEAM TONE: octaves on the noise band's centre
inline constexpr float kCutoffOctaves = 8.0f;        // CUTOFF 1, CUTOFF 2: octaves on the cutoff
inline constexpr float kLfoRateOctaves = 4.0f;       // LFO1 RATE, LFO2 RATE: octaves on the rate
inline constexpr float kEnvelopeTimeOctaves = 3.0f;  // ATTACK, RELEASE: doublings of the segment's time
inline constexpr float kGeyserRateOctaves = 2.0f;    // GEYSER RATE: doublings of the pressure's rise
inline constexpr float kMaxLevel = 1.5f;             // A/B LEVEL, SUB, STEAM LVL, RING: the level's ceiling
inline constexpr float kMaxAmpScale = 2.0f;          // AMP: ceiling of the gain factor 1 + x

// Fixed scalings.
inline constexpr float kCentreNote = 60.0f;           // key tracking pivots on middle C (MIDI note)
inline constexpr float kOctaveSemitones = 12.0f;      // `v_oct`, key tracking: semitones per octave
inline constexpr float kFineSemitones = 0.01f;        // `a_fine`, `b_fine`: cents to semitones
inline constexpr float kNoteSourceSpan = 48.0f;       // NOTE source: semitones from middle C to ±1
inline constexpr float kVelocityCutoffOctaves = 4.0f; // `f1_vel`: octaves per unit of velocity from 0.5
inline constexpr float kEnvCutoffOctaves = 8.0f;      // `f1_env`, `f2_env`: octaves at full envelope
inline constexpr float kSpreadOctaves = 0.5f;         // `f1_spread`: octaves each channel's cutoff moves out
inline constexpr float kDriftPitchOffset = 0.03f;     // `v_drift`: semitones of a note's fixed detune
inline constexpr float kDriftPitchWander = 0.05f;     // `v_drift`: semitones of the slow wander
inline constexpr float kDriftCutoffOffset = 0.08f;    // `v_drift`: octaves of a note's fixed cutoff offset
inline constexpr float kDriftCutoffWander = 0.04f;    // `v_drift`: octaves of the cutoff's slow wander

} // namespace pl::dsp::scaling
