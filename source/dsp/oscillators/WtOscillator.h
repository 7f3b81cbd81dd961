#pragma once

// One wavetable oscillator: a table from the bank with up to 8 unison voices,
// continuous frame morphing, seven phase-warp modes and per-voice stereo
// placement. The voice sets a target once per control step; render glides
// from the previous step's values to it so that stepwise modulation does not
// zipper.

#include <array>
#include <vector>

#include "dsp/core/LinearRamp.h"
#include "dsp/core/Rng.h"
#include "dsp/oscillators/WarpMode.h"

namespace pl::dsp
{

class WavetableBank;

// What the voice wants for the current control step.
struct OscTarget
{
    int wave = 0;        // table index, clamped to the bank
    float freq = 440.0f; // Hz
    float morph = 0.0f;  // frame position 0..1
    float warp = 0.0f;   // 0..1
    int warpMode = 0;    // a WarpMode
    float gainL = 1.0f;  // level × pan law, from the voice
    float gainR = 1.0f;
    float detune = 0.0f; // unison detune 0..1
    float width = 0.0f;  // unison stereo width 0..1
    float blend = 0.0f;  // level of the non-centre unison voices 0..1
    int voices = 1;      // unison voice count, clamped to 1..8
    // A user table's store in the bank's layout, which plays instead of the
    // bank's table `wave`; null for the bank's.
    const float* table = nullptr;
};

class WtOscillator
{
public:
    static constexpr int kMaxVoices = 8;

    // Where the unison voices sit and how loud each is.
    struct Unison
    {
        int count = 1;
        std::array<float, kMaxVoices> spread{}; // −1 (left) .. +1 (right)
        std::array<float, kMaxVoices> weight{};
        float norm = 1.0f; // keeps the summed level steady as voices are added
    };

    void prepare(float sampleRate);
    void reset();

    // A new note: fresh start phases and detune offsets from the voice's
    // generator (16 draws), and the next render starts on its target.
    void start(float phase, float random, Rng& rng);

    // Renders n samples: adds into outL and outR, writes the unpanned sum
    // into mono, and reads modIn (may be null) as the FM or RING source.
    void render(const OscTarget& target, int n, float* outL, float* outR, float* mono, const float* modIn);

    static Unison unisonLayout(int voices, float blend);
    // The band-limited level that keeps the target's highest partial below
    // Nyquist, warp and detune included.
    static int mipLevel(const OscTarget& target, float sampleRate);

    float voicePhase(int k) const { return phase_[k]; }
    float voiceOffset(int k) const { return rnd_[k]; }
    int activeVoices() const { return activeVoices_; }

private:
    // The next render starts on its target instead of gliding to it.
    void startOnTarget();
    // How far above the base pitch the widest unison voice reaches, as a ratio.
    static float detuneReach(float detune);
    static int levelFor(const OscTarget& target, float reach, float sampleRate);

    float sampleRate_ = 48000.0f;
    std::array<float, kMaxVoices> phase_{};
    std::array<float, kMaxVoices> rnd_{};
    // From the previous step's target to this one's, detune in cents. The
    // frequency glides geometrically: its ramp holds only the two ends.
    LinearRamp morph_, warp_, gainL_, gainR_, cents_, width_, freq_;
    int activeVoices_ = kMaxVoices; // voices whose phases are running; new ones join voice 0
    // What the last target gave, kept while the values it came from stand
    // still (a held note's pitch drifts, its unison and detune stay put).
    struct Layout
    {
        bool valid = false;
        int voices = 0;
        float blend = 0.0f;
        Unison unison;
    } layout_;
    struct Level
    {
        bool valid = false;
        float freq = 0.0f, detune = 0.0f, warp = 0.0f;
        int warpMode = 0;
        int level = 0;
    } level_;
    struct Reach
    {
        bool valid = false;
        float detune = 0.0f, reach = 1.0f;
    } reach_;
    // Each voice's pitch ratio for its share of a detune that stood still
    // across a step (it depends on the layout and the note's offsets too).
    struct Detune
    {
        bool valid = false;
        float cents = 0.0f;
        std::array<float, kMaxVoices> ratio{};
    } detune_;
    // Each voice's increment and pan gains in the last step whose pitch,
    // detune and width stood still, and the values they came from.
    struct Held
    {
        bool valid = false;
        float freq = 0.0f, cents = 0.0f, width = 0.0f;
        std::array<float, kMaxVoices> inc{}, panL{}, panR{};
    } held_;
    // The two frames of a morph that stood still, blended into one, and the
    // first of them and the blend it came from (sized in prepare).
    struct Blended
    {
        const float* first = nullptr;
        float blend = 0.0f;
        std::vector<float> samples;
    } blended_;
    // The table the last render read: a user table freed and another built
    // in its place could come back at the same address as a frame above.
    const float* table_ = nullptr;
    const WavetableBank* bank_ = nullptr;
};

} // namespace pl::dsp
