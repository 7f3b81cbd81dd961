/*
 * Adds a voice's filtered noise, crackle and bubbles to a stereo pair, one control step at a time.
 * Each step first goes through beginStep, which clamps the parameters, aims the ramps, refreshes
 * the cached filter coefficients and may declare the step silent. The samples then come either
 * from the plain loop in process or, for several voices together, from processMany, which copies
 * settings and states into lanes, runs them and copies the states back. Both routes must keep the
 * same arithmetic and the same order of random draws, or a voice would sound different depending
 * on its route. prepare has to come first, since the rates and coefficients derive from the sample
 * rate.
 */
#include "dsp/voice/Steam.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/SineOfTurns.h"
#include "dsp/voice/SteamLanes.h"
#include "dsp/filters/Svf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{
namespace
{

using namespace steam;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

constexpr float kMaxLevel = 1.5f;
constexpr float kMaxCutoffRatio = 0.45f; // of the sample rate, for every filter here

// Colour below 0.5: low-pass sweeping 150 Hz .. 20 kHz, with makeup gain so
// that darker noise does not simply vanish.
constexpr float kLowPassLowest = 150.0f;
constexpr float kLowPassSpan = 133.33333f; // 150 Hz × 133.3 = 20 kHz
constexpr float kMakeupReference = 20000.0f;
// At colour 0 the cutoff is 150 Hz, so the gain is 133.3^0.33, about 5.
constexpr float kMakeupExponent = 0.33f;
// Colour above 0.5: high-pass sweeping 20 Hz .. 5 kHz with a gentle lift.
constexpr float kHighPassLowest = 20.0f;
constexpr float kHighPassSpan = 250.0f;
// Applied to the distance above 0.5, so the gain tops out at 1 + 1.2 · 0.5 = 1.6.
constexpr float kHighPassLift = 1.2f;

// Band-pass: damping k = 1 / (0.7 + 40·focus²); the output is scaled by √k so
// that the noise keeps roughly its loudness however narrow the band.
constexpr float kLowestTone = 30.0f;
constexpr float kDampingBase = 0.7f;
constexpr float kDampingFocus = 40.0f;
constexpr float kBandGain = 1.6f;

// Crackle: up to 2500 impulses a second, each decaying in 0.35 ms.
constexpr float kCrackleRate = 2500.0f;
// A time constant, the fall to 1/e: 16.8 samples at 48 kHz, a factor of about 0.942 a sample.
constexpr float kCrackleDecaySeconds = 0.00035f;

// Bubbles: up to 30 a second, rising chirps from 300 Hz × 2^(3·pitch ± 0.6).
constexpr float kBubbleRate = 30.0f;
constexpr float kBubbleBaseHz = 300.0f;
constexpr float kBubblePitchOctaves = 3.0f;
// Together with the pitch range this puts a chirp's start between about 198 Hz (300 · 2^-0.6) and
// 3.6 kHz (300 · 2^3.6).
constexpr float kBubbleScatterOctaves = 0.6f;
constexpr float kBubbleFade = 4.0f; // e^(-4q)
constexpr float kBubbleAttackPerSecond = 1000.0f;
constexpr float kBubbleMinimum = 0.35f;
// Keeps the pan angle within 0.05π .. 0.45π, so a bubble is never wholly on one side.
constexpr float kBubblePanRange = 0.8f;

} // namespace

void Steam::prepare(double newSampleRate) noexcept
{
    sampleRate = (float)newSampleRate;
    crackleDecay = std::exp(-1.0f / (kCrackleDecaySeconds * sampleRate));
    attackInc = kBubbleAttackPerSecond / sampleRate;
    clearState();
}

void Steam::reset(Rng& rng) noexcept
{
    // Xorshift must not start at zero; an odd seed never is.
    noise1 = Rng(rng.next() | 1u);
    // A second draw gives the right channel's stream its own seed. Both draws advance the voice's
    // generator, so they also shift the events that follow.
    noise2 = Rng(rng.next() | 1u);
    clearState();
}

void Steam::clearState() noexcept
{
    colourL = colourR = 0.0f;
    bandL1 = bandL2 = bandR1 = bandR2 = 0.0f;
    crackleValue = 0.0f;
    // The caches are keyed by colour, tone and focus but not by the sample rate, so they must be
    // dropped here. Their -1 keys match no clamped parameter, which forces the next audible step
    // to work them out again.
    colour = Colour{};
    bandPass = BandPass{};
    for (auto& b : bubbles)
        b.active = false;
    level.reset();
    focus.reset();
}

int Steam::activeBubbles() const noexcept
{
    return (int)std::count_if(bubbles.begin(), bubbles.end(), [](const Bubble& b) { return b.active; });
}

// Works on the slots it is given, not on the member, because during a run the live bubbles are in
// process's local copy or in a lane. With every slot busy it returns without drawing, so the
// generator stays where it was.
void Steam::startBubble(Bubbles& slots, float bubblePitch, Rng& rng) const noexcept
{
    for (auto& b : slots)
    {
        if (b.active) continue;
        const float pitch = std::clamp(bubblePitch, 0.0f, 1.0f);
        const float hz =
            kBubbleBaseHz * std::exp2(kBubblePitchOctaves * pitch + kBubbleScatterOctaves * rng.bipolar());
        // Small bubbles sing higher and burst sooner.
        const float duration = std::clamp(0.05f * std::sqrt(600.0f / hz), 0.008f, 0.06f);
        // The draws go scatter, amplitude, pan; changing that order changes every later event of
        // the voice.
        const float amplitude = kBubbleMinimum + (1.0f - kBubbleMinimum) * rng.uniform();
        const float angle = (kBubblePanRange * rng.bipolar() + 1.0f) * 0.25f * std::numbers::pi_v<float>;
        // A 600 Hz bubble lasts 0.05 s, 2400 samples at 48 kHz; one at 2400 Hz lasts half as long.
        const float samples = duration * sampleRate;
        b.active = true;
        b.progress = 0.0f;
        b.progressInc = 1.0f / samples;
        b.phase = 0.0f;
        b.phaseInc = hz / sampleRate;
        b.envelope = 1.0f;
        // After `samples` steps the envelope is at e^-4, about 0.018, so ending the bubble there
        // makes no audible step.
        b.envelopeMul = std::exp(-kBubbleFade / samples);
        b.attack = 0.0f;
        // Constant-power pan: the squared gains sum to 2 · amplitude², and in the centre (angle
        // π/4) each gain equals the amplitude.
        b.gainL = amplitude * std::numbers::sqrt2_v<float> * std::cos(angle);
        b.gainR = amplitude * std::numbers::sqrt2_v<float> * std::sin(angle);
        return;
    }
}

// Colour as one branch-free form: out = gain·(direct·x + lowBand·state),
// where the state is a one-pole low-pass of x (a high-pass is x minus it).
Steam::Colour Steam::Colour::of(float color, float sampleRate) noexcept
{
    Colour c;
    c.color = color;
    c.lowPass = color < 0.5f;
    float cutoff, gain;
    if (c.lowPass)
    {
        // Colour 0.25 gives 150 · √133.3, about 1732 Hz, and a makeup gain of about 2.24.
        cutoff = kLowPassLowest * std::pow(kLowPassSpan, 2.0f * color);
        // From the unlimited cutoff, so the gain meets the high-pass side's 1 at 0.5 at any rate.
        gain = std::pow(kMakeupReference / cutoff, kMakeupExponent);
        c.direct = 0.0f;
        c.lowBand = gain;
    }
    else
    {
        // Colour 0.75 gives 20 · √250, about 316 Hz, with a gain of 1.3.
        cutoff = kHighPassLowest * std::pow(kHighPassSpan, 2.0f * (color - 0.5f));
        gain = 1.0f + kHighPassLift * (color - 0.5f);
        c.direct = gain;
        c.lowBand = -gain;
    }
    // The limit matters at lower rates: at 44.1 kHz the 20 kHz cutoff of the middle is held to
    // 19845 Hz.
    c.coeff = 1.0f - std::exp(-kTwoPi * std::min(cutoff, kMaxCutoffRatio * sampleRate) / sampleRate);
    return c;
}

Steam::BandPass Steam::BandPass::of(float toneHz, float focus, float sampleRate) noexcept
{
    // Focus 0 gives k of about 1.43, 0.5 about 0.093 and 1 about 0.025. The tone must stay below
    // half the sample rate for the tangent to be usable; beginStep's clamp sees to that.
    const float damping = 1.0f / (kDampingBase + kDampingFocus * focus * focus);
    return {toneHz, focus, Svf::Fixed::of(std::tan(std::numbers::pi_v<float> * toneHz / sampleRate), damping),
            kBandGain * std::sqrt(damping)};
}

bool Steam::beginStep(const Params& p, int n, Step& step) noexcept
{
    // An empty step leaves the ramps as they were.
    if (n <= 0) return false;
    const float targetLevel = std::clamp(p.level, 0.0f, kMaxLevel);
    const float targetFocus = std::clamp(p.focus, 0.0f, 1.0f);
    level.aim(targetLevel, n);
    focus.aim(targetFocus, n);
    // Both ends of the ramp must be quiet: a level that has just dropped to zero still needs this
    // step to fade out.
    if (targetLevel < kSilentLevel && level.current() < kSilentLevel)
    {
        // Landing without rendering lets the next audible step ramp from this target, not from an
        // older one. Noise, filters, crackle and bubbles stand still meanwhile and resume where
        // they stopped.
        level.land();
        focus.land();
        return false;
    }

    const float maxCutoff = kMaxCutoffRatio * sampleRate;
    step.width = std::clamp(p.width, 0.0f, 1.0f);

    const float color = std::clamp(p.color, 0.0f, 1.0f);
    if (color != colour.color) colour = Colour::of(color, sampleRate);
    if (colour.lowPass != lowPassEngaged)
    {
        // Crossing the middle swaps a one-pole near 20 kHz for one near 20 Hz (or back).
        // A 20 Hz low-pass of noise sits near zero: start there instead of thumping.
        colourL = colourR = 0.0f;
        lowPassEngaged = colour.lowPass;
    }

    // Trapezoidal state-variable band-pass; its band output peaks at 1/k.
    const float toneHz = std::clamp(p.toneHz, kLowestTone, maxCutoff);
    // The filter takes the target focus at once; only the blend between coloured and band-passed
    // noise glides over the step.
    if (toneHz != bandPass.toneHz || targetFocus != bandPass.focus)
        bandPass = BandPass::of(toneHz, targetFocus, sampleRate);
    // A focus just turned to 0 still needs the band while its blend fades out. With both ends at 0
    // the blend would add nothing.
    step.runBand = targetFocus > 0.0f || focus.current() > 0.0f;

    const float crackle = std::clamp(p.crackle, 0.0f, 1.0f);
    // The cube gives fine control at the low end: 0.5 means 2500 / 8 = 312.5 impulses a second, a
    // chance of about 0.0065 a sample at 48 kHz.
    step.crackleChance = crackle * crackle * crackle * kCrackleRate / sampleRate;
    step.crackleRight = 0.6f + 0.4f * step.width;
    const float bubbleAmount = std::clamp(p.bubbles, 0.0f, 1.0f);
    // Squared likewise: 0.5 gives 7.5 bubbles a second.
    step.bubbleChance = bubbleAmount * bubbleAmount * kBubbleRate / sampleRate;
    // Bubbles already sounding play to their end after the amount falls to 0.
    step.runBubbles = step.bubbleChance > 0.0f || activeBubbles() > 0;
    step.bubblePitch = p.bubblePitch;
    return true;
}

void Steam::process(const Params& p, Rng& rng, float* left, float* right, int n) noexcept
{
    Step step;
    if (!beginStep(p, n, step)) return;
    const float width = step.width;
    const float colourCoeff = colour.coeff, direct = colour.direct, lowBand = colour.lowBand;
    const auto& band = bandPass.coefficients;
    const float bandGain = bandPass.gain;
    const bool runBand = step.runBand, runBubbles = step.runBubbles;
    const float crackleChance = step.crackleChance, crackleRight = step.crackleRight,
                bubbleChance = step.bubbleChance;

    // Everything the loop touches lives in locals: stores to the output
    // buffers could otherwise alias the members and force reloads.
    Rng events = rng;
    Bubbles bub = bubbles;
    Rng n1 = noise1, n2 = noise2;
    float cL = colourL, cR = colourR;
    float bL1 = bandL1, bL2 = bandL2, bR1 = bandR1, bR2 = bandR2;
    float crk = crackleValue;
    float lvl = level.current(), fo = focus.current();
    const float levelInc = level.increment(), focusInc = focus.increment();

    for (int i = 0; i < n; ++i)
    {
        // Stepping before use makes the first sample one increment past the old value and the last
        // one arrive at the target.
        lvl += levelInc;
        fo += focusInc;

        // Both streams draw on every sample, even at width 0, so the width never shifts the noise
        // sequences.
        const float w1 = n1.bipolar();
        const float w2 = n2.bipolar();
        const float xL = w1;
        const float xR = w1 + (w2 - w1) * width;
        cL += colourCoeff * (xL - cL);
        cR += colourCoeff * (xR - cR);
        float l = direct * xL + lowBand * cL;
        float r = direct * xR + lowBand * cR;

        if (runBand)
        {
            const float vL1 = Svf::step(bL1, bL2, l, band).v1;
            const float vR1 = Svf::step(bR1, bR2, r, band).v1;
            // A crossfade: focus 0 leaves the coloured noise, 1 leaves only the scaled band.
            l += (bandGain * vL1 - l) * fo;
            r += (bandGain * vR1 - r) * fo;
        }

        // Decays before a new impulse is added, so the impulse sounds at full height in its first
        // sample. It runs even at chance 0 to let the tail die away.
        crk *= crackleDecay;
        // At chance 0 the test must not draw at all; the lanes hold their generators still in the
        // same case.
        if (crackleChance > 0.0f && events.uniform() < crackleChance)
        {
            // The sign is drawn in its own statement, which fixes its place before the height.
            // Heights run from 2.5 · 0.35 = 0.875 to 2.5.
            const float sign = events.uniform() < 0.5f ? -1.0f : 1.0f;
            crk += kCrackleHeight * sign * (kCrackleMinimum + (1.0f - kCrackleMinimum) * events.uniform());
        }
        l += crk;
        r += crk * crackleRight;

        if (runBubbles)
        {
            if (bubbleChance > 0.0f && events.uniform() < bubbleChance)
                startBubble(bub, step.bubblePitch, events);
            for (auto& b : bub)
            {
                if (!b.active) continue;
                // A finished slot is freed after this sample's start test, so a new bubble can
                // take it from the next sample on.
                if (b.progress >= 1.0f)
                {
                    b.active = false;
                    continue;
                }
                b.phase += (1.0f + kBubbleChirp * b.progress) * b.phaseInc;
                // One subtraction is enough: even the highest chirp, about 3.6 kHz · 2.6 = 9.5
                // kHz, advances by less than a turn a sample at audio rates.
                if (b.phase >= 1.0f) b.phase -= 1.0f;
                // The attack counter keeps growing past 1 after the first millisecond, hence the
                // cap.
                const float s = b.envelope * std::min(b.attack, 1.0f) * sineOfTurns(b.phase);
                l += s * b.gainL;
                r += s * b.gainR;
                b.progress += b.progressInc;
                b.envelope *= b.envelopeMul;
                b.attack += attackInc;
            }
        }

        left[i] += kOutputGain * lvl * l;
        right[i] += kOutputGain * lvl * r;
    }

    rng = events;
    bubbles = bub;
    noise1 = n1;
    noise2 = n2;
    colourL = cL;
    colourR = cR;
    bandL1 = bL1;
    bandL2 = bL2;
    bandR1 = bR1;
    bandR2 = bR2;
    crackleValue = crk;
    // Sets the ramps on their targets, since the loop advanced only its local copies.
    level.land();
    focus.land();
}

namespace
{
// A job's place in a lane group, for a bubble's start.
struct GroupJobs
{
    const Steam::Job* const* jobs;
    const Steam::Step* steps;
    // Lanes from here up are padding and have no entry in either array.
    int used;
};
} // namespace

// Call after beginStep has returned true, as it reads the ramps, colour and band coefficients that
// step prepared. The voice itself is left unchanged.
void Steam::toLane(steam::Group& g, int lane, const Step& step, const Rng& events) const noexcept
{
    g.level[lane] = level.current();
    g.levelInc[lane] = level.increment();
    g.focus[lane] = focus.current();
    g.focusInc[lane] = focus.increment();
    g.width[lane] = step.width;
    g.colourCoeff[lane] = colour.coeff;
    g.direct[lane] = colour.direct;
    g.lowBand[lane] = colour.lowBand;
    g.bandA1[lane] = bandPass.coefficients.a1;
    g.bandA2[lane] = bandPass.coefficients.a2;
    g.bandA3[lane] = bandPass.coefficients.a3;
    g.bandGain[lane] = bandPass.gain;
    g.runBand[lane] = step.runBand ? 1.0f : 0.0f;
    g.crackleDecay[lane] = crackleDecay;
    g.crackleChance[lane] = step.crackleChance;
    g.crackleRight[lane] = step.crackleRight;
    g.bubbleChance[lane] = step.bubbleChance;
    g.attackInc[lane] = attackInc;
    g.noise1[lane] = noise1.getState();
    g.noise2[lane] = noise2.getState();
    g.events[lane] = events.getState();
    g.colourL[lane] = colourL;
    g.colourR[lane] = colourR;
    g.bandL1[lane] = bandL1;
    g.bandL2[lane] = bandL2;
    g.bandR1[lane] = bandR1;
    g.bandR2[lane] = bandR2;
    g.crackle[lane] = crackleValue;
    // The slot count here and the group's own must stay equal, both being 4.
    for (int k = 0; k < kMaxBubbles; ++k)
        bubbleToLane(g.bubbles[k], lane, bubbles[(size_t)k]);
}

// Brings back only what the run changes; settings and coefficients are still valid in the voice.
// The generators must resume from exactly the lane's state to match process.
void Steam::fromLane(const steam::Group& g, int lane, Rng& events) noexcept
{
    noise1.setSeed(g.noise1[lane]);
    noise2.setSeed(g.noise2[lane]);
    events.setSeed(g.events[lane]);
    colourL = g.colourL[lane];
    colourR = g.colourR[lane];
    bandL1 = g.bandL1[lane];
    bandL2 = g.bandL2[lane];
    bandR1 = g.bandR1[lane];
    bandR2 = g.bandR2[lane];
    crackleValue = g.crackle[lane];
    for (int k = 0; k < kMaxBubbles; ++k)
        bubbles[(size_t)k] = bubbleFromLane(g.bubbles[k], lane);
    level.land();
    focus.land();
}

void Steam::bubbleToLane(steam::BubbleRows& rows, int lane, const Bubble& b) noexcept
{
    rows.active[lane] = b.active ? 1.0f : 0.0f;
    rows.progress[lane] = b.progress;
    rows.progressInc[lane] = b.progressInc;
    rows.phase[lane] = b.phase;
    rows.phaseInc[lane] = b.phaseInc;
    rows.envelope[lane] = b.envelope;
    rows.envelopeMul[lane] = b.envelopeMul;
    rows.attack[lane] = b.attack;
    rows.gainL[lane] = b.gainL;
    rows.gainR[lane] = b.gainR;
}

Steam::Bubble Steam::bubbleFromLane(const steam::BubbleRows& rows, int lane) noexcept
{
    // Positional, so the order has to follow Bubble's member declarations.
    return {rows.active[lane] != 0.0f, rows.progress[lane], rows.progressInc[lane], rows.phase[lane],
            rows.phaseInc[lane],       rows.envelope[lane], rows.envelopeMul[lane], rows.attack[lane],
            rows.gainL[lane],          rows.gainR[lane]};
}

// A voice, or a generator, may appear only once in the list: lanes work on copies, and a second
// copy's write-back would overwrite the first's.
void Steam::processMany(const Job* jobs, int count, int n, int lanes) noexcept
{
    if (count <= 0 || n <= 0) return;
    if (count == 1 || n > steam::kMaxSamples)
    {
        // One voice alone gains nothing from lanes; a longer stretch than a
        // control step is not what the lanes are sized for.
        for (int j = 0; j < count; ++j)
            jobs[j].steam->process(jobs[j].params, *jobs[j].rng, jobs[j].left, jobs[j].right, n);
        return;
    }
    // An explicit 8 is taken as given, without asking the processor, so the caller must know that
    // AVX2 is there.
    if (lanes != 4 && lanes != 8) lanes = cpuHasAvx2() ? 8 : 4;
    const auto run = lanes == 8 ? steam::runEightLanes : steam::runFourLanes;
    steam::Group group;
    const Job* grouped[steam::kMaxLanes];
    Step steps[steam::kMaxLanes];
    // A bubble starts in its voice's own code, from the lane's states of the moment.
    group.startBubble = [](steam::Group& g, int lane, void* context) noexcept
    {
        auto& place = *static_cast<GroupJobs*>(context);
        // A padding lane repeats lane 0's draws and so asks for the same starts. It has no job to
        // look up and its output is dropped, so the request is ignored.
        if (lane >= place.used) return;
        const Job& job = *place.jobs[lane];
        // The voice's own bubbles are out of date during a run, so the slots are rebuilt from the
        // lane and written back with the generator.
        Bubbles slots;
        for (int k = 0; k < kMaxBubbles; ++k)
            slots[(size_t)k] = bubbleFromLane(g.bubbles[k], lane);
        Rng events(g.events[lane]);
        job.steam->startBubble(slots, place.steps[lane].bubblePitch, events);
        g.events[lane] = events.getState();
        for (int k = 0; k < kMaxBubbles; ++k)
            bubbleToLane(g.bubbles[k], lane, slots[(size_t)k]);
    };
    for (int next = 0; next < count;)
    {
        int used = 0;
        for (; next < count && used < lanes; ++next)
        {
            const Job& job = jobs[next];
            // A silent voice takes no lane; its step entry is reused by the next job. Ten jobs
            // with three silent ones thus fit a single group of eight.
            if (!job.steam->beginStep(job.params, n, steps[used])) continue;
            job.steam->toLane(group, used, steps[used], *job.rng);
            grouped[used++] = &job;
        }
        // The inner loop ends with no lane filled only when the list has run out on silent voices.
        if (used == 0) break;
        // The group's arrays start out unset, so spare lanes get lane 0's values to keep the run
        // from reading garbage.
        for (int lane = used; lane < lanes; ++lane)
            grouped[0]->steam->toLane(group, lane, steps[0], *grouped[0]->rng);
        GroupJobs place{.jobs = grouped, .steps = steps, .used = used};
        // The callback captures nothing and finds its jobs through this pointer, which needs to
        // hold only until the run returns.
        group.context = &place;
        run(group, n);
        for (int lane = 0; lane < used; ++lane)
        {
            const Job& job = *grouped[lane];
            job.steam->fromLane(group, lane, *job.rng);
            for (int i = 0; i < n; ++i)
            {
                // The lane output already includes level and output gain, so it is simply added,
                // as process does.
                job.left[i] += group.outL[i][lane];
                job.right[i] += group.outR[i][lane];
            }
        }
    }
}

namespace steam
{
void runFourLanes(Group& group, int n) noexcept
{
    Lanes<xsimd::sse2>::run(group, n);
}
} // namespace steam

} // namespace pl::dsp
