#pragma once

// One note of the synthesizer: two wavetable oscillators, a sub oscillator,
// ring modulation, Steam and Spring, two stereo filters, three envelopes, two
// LFOs, an optional private geyser and the modulation matrix. The engine owns
// a fixed pool of these and lets each active one render one control step at
// a time into its stereo mix.

#include "dsp/modulators/Envelope.h"
#include "dsp/filters/Filter1.h"
#include "dsp/filters/Filter2.h"
#include "dsp/modulators/Geyser.h"
#include "dsp/modulators/Lfo.h"
#include "dsp/core/HeldExp2.h"
#include "dsp/core/LinearRamp.h"
#include "dsp/core/PanLaw.h"
#include "dsp/core/Rng.h"
#include "dsp/voice/Spring.h"
#include "dsp/voice/Steam.h"
#include "dsp/modulators/StepContext.h"
#include "dsp/oscillators/SubOscillator.h"
#include "dsp/oscillators/WtOscillator.h"

#include <array>
#include <cstdint>

namespace pl::dsp
{

class WaveSlots;

class Voice
{
public:
    static constexpr int kMaxStep = 32; // samples per control step at the internal rate

    // Sizes every buffer for the internal sample rate; the voice is silent afterwards.
    void prepare(float sampleRate, std::uint32_t seed);

    // Begins a note: the key, and the pitch the tuning gives it (semitones on
    // the MIDI scale; in standard tuning the key's own number). glideTime ≤ 0
    // means no glide, else the pitch glides there from glideFrom. A hard
    // start restarts oscillators, noise, filters and drift; otherwise (legato
    // retrigger of a sounding voice) they run on and only the envelopes
    // restart their attack from where they are.
    void start(int note, float notePitch, float velocity, std::uint64_t serial, const StepContext& ctx,
               float glideFrom, float glideTime, bool hardStart);

    // Moves a sounding voice to a new note without retriggering anything.
    void retarget(int note, float notePitch, float velocity, float glideTime);
    // The key's pitch changed under the sounding note (a new tuning): the
    // note moves there from the next step on, or a glide heads there instead.
    void retune(float notePitch) noexcept;

    void release() noexcept;
    void kill() noexcept; // the 3 ms fade used for stealing and panic

    void evaluateMatrix(const StepContext& ctx) noexcept;

    // The engine's user tables, which the oscillators play instead of the
    // built-in ones while a slot holds one (null: built-in tables only).
    void setUserWaves(const WaveSlots* slots) noexcept { userWaves = slots; }

    // Renders one control step of n ≤ kMaxStep samples and adds it to the mix.
    void render(const StepContext& ctx, int n, float* mixL, float* mixR) noexcept;

    // The same step in four parts, so that a caller can run Steam and the
    // first and second filters of many voices together in vector lanes
    // between them: beginStep renders up to Steam, leaves it undone and
    // writes its job (returning 1, or 0 without Steam); springStep, after
    // that job ran, renders up to filter 1 and leaves it undone likewise
    // (its channels' jobs, at most kFilter1Jobs); continueStep, after those,
    // renders up to filter 2 (at most kFilter2Jobs); endStep, after those,
    // renders the rest and adds the step to the mix.
    static constexpr int kFilter1Jobs = 2;
    static constexpr int kFilter2Jobs = 2;
    int beginStep(const StepContext& ctx, int n, Steam::Job* steamJob) noexcept;
    int springStep(const StepContext& ctx, int n, Filter1::Job* filter1Jobs) noexcept;
    int continueStep(const StepContext& ctx, int n, Filter2::Job* filter2Jobs) noexcept;
    void endStep(const StepContext& ctx, int n, float* mixL, float* mixR) noexcept;

    bool isActive() const noexcept { return active; }
    bool isReleasing() const noexcept { return ampEnv.getStage() == Envelope::kRelease; }
    bool isKilled() const noexcept { return ampEnv.getStage() == Envelope::kKill; }
    int getNote() const noexcept { return note; }
    float getVelocity() const noexcept { return velocity; }
    std::uint64_t getSerial() const noexcept { return serial; }
    float getPitch() const noexcept { return pitch; }

    void setSpread(float slot) noexcept { spread = slot; }
    void setPolyAftertouch(float value) noexcept { polyAftertouch = value; }

    // Values for the displays.
    float ampEnvelope() const noexcept { return ampEnv.getValue(); }
    float filterEnvelope() const noexcept { return filterEnv.getValue(); }
    float modEnvelope() const noexcept { return modEnv.getValue(); }
    float lfoValue(int index) const noexcept { return lfoOut[(size_t)index]; }
    float geyserOutput() const noexcept { return geyser.getOutput(); }
    float geyserPressure() const noexcept { return geyser.getPressure(); }
    bool geyserErupting() const noexcept { return geyser.isErupting(); }
    float morphA() const noexcept { return displayMorphA; }
    float morphB() const noexcept { return displayMorphB; }
    float cutoff1() const noexcept { return displayCutoff1; }

    // The summed modulation of a destination after the last evaluation.
    float modulation(int destination) const noexcept { return dest[(size_t)destination]; }

private:
    float sourceValue(int source, const StepContext& ctx) const noexcept;
    void loadEnvelopes(const Snapshot& p, bool atNoteStart) noexcept;
    float voicePitch(const StepContext& ctx) const noexcept;
    void renderOscillators(const Snapshot& p, float P, int n) noexcept;
    // Adds gain × signal(i) to both work channels, the gain moving along its ramp across the step.
    template <typename Signal> void addRamped(Signal&& signal, const LinearRamp& gain, int n) noexcept;
    float filterEnvelopeAmount(const Snapshot& p) const noexcept;
    int renderFilter1(const Snapshot& p, int n, Filter1::Job* filter1Jobs) noexcept;
    int renderFilter2(const Snapshot& p, int n, Filter2::Job* filter2Jobs) noexcept;
    // After filter 2's jobs: the right channel copied where it followed the
    // left, and, with filter 2 beside filter 1, the two outputs balanced.
    void finishFilter2(const Snapshot& p, int n) noexcept;
    void renderOutput(const Snapshot& p, int n, float* mixL, float* mixR) noexcept;
    // A hard start: the next step's levels start where they are set.
    void resetLevelRamps() noexcept;

    float sampleRate = 48000.0f;
    bool active = false;
    int note = 60;
    float velocity = 0.0f;
    std::uint64_t serial = 0;
    float polyAftertouch = 0.0f;
    float spread = 0.0f;

    // Pitch and glide, in semitones on the MIDI scale.
    float pitch = 60.0f;
    float stepPitch = 60.0f; // the voice's pitch in this control step, modulated
    float glideFrom = 60.0f, glideTarget = 60.0f, glideTime = 0.0f, glideRemaining = 0.0f;

    // Per-note randoms and the slow analogue drift.
    float random = 0.0f;
    float driftOffsetPitch = 0.0f, driftOffsetCutoff = 0.0f;
    float driftTarget = 0.0f, drift = 0.0f, driftClock = 0.0f;

    Rng rng;
    WtOscillator oscA, oscB;
    const WaveSlots* userWaves = nullptr;
    SubOscillator sub;
    Steam steam;
    Spring spring;
    std::array<Filter1, 2> filter1;
    std::array<Filter2, 2> filter2;
    // While the two channels carry the same samples (one unison voice in
    // the middle, say), a pair's right-hand filter would only repeat the
    // left's work bit for bit. The left one runs alone then, the right
    // standing for a copy of it that is taken the moment the channels part.
    bool filter1Twinned = true, filter2Twinned = true;
    bool rightFollowsFilter1 = false; // this step's filter 1 ran the left channel alone
    bool rightFollowsFilter2 = false; // and filter 2 likewise
    Envelope ampEnv, filterEnv, modEnv;
    std::array<Lfo, 2> lfo;
    std::array<float, 2> lfoOut{};
    bool lfoInitialised = false;
    Geyser geyser;

    // Output gain and pan, sub and ring levels: ramped across each step from the previous step's values.
    LinearRamp gain, panL, panR, subGain, ringGain;
    // The pan law's gains for the voice's place and for each oscillator's pan.
    HeldPan outputPan, panA, panB;
    // Powers of two of control values that mostly stand still while a note
    // plays (a modulation at rest, a parameter).
    HeldExp2 releaseScale, geyserRate, filter1Spread, filter2Cutoff, steamTone;
    std::array<HeldExp2, 2> lfoRate;

    std::array<float, mod::kNumVoiceDestinations> dest{};

    float displayMorphA = 0.0f, displayMorphB = 0.0f, displayCutoff1 = 0.0f;

    // One control step of work buffers.
    std::array<float, kMaxStep> left{}, right{}, monoA{}, monoB{}, subOut{}, parallelL{}, parallelR{},
        ampOut{};
};

} // namespace pl::dsp
