#pragma once

// Small helpers the recipes share: the settings the builder has no method for
// (osc A, unison, warp, sub, voice mode, volume) and the struck-Spring exciter.

#include "params/ParamIds.h"
#include "patches/FactoryBuilder.h"
#include "patches/FactoryChoices.h"

#include <algorithm>

namespace pl::factory
{

inline B& oscA(B& b, int wave, float morph, float level, int voices = 1, float detune = 0.25f,
               float width = 0.7f, float blend = 0.7f)
{
    return b.set(pid::a_on, 1.0f)
        .set(pid::a_wave, (float)wave)
        .set(pid::a_morph, morph)
        .set(pid::a_level, level)
        .set(pid::a_voices, (float)voices)
        .set(pid::a_detune, detune)
        .set(pid::a_width, width)
        .set(pid::a_blend, blend);
}

inline B& oscAOff(B& b)
{
    return b.set(pid::a_on, 0.0f);
}

inline B& unisonB(B& b, int voices, float detune, float width, float blend)
{
    return b.set(pid::b_voices, (float)voices)
        .set(pid::b_detune, detune)
        .set(pid::b_width, width)
        .set(pid::b_blend, blend);
}

inline B& warpA(B& b, int mode, float amount)
{
    return b.set(pid::a_wmode, (float)mode).set(pid::a_warp, amount);
}

// Drum bodies keep their pitch: keyTrack below 1 narrows how far the keys move
// it, semitones places it.
inline B& pitchA(B& b, float semitones, float keyTrack)
{
    return b.set(pid::a_semi, semitones).set(pid::a_ktrk, keyTrack);
}

inline B& subOsc(B& b, int wave, int octave, float level)
{
    return b.set(pid::sub_wave, (float)wave).set(pid::sub_oct, (float)octave).set(pid::sub_level, level);
}

inline B& voicing(B& b, int mode, float glide, int glideMode, int polyphony)
{
    return b.set(pid::v_mode, (float)mode)
        .set(pid::v_glide, glide)
        .set(pid::v_gmode, (float)glideMode)
        .set(pid::v_poly, (float)polyphony);
}

// A one-note line: legato with glide between overlapping notes.
inline B& legatoLine(B& b, float glide)
{
    return voicing(b, voicemode::kLegato, glide, glidemode::kGlideLegato, 1);
}

inline B& volume(B& b, float decibels)
{
    return b.set(pid::mst_volume, decibels);
}

// The init sound has a little reverb on; tight sounds take it off.
inline B& room(B& b, float mix)
{
    return b.set(pid::rv_mix, mix);
}

// Gentle vibrato of its own on LFO 1, faded in after `delay` seconds.
inline B& vibrato(B& b, float rate, float delay, float depth)
{
    return b.lfo(1, shape::kSine, lfomode::kNote, rate, delay, 0.0f).mod(src::kLfo1, dst::kPitch, depth);
}

// The struck-Spring exciter: Steam and osc A sit at level 0 and a click of the
// mod envelope (instant attack, `click` seconds of decay, nothing sustained)
// lets a burst of noise and tone into the resonator on every note. The noise
// band follows the keys halfway so high notes are struck brighter. A tone
// above 1 (osc A's level goes to 1.5) takes a second slot.
inline B& strike(B& b, float click, float noise, float noiseColor, float noiseTone, float tone)
{
    b.set(pid::a_level, 0.0f);
    b.steam(0.0f, noiseColor, noiseTone, 0.1f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f);
    b.menv(0.0005f, click, 0.0f, std::min(0.01f, click), 0.5f);
    b.mod(src::kModEnv, dst::kSteamLevel, noise);
    if (tone > 1.0f) b.mod(src::kModEnv, dst::kALevel, 1.0f);
    if (tone > 0.0f) b.mod(src::kModEnv, dst::kALevel, tone > 1.0f ? tone - 1.0f : tone);
    return b;
}

// Filter 2 as a gentle high-pass far below the notes. The PWM warp and a
// saturating waveguide leave a steady offset in the voice, which would
// otherwise reach the output and eat its headroom.
inline B& blockOffset(B& b)
{
    return b.f2(ft2::kHp12, 25.0f, false);
}

// The matrix amount stops at 1 (12 semitones on PITCH); deeper sweeps stack
// the same source in several slots, which the matrix sums.
inline B& pitchSweep(B& b, int source, float amount)
{
    while (amount > 1.0f)
    {
        b.mod(source, dst::kPitch, 1.0f);
        amount -= 1.0f;
    }
    return b.mod(source, dst::kPitch, amount);
}

} // namespace pl::factory
