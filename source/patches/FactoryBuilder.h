#pragma once

// The builder the factory recipes write through. It holds the patch being
// made and remembers what the recipe used (how many of modulation slots 1 to 5,
// and whether it took LFO 1 or LFO 2), which the bank's macro layout reads
// afterwards. Every value goes through the parameter table's sanitising rule,
// so a recipe can never leave an illegal value behind. Each method returns the
// builder so that calls chain.

#include "patches/Patch.h"

namespace pl::factory
{

// The Spring resonator's settings, named and in the parameter table's order,
// so that a recipe reads as the SPRING page does.
struct SpringSettings
{
    int model = 0;
    float tune = 0.0f;
    float decay = 0.0f;
    float tone = 0.0f;
    float structure = 0.0f;
    float position = 0.0f;
    float width = 0.0f;
    float mix = 0.0f;
};

struct B
{
    Patch patch = Patch::init();
    int modSlotsUsed = 0; // of slots 1 to 5, the only ones a recipe may fill
    bool lfo1Used = false;
    bool lfo2Used = false;

    // One parameter by table position, sanitised.
    B& set(int id, float value);
    float get(int id) const { return patch.values[(size_t)id]; }

    B& oscB(int wave, float morph, float level, float semitones, float fine);
    B& f1(int type, float cutoff, float resonance, float envAmount, float keyTrack, float drive,
          float velocity);
    B& f2(int type, float cutoff, bool parallel);
    B& amp(float attack, float decay, float sustain, float release, float curve, float velocity);
    B& fenv(float attack, float decay, float sustain, float release, float curve, float velocity);
    B& menv(float attack, float decay, float sustain, float release, float velocity);
    // which: 1 or 2.
    B& lfo(int which, int shape, int mode, float rate, float delay, float smooth);
    // Fills the next free slot among 1 to 5 (via NONE); a sixth call is dropped.
    B& mod(int source, int destination, float amount);
    B& steam(float level, float color, float tone, float focus, float keyTrack, float crackle, float bubbles,
             float bubblePitch, float width);
    B& spring(const SpringSettings& settings);
    B& geyser(int trigger, float interval, float burst, float shape, float turbulence, float irregularity);
    B& drive(int type, float amount, float mix, float tone);
    B& chorus(int type, float rate, float depth, float mix, float feedback);
    B& delay(int division, float feedback, float mix, int mode, float tone, float modulation);
    B& reverb(float mix, float decay, float size, float damping, float shimmer, float preDelay);
    B& arp(int mode, int rate, int octaves, float gate, float swing);
};

// A recipe writes one sound of the bank; the variant (0 to 3) makes its four
// siblings.
using Recipe = void (*)(B&, int variant);

} // namespace pl::factory
