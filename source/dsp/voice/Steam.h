#pragma once

// Steam: the voice's noise source. Two white-noise streams spread into stereo,
// tilted dark or bright by a colour filter, optionally narrowed into a
// key-tracked band, plus crackle impulses and short rising "bubble" chirps.

#include "dsp/core/LinearRamp.h"
#include "dsp/filters/Svf.h"
#include "dsp/core/Rng.h"

#include <array>

namespace pl::dsp
{

namespace steam
{
struct Group;
struct BubbleRows;
} // namespace steam

class Steam
{
public:
    // One control step's values, after modulation.
    struct Params
    {
        float level = 0.0f;       // `st_level` + modulation, 0..1.5
        float color = 0.5f;       // `st_color`: below 0.5 darker, above brighter
        float toneHz = 2500.0f;   // band centre after modulation and key tracking
        float focus = 0.0f;       // `st_focus`: 0 coloured noise .. 1 narrow band
        float crackle = 0.0f;     // `st_crackle`
        float bubbles = 0.0f;     // `st_bubbles`
        float bubblePitch = 0.5f; // `st_bpitch`
        float width = 0.8f;       // `st_width`: 0 mono .. 1 independent channels
    };

    static constexpr int kMaxBubbles = 4;
    // Below this level (now and in the previous step) Steam is skipped.
    static constexpr float kSilentLevel = 0.0005f;

    void prepare(double sampleRate) noexcept;

    // What a hard note start does: fresh noise seeds drawn from the voice's
    // generator, filters and crackle cleared, bubbles gone; the next step
    // starts its level and focus where it is instead of ramping from the last note.
    void reset(Rng& rng) noexcept;

    // Adds one control step of Steam to `left` and `right`. Crackle and bubble
    // events draw from the voice's generator `rng`.
    void process(const Params& p, Rng& rng, float* left, float* right, int n) noexcept;

    // One voice's step for processMany: process's arguments.
    struct Job
    {
        Steam* steam = nullptr;
        Params params;
        Rng* rng = nullptr;
        float* left = nullptr;
        float* right = nullptr;
    };
    // The same steps of many voices, several at once in vector lanes (steps
    // of up to steam::kMaxSamples samples): each voice's the same bits as process.
    // Lanes 4 or 8 (eight need AVX2) choose a form; 0, the widest the
    // processor has.
    static void processMany(const Job* jobs, int count, int n, int lanes = 0) noexcept;

    // What a step works out before its samples (public for processMany's lanes).
    struct Step
    {
        float width = 0.0f, crackleChance = 0.0f, crackleRight = 0.0f, bubbleChance = 0.0f,
              bubblePitch = 0.0f;
        bool runBand = false, runBubbles = false;
    };

    int activeBubbles() const noexcept;

private:
    struct Bubble
    {
        bool active = false;
        float progress = 0.0f; // q = t / duration, the bubble ends at 1
        float progressInc = 0.0f;
        float phase = 0.0f;
        float phaseInc = 0.0f; // f / sampleRate at the start of the chirp
        float envelope = 1.0f; // e^(-4q), kept by multiplication
        float envelopeMul = 1.0f;
        float attack = 0.0f; // min(1000 t, 1)
        float gainL = 0.0f;  // amplitude times the pan gains
        float gainR = 0.0f;
    };

    using Bubbles = std::array<Bubble, kMaxBubbles>;

    void clearState() noexcept;
    // Aims the ramps and works out the step's settings; false (the ramps
    // landed) when Steam is silent this step.
    bool beginStep(const Params& p, int n, Step& step) noexcept;
    // A voice's settings and states into lane `lane` of a group, and back after it ran.
    void toLane(steam::Group& group, int lane, const Step& step, const Rng& events) const noexcept;
    void fromLane(const steam::Group& group, int lane, Rng& events) noexcept;
    static void bubbleToLane(steam::BubbleRows& rows, int lane, const Bubble& b) noexcept;
    static Bubble bubbleFromLane(const steam::BubbleRows& rows, int lane) noexcept;

    // Starts a bubble in the first free slot; none if all are busy.
    void startBubble(Bubbles& slots, float bubblePitch, Rng& rng) const noexcept;

    float sampleRate = 48000.0f;
    float crackleDecay = 0.0f;
    float attackInc = 0.0f;

    Rng noise1{0x2545F491u}, noise2{0x9E3779B9u}; // reseeded by every reset()
    // The colour filter's and the band-pass's coefficients, and what they
    // were worked out for: kept while those stand still (a pow, an exp and
    // a tan a step otherwise).
    struct Colour
    {
        float color = -1.0f; // none yet
        bool lowPass = true;
        float coeff = 0.0f, direct = 0.0f, lowBand = 0.0f; // gain·direct and gain·lowBand
        static Colour of(float color, float sampleRate) noexcept;
    } colour;
    struct BandPass
    {
        float toneHz = -1.0f, focus = -1.0f; // none yet
        Svf::Fixed coefficients{};
        float gain = 0.0f;
        static BandPass of(float toneHz, float focus, float sampleRate) noexcept;
    } bandPass;
    float colourL = 0.0f, colourR = 0.0f; // one-pole state of the low-pass, or of the high-pass's low band
    bool lowPassEngaged = true;
    float bandL1 = 0.0f, bandL2 = 0.0f; // band-pass integrator states
    float bandR1 = 0.0f, bandR2 = 0.0f;
    float crackleValue = 0.0f;
    Bubbles bubbles{};
    LinearRamp level, focus; // glide across each step; a hard start begins on its values
};

} // namespace pl::dsp
