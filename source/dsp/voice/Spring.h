#pragma once

// Spring: the voice's resonator, struck by everything the voice has rendered
// so far in the step. Two plucked/blown waveguides (STRING, PIPE) and six
// modal bodies of eight partials each, mixed against the dry signal.

#include "dsp/core/LinearRamp.h"

#include <array>
#include <vector>

namespace pl::dsp
{

class Spring
{
public:
    enum Model
    {
        kString = 0,
        kPipe,
        kBell,
        kGlass,
        kBowl,
        kBar,
        kPlate,
        kHarmonic,
        kNumModels
    };

    // One control step's values, after modulation.
    struct Params
    {
        int model = kString;         // `sp_model`
        float frequency = 261.6256f; // Hz: the voice pitch plus `sp_tune` and its modulation
        float decay = 0.5f;          // `sp_decay` + modulation, 0..1
        float tone = 0.6f;           // `sp_tone` + modulation, 0..1: brighter and longer high partials
        float structure = 0.5f;      // `sp_struct`: partial stretch, or waveguide dispersion
        float position = 0.3f;       // `sp_pos`: strike or pick-up point
        float width = 0.5f;          // `sp_width`: stereo spread of partials or detune of the two loops
        float mix = 0.5f;            // `sp_mix` + modulation, 0..1
    };

    static constexpr int kPartials = 8;
    // Below this mix (now and in the previous step) the Spring is skipped.
    static constexpr float kSilentMix = 0.0005f;

    // The time in seconds over which the ringing falls by 60 dB.
    static float decayTime(float decay) noexcept;
    // Partial k's frequency ratio of a modal model, stretched by the structure.
    static float partialRatio(int model, int k, float structure) noexcept;
    // Length of each of the four waveguide lines: enough for a 20 Hz string
    // detuned by the width, plus interpolation margin, as a power of two.
    static int waveguideLength(double sampleRate) noexcept;

    // Sizes the waveguide lines (allocates) and clears everything.
    void prepare(double sampleRate);

    // What a hard note start does: the next step starts from silence and at
    // its own mix instead of ramping from the last note's.
    void reset() noexcept
    {
        resetPending = true;
        mix.reset();
    }

    // Runs the resonator over one control step of the voice's stereo signal in
    // place: out = dry + (wet - dry)·mix, the mix ramped across the step.
    void process(const Params& p, float* left, float* right, int n) noexcept;

private:
    void clearState() noexcept;
    void resetDelays() noexcept;
    void updateModes(const Params& p) noexcept;
    void updateShape(const Params& p) noexcept;
    void processModal(const Params& p, float* left, float* right, int n) noexcept;
    void processWaveguide(const Params& p, float* left, float* right, int n) noexcept;

    double sampleRate = 48000.0;
    LinearRamp mix;
    bool resetPending = true; // clear the state before the next step

    // Modal bodies: two-pole resonators fed with the mono input, the odd
    // partials panned to one side and the even ones to the other. Double
    // precision keeps low partials in tune: in float, 2R·cos ω cannot
    // resolve a 15 Hz mode at high sample rates.
    std::array<double, kPartials> feedback1{}, feedback2{}, inputGain{};
    std::array<double, kPartials> state1{}, state2{};
    double evenL = 0.0, evenR = 0.0, oddL = 0.0, oddR = 0.0;
    // What the partials' shape gives apart from the pitch: each one's
    // frequency ratio, pole radius and input gain but for its sin ω, so
    // that a pitch that moves alone (vibrato, glide, drift) retunes them
    // with a sine and a cosine each.
    std::array<double, kPartials> ratio{}, radius{}, shapeGain{};
    // The parameters the shape and the tuning were computed for; each is
    // compared on its own so that opposite changes of two parameters cannot
    // cancel out.
    Params shapeFor{};
    float tunedFor = 0.0f;
    bool modesValid = false;

    // Waveguides: per channel a loop line and a line of the input for the
    // pick-up comb, all in one buffer, sharing one write index.
    std::vector<float> lines;
    int length = 0;
    int mask = 0;
    int writeIndex = 0;
    bool linesDirty = false;
    float lowPassL = 0.0f, lowPassR = 0.0f;
    float allPassInL = 0.0f, allPassOutL = 0.0f;
    float allPassInR = 0.0f, allPassOutR = 0.0f;
    // The loops' gains, filters and delays for the parameters they were
    // worked out for: kept while those stand still (two powers and two
    // arctangents a step otherwise).
    struct Loop
    {
        bool valid = false, pipe = false;
        float frequency = 0.0f, decay = 0.0f, tone = 0.0f, structure = 0.0f, position = 0.0f, width = 0.0f;
        float loss = 0.0f, damping = 0.0f, dispersion = 0.0f, targetL = 0.0f, targetR = 0.0f,
              targetComb = 0.0f;
        static Loop of(const Params& p, float rate, int length) noexcept;
    } waveguide;
    // Delays glide from the previous step's, so that pitch changes glide across
    // a step; after a pause or a reset they start where they are set.
    LinearRamp delayL, delayR, combDelay;
};

} // namespace pl::dsp
