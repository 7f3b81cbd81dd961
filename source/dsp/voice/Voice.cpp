/*
 * Plays one note as a chain worked through in control steps of at most kMaxStep samples. A step
 * first advances the modulation (LFOs, geyser, envelopes, matrix, drift, glide), then fills the
 * left and right work buffers from sub, oscillators and ring, passes them through Steam, Spring
 * and the two filters, and adds them to the mix under the amp envelope. The four step methods must
 * run in order, with the jobs each one returns processed before the next, because they hand over
 * state in the work buffers, stepPitch, dest and the rightFollows flags. Parameters are read
 * afresh from the context's snapshot in each part. A note ends when the amp envelope goes idle,
 * which clears the active flag in endStep.
 */
#include "dsp/voice/Voice.h"

#include "dsp/core/Control.h"
#include "dsp/core/PanLaw.h"
#include "dsp/modulators/ModMatrix.h"
#include "dsp/voice/VoiceScaling.h"
#include "dsp/wavetables/WaveSlots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pl::dsp
{
namespace
{

using namespace scaling;

constexpr float kSilent = 0.0005f;   // below this a level or mix counts as off
constexpr float kDriftPeriod = 0.7f; // seconds between new drift targets
constexpr float kDriftFollow = 1.5f; // per second
constexpr float kRingGain = 1.4f;
constexpr float kOutputGain = 0.5f;
constexpr int kOscParamsPerOsc = pid::b_on - pid::a_on;
// Distance between the two LFOs' parameter blocks. Indexing with it relies on both blocks listing
// their rows in the same order, so a row added to one must be added to the other.
constexpr int kLfoParamsPerLfo = pid::l2_shape - pid::l1_shape;

// Equal temperament around A = 440 Hz at pitch 69: 81 gives 880 Hz and 57 gives 220 Hz. Fractional
// pitches are fine, which glide, bend and drift depend on.
float semitonesToHz(float midiPitch) noexcept
{
    return 440.0f * std::exp2((midiPitch - 69.0f) / 12.0f);
}
int whole(float value) noexcept
{
    return choiceOf(value);
}
// Filter 2 beside filter 1 rather than after it.
bool filter2Parallel(const Snapshot& p) noexcept
{
    return whole(p[pid::f2_route]) == 1;
}

} // namespace

// Leaves the voice inactive, so the next start is a full restart whatever its hardStart argument.
// That restart is where the sub, Steam and Spring are reset, since here they are only prepared.
void Voice::prepare(float newSampleRate, std::uint32_t seed)
{
    sampleRate = newSampleRate;
    rng = Rng(seed);
    oscA.prepare(sampleRate);
    oscB.prepare(sampleRate);
    oscA.reset();
    oscB.reset();
    sub.prepare(sampleRate);
    steam.prepare(sampleRate);
    spring.prepare(sampleRate);
    for (auto& f : filter1)
    {
        f.prepare(sampleRate);
        f.reset();
    }
    for (auto& f : filter2)
    {
        f.prepare(sampleRate);
        f.reset();
    }
    // Holds because both filters of each pair have just been reset and so carry equal state.
    filter1Twinned = filter2Twinned = true;
    for (auto* env : {&ampEnv, &filterEnv, &modEnv})
    {
        env->prepare(sampleRate);
        env->reset();
    }
    for (auto& l : lfo)
        l.reset();
    lfoOut = {};
    lfoInitialised = false;
    geyser.reset();
    dest = {};
    active = false;
    polyAftertouch = 0.0f;
    resetLevelRamps();
}

void Voice::resetLevelRamps() noexcept
{
    for (auto* ramp : {&gain, &panL, &panR, &subGain, &ringGain})
        ramp->reset();
}

void Voice::start(int newNote, float notePitch, float newVelocity, std::uint64_t newSerial,
                  const StepContext& ctx, float from, float time, bool hardStart)
{
    const Snapshot& p = ctx.params();
    note = newNote;
    velocity = newVelocity;
    serial = newSerial;
    polyAftertouch = 0.0f;

    glideTarget = notePitch;
    // A glide is under way exactly while glideRemaining is above zero, and it is set together with
    // glideTime. This keeps the division by glideTime in beginStep away from zero.
    if (time > 0.0f)
    {
        pitch = glideFrom = from;
        glideTime = glideRemaining = time;
    }
    else
    {
        pitch = notePitch;
        glideRemaining = 0.0f;
    }

    // Drawn at each start, a legato one included, and then held as the kRandom source. A retarget
    // keeps the old value.
    random = rng.bipolar();

    // An inactive voice has no sound worth continuing, so it restarts even when the caller asked
    // for legato. The envelopes get the opposite flag below, telling them whether to carry on from
    // their present level.
    const bool restart = !active || hardStart;
    if (restart)
    {
        oscA.start(p[pid::a_phase], p[pid::a_random], rng);
        oscB.start(p[pid::b_phase], p[pid::b_random], rng);
        sub.reset();
        steam.reset(rng);
        spring.reset();
        for (auto& f : filter1)
            f.reset();
        for (auto& f : filter2)
            f.reset();
        filter1Twinned = filter2Twinned = true;
        // The two offsets stay fixed for the whole note, while drift wanders from zero towards
        // driftTarget.
        driftOffsetPitch = rng.bipolar();
        drift = 0.0f;
        driftTarget = rng.bipolar();
        driftOffsetCutoff = rng.bipolar();
        driftClock = 0.0f;
        resetLevelRamps();
    }

    for (int i = 0; i < 2; ++i)
    {
        const int base = pid::l1_shape + i * kLfoParamsPerLfo;
        const int mode = whole(p[base + (pid::l1_mode - pid::l1_shape)]);
        // A global LFO is not started here, as beginStep takes its value from the context. The
        // flag passed as !lfoInitialised is true only at the first start after prepare, and it is
        // cleared after the loop so that both LFOs see the same value.
        if (mode != Lfo::kGlobal)
            lfo[(size_t)i].startNote(mode, p[base + (pid::l1_phase - pid::l1_shape)], !lfoInitialised, rng);
    }
    lfoInitialised = true;

    if (ctx.geyserPerVoice) geyser.startVoice(ctx.geyser, on(p[pid::gy_on]), rng);

    active = true;
    // The order matters: the matrix needs the new note, velocity and random value, loadEnvelopes
    // needs the resulting attack modulation, and the envelopes must have their times before they
    // start. LFO and envelope sources still hold their earlier values at this point.
    evaluateMatrix(ctx);
    loadEnvelopes(p, true);
    ampEnv.start(!restart);
    filterEnv.start(!restart);
    modEnv.start(!restart);
}

// The glide sets out from the present pitch, so a new note arriving in the middle of a glide bends
// the path without a jump. Serial, random value, envelopes and oscillator phases are left as they
// are.
void Voice::retarget(int newNote, float notePitch, float newVelocity, float time)
{
    note = newNote;
    velocity = newVelocity;
    glideTarget = notePitch;
    if (time > 0.0f)
    {
        glideFrom = pitch;
        glideTime = glideRemaining = time;
    }
    else
    {
        pitch = glideTarget;
        glideRemaining = 0.0f;
    }
}

void Voice::retune(float notePitch) noexcept
{
    glideTarget = notePitch;
    // During a glide only the target moves, and beginStep works out the pitch from it. Halfway
    // from 60 to 64 the pitch is 62; with the target retuned to 65 the same point gives 62.5.
    if (glideRemaining <= 0.0f) pitch = notePitch;
}

void Voice::release() noexcept
{
    ampEnv.release();
    filterEnv.release();
    modEnv.release();
}

void Voice::kill() noexcept
{
    // Only the amp envelope decides when the voice ends, so the other two can run on underneath
    // the fade.
    ampEnv.kill();
}

// Gives the matrix the present value of one source. Macros lie in one run from kMacro1 up to
// kNumSources and are handled after the switch; an unknown source contributes zero.
float Voice::sourceValue(int source, const StepContext& ctx) const noexcept
{
    switch (source)
    {
        case mod::kLfo1:
            return lfoOut[0];
        case mod::kLfo2:
            return lfoOut[1];
        case mod::kFilterEnv:
            return filterEnv.getValue();
        case mod::kAmpEnv:
            return ampEnv.getValue();
        case mod::kModEnv:
        {
            // Sensitivity blends between ignoring velocity and following it fully: at 0.5 with
            // velocity 0.4 the envelope is scaled by 0.7. The filter and amp envelopes are passed
            // on unscaled as sources.
            const float sensitivity = ctx.params()[pid::me_vel];
            return modEnv.getValue() * (1.0f - sensitivity + sensitivity * velocity);
        }
        case mod::kGeyser:
            return ctx.geyserPerVoice ? geyser.getOutput() : ctx.geyserOutput;
        case mod::kPressure:
            return ctx.geyserPerVoice ? geyser.getPressure() : ctx.geyserPressure;
        case mod::kVelocity:
            return velocity;
        case mod::kNote:
            return std::clamp(((float)note - kCentreNote) / kNoteSourceSpan, -1.0f, 1.0f);
        case mod::kModWheel:
            return ctx.modWheel;
        case mod::kAftertouch:
            // The stronger of the two pressures wins, so they do not add up when both are present.
            return std::max(ctx.aftertouch, polyAftertouch);
        case mod::kPitchBend:
            return ctx.pitchBend;
        case mod::kRandom:
            return random;
        default:
            break;
    }
    if (source >= mod::kMacro1 && source < mod::kNumSources)
        return ctx.macros[(size_t)(source - mod::kMacro1)];
    return 0.0f;
}

void Voice::evaluateMatrix(const StepContext& ctx) noexcept
{
    // The sums start from zero at each evaluation. The output pointer is offset to match the first
    // real destination, the one after kNoDest.
    dest.fill(0.0f);
    sumModulation(ctx.voiceSlots.data(), ctx.numVoiceSlots, mod::kNoDest + 1, mod::kNumVoiceDestinations,
                  dest.data() + mod::kNoDest + 1, [&](int source) { return sourceValue(source, ctx); });
}

void Voice::loadEnvelopes(const Snapshot& p, bool atNoteStart) noexcept
{
    // Attack modulation is read only when a note starts: it sets the length of
    // that attack, and later segments use the plain times.
    const float attackScale = atNoteStart ? std::exp2(kEnvelopeTimeOctaves * dest[mod::kAttack]) : 1.0f;
    // Release modulation, unlike attack modulation, is read again each step and so follows the
    // matrix through the note. The mod envelope takes neither scale, and it alone has a loop
    // switch.
    const float release = releaseScale(kEnvelopeTimeOctaves * dest[mod::kRelease]);
    ampEnv.setParameters(p[pid::amp_a] * attackScale, p[pid::amp_d], clamp01(p[pid::amp_s]),
                         p[pid::amp_r] * release, p[pid::amp_curve], false);
    filterEnv.setParameters(p[pid::fe_a] * attackScale, p[pid::fe_d], clamp01(p[pid::fe_s]),
                            p[pid::fe_r] * release, p[pid::fe_curve], false);
    modEnv.setParameters(p[pid::me_a], p[pid::me_d], clamp01(p[pid::me_s]), p[pid::me_r], p[pid::me_curve],
                         on(p[pid::me_loop]));
}

float Voice::voicePitch(const StepContext& ctx) const noexcept
{
    // All terms are in semitones: a bend of 0.5 with v_bend at 2 adds one. The result is not
    // written back to pitch, so glides run on the unmodulated value and bend or drift cannot build
    // up from step to step.
    const Snapshot& p = ctx.params();
    return pitch + ctx.pitchBend * (float)whole(p[pid::v_bend]) +
           kOctaveSemitones * (float)whole(p[pid::v_oct]) +
           p[pid::v_drift] * (kDriftPitchOffset * driftOffsetPitch + kDriftPitchWander * drift) +
           kPitchSemitones * dest[mod::kPitch];
}

void Voice::render(const StepContext& ctx, int n, float* mixL, float* mixR) noexcept
{
    // The work buffers hold kMaxStep samples, so a longer request renders only the first 32 and a
    // negative one renders none.
    const int step = std::clamp(n, 0, kMaxStep);
    Steam::Job steamJob;
    // beginStep is evaluated as an argument, so the job is filled in before processMany runs, and
    // a count of zero means that it was never written. The two filter calls below work the same
    // way.
    Steam::processMany(&steamJob, beginStep(ctx, step, &steamJob), step);
    std::array<Filter1::Job, kFilter1Jobs> filter1Jobs;
    Filter1::processMany(filter1Jobs.data(), springStep(ctx, step, filter1Jobs.data()), step);
    std::array<Filter2::Job, kFilter2Jobs> filter2Jobs;
    Filter2::processMany(filter2Jobs.data(), continueStep(ctx, step, filter2Jobs.data()), step);
    endStep(ctx, step, mixL, mixR);
}

// Rates and release times here use the matrix sums of the previous step (or of the note start),
// because the matrix can only be evaluated after its sources have moved. Everything after
// evaluateMatrix uses the new sums.
int Voice::beginStep(const StepContext& ctx, int n, Steam::Job* steamJob) noexcept
{
    n = std::clamp(n, 0, kMaxStep);
    const Snapshot& p = ctx.params();
    const float dt = (float)n / sampleRate;

    for (int i = 0; i < 2; ++i)
    {
        const int base = pid::l1_shape + i * kLfoParamsPerLfo;
        if (whole(p[base + (pid::l1_mode - pid::l1_shape)]) == Lfo::kGlobal)
        {
            lfoOut[(size_t)i] = i == 0 ? ctx.globalLfo1 : ctx.globalLfo2;
            continue;
        }
        // The modulation is an exponent in octaves, so a sum worth one octave doubles the rate.
        // Multiplied by dt it becomes the part of a cycle covered by this step.
        const float rate = (i == 0 ? ctx.lfo1Rate : ctx.lfo2Rate) *
                           lfoRate[(size_t)i](kLfoRateOctaves * dest[mod::kLfo1Rate + i]);
        lfoOut[(size_t)i] =
            lfo[(size_t)i].tick(rate * dt, whole(p[base]), p[base + (pid::l1_smooth - pid::l1_shape)], dt,
                                p[base + (pid::l1_delay - pid::l1_shape)], rng);
    }

    if (ctx.geyserPerVoice && on(p[pid::gy_on]))
    {
        if (ctx.eruptionRequest) geyser.erupt(ctx.geyser, rng);
        geyser.tick(dt, ctx.geyser, geyserRate(kGeyserRateOctaves * dest[mod::kGeyserRate]), rng);
    }

    loadEnvelopes(p, false);
    // Filter and mod envelopes advance before the matrix reads them. The amp envelope advances in
    // renderOutput, so as a matrix source it shows its level at the end of the previous step.
    filterEnv.process(n);
    modEnv.process(n);

    evaluateMatrix(ctx);

    driftClock += dt;
    if (driftClock > kDriftPeriod)
    {
        driftClock = 0.0f;
        driftTarget = rng.bipolar();
    }
    // Closes a small part of the gap to the target: a step of 32 samples at 48 kHz lasts about
    // 0.67 ms and closes about 0.1 percent. The limit of 1 prevents overshoot when a step is long.
    drift += (driftTarget - drift) * std::min(kDriftFollow * dt, 1.0f);

    if (glideRemaining > 0.0f)
    {
        glideRemaining = std::max(glideRemaining - dt, 0.0f);
        // A straight line in semitones, measured by the time left. From 60 to 72 over 0.1 s, with
        // 0.025 s left, this gives 72 - 12 × 0.25 = 69. At zero time left it is exactly the
        // target.
        pitch = glideTarget + (glideFrom - glideTarget) * glideRemaining / glideTime;
    }
    else
        pitch = glideTarget;

    const float P = voicePitch(ctx);

    // The sources add to these buffers, so the previous step's samples must go first.
    std::fill_n(left.data(), n, 0.0f);
    std::fill_n(right.data(), n, 0.0f);
    renderOscillators(p, P, n);

    if (on(p[pid::st_on]))
    {
        Steam::Params s;
        s.level = std::clamp(p[pid::st_level] + dest[mod::kSteamLevel], 0.0f, kMaxLevel);
        s.color = p[pid::st_color];
        // Key tracking and modulation are summed in octaves before the power of two: with st_ktrk
        // at 1 the tone rises an octave for each octave above the centre note.
        s.toneHz = p[pid::st_tone] * steamTone(kSteamToneOctaves * dest[mod::kSteamTone] +
                                               p[pid::st_ktrk] * (P - kCentreNote) / kOctaveSemitones);
        s.focus = p[pid::st_focus];
        s.crackle = p[pid::st_crackle];
        s.bubbles = p[pid::st_bubbles];
        s.bubblePitch = p[pid::st_bpitch];
        s.width = p[pid::st_width];
        // Steam is left to the caller, which runs several voices' at once.
        *steamJob = {&steam, s, &rng, left.data(), right.data()};
        // Kept for springStep and both filters, which run later in the step and must follow the
        // same modulated pitch as the oscillators.
        stepPitch = P;
        return 1;
    }
    stepPitch = P;
    return 0;
}

int Voice::springStep(const StepContext& ctx, int n, Filter1::Job* filter1Jobs) noexcept
{
    n = std::clamp(n, 0, kMaxStep);
    const Snapshot& p = ctx.params();
    const float P = stepPitch;
    if (on(p[pid::sp_on]))
    {
        Spring::Params s;
        s.model = whole(p[pid::sp_model]);
        s.frequency = semitonesToHz(P + p[pid::sp_tune] + kSpringTuneSemitones * dest[mod::kSpringTune]);
        s.decay = clamp01(p[pid::sp_decay] + dest[mod::kSpringDecay]);
        s.tone = clamp01(p[pid::sp_tone] + dest[mod::kSpringTone]);
        s.structure = p[pid::sp_struct];
        s.position = p[pid::sp_pos];
        s.width = p[pid::sp_width];
        s.mix = clamp01(p[pid::sp_mix] + dest[mod::kSpringMix]);
        // Works in place on the two channels, so Steam must already be in them and filter 1 must
        // not yet have run.
        spring.process(s, left.data(), right.data(), n);
    }
    return renderFilter1(p, n, filter1Jobs);
}

int Voice::continueStep(const StepContext& ctx, int n, Filter2::Job* filter2Jobs) noexcept
{
    n = std::clamp(n, 0, kMaxStep);
    // Filter 1 processed only the left channel in place, so its output stands for both. Copying
    // before its job has run would hand the right channel unfiltered sound.
    if (rightFollowsFilter1) std::copy_n(left.data(), n, right.data());
    return renderFilter2(ctx.params(), n, filter2Jobs);
}

void Voice::endStep(const StepContext& ctx, int n, float* mixL, float* mixR) noexcept
{
    n = std::clamp(n, 0, kMaxStep);
    const Snapshot& p = ctx.params();
    finishFilter2(p, n);
    renderOutput(p, n, mixL, mixR);

    // Checked after the output is mixed, so the last samples of the fade are still heard.
    if (ampEnv.isIdle()) active = false;
}

void Voice::renderOscillators(const Snapshot& p, float P, int n) noexcept
{
    const bool aOn = on(p[pid::a_on]);
    const bool bOn = on(p[pid::b_on]);
    const int bMode = whole(p[pid::b_wmode]);

    // The sub and ring levels glide across the step from the last step's, as
    // the oscillators' levels do: stepped, a fast modulation of them would
    // buzz at the step rate. A hard start begins on the new values.
    const float subLevel = std::clamp(p[pid::sub_level] + dest[mod::kSubLevel], 0.0f, kMaxLevel);
    const float ringLevel = std::clamp(p[pid::ring_level] + dest[mod::kRingLevel], 0.0f, kMaxLevel);
    subGain.aim(subLevel, n);
    ringGain.aim(ringLevel, n);

    // The sub is B's modulator, so B in FM or RING needs it even when it is not
    // heard; while heard it is skipped only once its level has come down.
    const bool subHeard = subLevel > kSilent || subGain.current() > kSilent;
    const bool subRuns = subHeard || (bOn && (bMode == (int)WarpMode::Fm || bMode == (int)WarpMode::Ring));
    if (subRuns)
    {
        SubOscillator::Params s;
        s.frequency = SubOscillator::frequencyFor(P, whole(p[pid::sub_oct]));
        s.wave = whole(p[pid::sub_wave]);
        s.level = 0.0f; // only the raw signal: the level is ramped below
        sub.process(s, subOut.data(), left.data(), right.data(), n);
        if (subHeard) addRamped([this](int i) { return subOut[(size_t)i]; }, subGain, n);
    }
    // Outside the condition, so the ramp keeps up with the level even in steps where nothing is
    // added. The ring gain lands the same way below.
    subGain.land();

    // Both oscillators read their parameters at the same offsets from their first row.
    auto target = [&](int first, int pitchDest)
    {
        // Offsets are written with A's names: for B, row a_morph reads p[b_on + (a_morph - a_on)],
        // and destination kAMorph becomes kAMorph + 1. A row added to one oscillator must be added
        // at the same place in the other.
        auto param = [&](int row) { return p[first + (row - pid::a_on)]; };
        // A's destinations are even, B's the following odd ones.
        auto modulation = [&](int destA) { return dest[(size_t)(destA + pitchDest - mod::kAPitch)]; };
        OscTarget t;
        t.wave = whole(param(pid::a_wave));
        if (userWaves != nullptr) t.table = userWaves->store(first == pid::a_on ? 0 : 1);
        // Key tracking scales the distance from the centre note: at 0.5, a pitch 12 semitones
        // above it plays 6 above, and at 0 each key sounds the same. Bend, glide and drift are
        // part of that distance and shrink with it, while tune and pitch modulation are added in
        // full.
        t.freq = semitonesToHz(kCentreNote + (P - kCentreNote) * param(pid::a_ktrk) +
                               kOscPitchSemitones * modulation(mod::kAPitch) +
                               kFineSemitones * param(pid::a_fine) + (float)whole(param(pid::a_semi)));
        t.morph = clamp01(param(pid::a_morph) + modulation(mod::kAMorph));
        t.warp = clamp01(param(pid::a_warp) + modulation(mod::kAWarp));
        t.warpMode = whole(param(pid::a_wmode));
        const float level = std::clamp(param(pid::a_level) + modulation(mod::kALevel), 0.0f, kMaxLevel);
        const auto pan = (first == pid::a_on ? panA : panB).at(param(pid::a_pan));
        t.gainL = pan.left * level;
        t.gainR = pan.right * level;
        t.voices = whole(param(pid::a_voices));
        t.detune = clamp01(param(pid::a_detune) + modulation(mod::kADetune));
        t.width = param(pid::a_width);
        t.blend = param(pid::a_blend);
        return t;
    };

    // B first: it modulates A.
    if (bOn)
    {
        const OscTarget t = target(pid::b_on, mod::kBPitch);
        displayMorphB = t.morph;
        // The sub is passed on only if it ran in this step, since subOut otherwise holds old
        // samples. The same goes for monoB when A is rendered.
        oscB.render(t, n, left.data(), right.data(), monoB.data(), subRuns ? subOut.data() : nullptr);
    }
    if (aOn)
    {
        const OscTarget t = target(pid::a_on, mod::kAPitch);
        displayMorphA = t.morph;
        oscA.render(t, n, left.data(), right.data(), monoA.data(), bOn ? monoB.data() : nullptr);
    }

    // The product needs fresh samples from both oscillators, so ring is silent while either is
    // off.
    if ((ringLevel > kSilent || ringGain.current() > kSilent) && aOn && bOn)
        addRamped([this](int i) { return kRingGain * monoA[(size_t)i] * monoB[(size_t)i]; }, ringGain, n);
    ringGain.land();
}

// The gain moves before it is used: with a current value of 0 and an increment of 0.01, the
// samples are scaled by 0.01, 0.02 and so on up to 0.32 at the 32nd. The ramp itself is not
// changed, so the caller has to land it afterwards.
template <typename Signal> void Voice::addRamped(Signal&& signal, const LinearRamp& ramp, int n) noexcept
{
    const float step = ramp.increment();
    float g = ramp.current();
    for (int i = 0; i < n; ++i)
    {
        g += step;
        const float x = g * signal(i);
        left[(size_t)i] += x;
        right[(size_t)i] += x;
    }
}

float Voice::filterEnvelopeAmount(const Snapshot& p) const noexcept
{
    const float envSensitivity = p[pid::fe_vel];
    // Velocity scaling shared by both filters: at sensitivity 1 a velocity of 0.25 leaves a
    // quarter of the envelope, at 0 velocity plays no part.
    return filterEnv.getValue() * (1.0f - envSensitivity + envSensitivity * velocity);
}

namespace
{
// Bit for bit: a filter fed the same bits answers with the same bits.
bool sameSamples(const float* a, const float* b, int n) noexcept
{
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different, which at
    // worst costs a second filter run.
    return std::memcmp(a, b, sizeof(float) * (size_t)n) == 0;
}
} // namespace

int Voice::renderFilter1(const Snapshot& p, int n, Filter1::Job* filter1Jobs) noexcept
{
    // Cleared even when filter 1 is off, because continueStep reads it in either case and a stale
    // flag would overwrite the right channel.
    rightFollowsFilter1 = false;
    const bool parallel = on(p[pid::f2_on]) && filter2Parallel(p);
    if (parallel)
    {
        // Saves the unfiltered input for filter 2, since filter 1's jobs overwrite left and right.
        std::copy_n(left.data(), n, parallelL.data());
        std::copy_n(right.data(), n, parallelR.data());
    }

    const float E = filterEnvelopeAmount(p);
    const float keyOctaves = (stepPitch - kCentreNote) / kOctaveSemitones;

    // The contributions are added in octaves, so a sum of 1 doubles the cutoff and -1 halves it.
    // Velocity is centred on 0.5, which leaves the cutoff alone; softer notes move it the other
    // way from harder ones.
    const float cutoff1 =
        p[pid::f1_cutoff] *
        std::exp2(p[pid::v_drift] * (kDriftCutoffOffset * driftOffsetCutoff + kDriftCutoffWander * drift) +
                  kCutoffOctaves * dest[mod::kCutoff1] +
                  kVelocityCutoffOctaves * p[pid::f1_vel] * (velocity - 0.5f) + p[pid::f1_ktrk] * keyOctaves +
                  kEnvCutoffOctaves * p[pid::f1_env] * E);
    displayCutoff1 = cutoff1;
    if (on(p[pid::f1_on]))
    {
        const float spreadFactor = filter1Spread(kSpreadOctaves * p[pid::f1_spread]);
        const int type = whole(p[pid::f1_type]);
        const float reso = clamp01(p[pid::f1_reso] + dest[mod::kReso1]);
        const float drive = clamp01(p[pid::f1_drive] + dest[mod::kDrive]);
        // The spread is symmetrical in octaves: 1000 Hz with a factor of 1.5 becomes about 667 Hz
        // on the left and 1500 Hz on the right. Without spread the factor is 1 and the cutoffs are
        // equal, as running the left filter alone requires.
        const float cutoffLeft = cutoff1 / spreadFactor, cutoffRight = cutoff1 * spreadFactor;
        const bool leftAlone =
            filter1Twinned && cutoffLeft == cutoffRight && sameSamples(left.data(), right.data(), n);
        // The state has to be taken before this step's jobs run, while the left filter still
        // stands at the end of the last shared step. From then on the pair stays separate until
        // prepare or a restart resets both, even if the channels become equal again.
        if (!leftAlone && filter1Twinned)
        {
            filter1[1].takeStateOf(filter1[0]);
            filter1Twinned = false;
        }
        // The filter is left to the caller, which runs several voices' at once.
        filter1Jobs[0] = {&filter1[0], type, cutoffLeft, reso, drive, left.data()};
        if (leftAlone)
        {
            rightFollowsFilter1 = true;
            return 1;
        }
        filter1Jobs[1] = {&filter1[1], type, cutoffRight, reso, drive, right.data()};
        return kFilter1Jobs;
    }
    return 0;
}

int Voice::renderFilter2(const Snapshot& p, int n, Filter2::Job* filter2Jobs) noexcept
{
    rightFollowsFilter2 = false;
    if (!on(p[pid::f2_on])) return 0;
    const float E = filterEnvelopeAmount(p);
    const float keyOctaves = (stepPitch - kCentreNote) / kOctaveSemitones;
    const float cutoff2 = p[pid::f2_cutoff] *
                          filter2Cutoff(kCutoffOctaves * dest[mod::kCutoff2] + p[pid::f2_ktrk] * keyOctaves +
                                        kEnvCutoffOctaves * p[pid::f2_env] * E);
    const int type2 = whole(p[pid::f2_type]);
    const float reso2 = clamp01(p[pid::f2_reso] + dest[mod::kReso2]);
    const bool parallel = filter2Parallel(p);
    // In parallel, filter 2 works on the copies saved before filter 1; in series it works in place
    // on filter 1's output.
    float* const inL = parallel ? parallelL.data() : left.data();
    float* const inR = parallel ? parallelR.data() : right.data();
    // The filters are left to the caller, which runs several voices' at once.
    filter2Jobs[0] = {&filter2[0], type2, cutoff2, reso2, inL};
    // No cutoff comparison is needed here, since both channels of filter 2 share one cutoff. The
    // state copy below follows the same order as in filter 1: before the jobs run.
    if (filter2Twinned && sameSamples(inL, inR, n))
    {
        rightFollowsFilter2 = true;
        return 1;
    }
    if (filter2Twinned) filter2[1] = filter2[0];
    filter2Twinned = false;
    filter2Jobs[1] = {&filter2[1], type2, cutoff2, reso2, inR};
    return kFilter2Jobs;
}

void Voice::finishFilter2(const Snapshot& p, int n) noexcept
{
    const bool parallel = on(p[pid::f2_on]) && filter2Parallel(p);
    if (rightFollowsFilter2)
    {
        if (parallel)
            std::copy_n(parallelL.data(), n, parallelR.data());
        else
            std::copy_n(left.data(), n, right.data());
    }
    // In series the result is already in left and right. In parallel those hold filter 1's branch,
    // and balance fades from it at 0 to filter 2's at 1; at 0.25 the mix is three quarters of the
    // former and one quarter of the latter.
    if (!parallel) return;
    const float balance = p[pid::f2_balance];
    for (int i = 0; i < n; ++i)
    {
        left[(size_t)i] += (parallelL[(size_t)i] - left[(size_t)i]) * balance;
        right[(size_t)i] += (parallelR[(size_t)i] - right[(size_t)i]) * balance;
    }
}

void Voice::renderOutput(const Snapshot& p, int n, float* mixL, float* mixR) noexcept
{
    const float ampVel = p[pid::amp_vel];
    // With amp_vel 0.5 and velocity 0.5 the gain is 0.75 × 0.5 = 0.375 before modulation. A
    // modulation sum of -1 or below silences the voice, and it cannot turn the gain negative.
    const float newGain = (ampVel * velocity + 1.0f - ampVel) * kOutputGain *
                          std::clamp(1.0f + dest[mod::kAmp], 0.0f, kMaxAmpScale);
    const float panPosition = spread * p[pid::v_spread] + dest[mod::kPan];
    const PanGains pan = outputPan.at(panPosition);

    // The whole step's envelope in one call: a call per sample costs as much
    // as the multiplies around it.
    ampEnv.process(ampOut.data(), n);

    // Shared by the three ramps to save divisions; an empty step gives 0 instead of dividing by
    // zero.
    const float inv = n > 0 ? 1.0f / (float)n : 0.0f;
    gain.aimPerSample(newGain, inv);
    panL.aimPerSample(pan.left, inv);
    panR.aimPerSample(pan.right, inv);
    const float gainStep = gain.increment(), leftStep = panL.increment(), rightStep = panR.increment();
    float g = gain.current(), gl = panL.current(), gr = panR.current();
    const auto add = [&](int i)
    {
        const float env = ampOut[(size_t)i] * g;
        mixL[i] += left[(size_t)i] * env * gl;
        mixR[i] += right[(size_t)i] * env * gr;
    };
    if (gainStep == 0.0f && leftStep == 0.0f && rightStep == 0.0f)
        // Steady (a held note): the same products, with nothing carried from
        // sample to sample, so the compiler runs them in vectors.
        for (int i = 0; i < n; ++i)
            add(i);
    else
        for (int i = 0; i < n; ++i)
        {
            // Moves before the sample is added, as in addRamped, so the last sample of the step
            // gets the full new value.
            g += gainStep;
            gl += leftStep;
            gr += rightStep;
            add(i);
        }
    // g, gl and gr were local copies, so this is what carries the ramps on to the values from
    // which the next step starts.
    gain.land();
    panL.land();
    panR.land();
}

} // namespace pl::dsp
