#include "dsp/filters/Filter1.h"

#include "dsp/core/Control.h"
#include "dsp/core/SoftLimit.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>

namespace pl::dsp
{

namespace
{
// Below this the drive stage fades in from a straight wire, so a drive
// modulated through zero changes the level smoothly (the stage's gain is
// about 1.6 for small signals); from here up it is the whole stage.
constexpr float kDriveFull = 0.05f;
constexpr float kLadderFeedback = 4.1f; // just past 4, where a four-pole ladder starts to sing
constexpr float kSvfDampingTop = 2.0f;
constexpr float kSvfDampingRange = 1.96f;
constexpr float kHp24SecondDamping = 1.4142135f; // a Butterworth second stage
constexpr float kFormantDamping = 0.25f;
constexpr float kFormantDampingRange = 0.2f;
constexpr float kFormantGain = 2.2f;
constexpr float kFormantMaxRatio = 0.45f;
constexpr float kCombMinDelay = 2.0f;

// Four channels of the ladder at once, one a vector lane, with the
// instructions every x86-64 has.
using Lanes = xsimd::batch<float, xsimd::sse2>;
constexpr int kLanes = (int)Lanes::size;

// The smaller and larger of two values, lane by lane for vectors; for
// numbers (never NaN here) the same as std::min and std::max.
inline float lower(float a, float b) noexcept
{
    return std::min(a, b);
}
inline float upper(float a, float b) noexcept
{
    return std::max(a, b);
}
inline Lanes lower(Lanes a, Lanes b) noexcept
{
    return xsimd::min(a, b);
}
inline Lanes upper(Lanes a, Lanes b) noexcept
{
    return xsimd::max(a, b);
}

// Odd polynomial saturator: unity slope at 0, reaching ±1 with zero slope at ±3.
// Clamping first gives exactly ±1 beyond ±3 without a branch in the loop.
template <typename V> inline V saturate(V u) noexcept
{
    u = lower(upper(u, V(-3.0f)), V(3.0f));
    const V u2 = u * u;
    return u * (u2 + V(27.0f)) / (V(9.0f) * u2 + V(27.0f));
}

// The input drive: more gain into the saturator as drive rises, with the
// output scaled back so level stays roughly even.
struct Drive
{
    float in, out;
    explicit Drive(float drive) noexcept : in(1.0f + 7.0f * drive * drive), out(1.6f / (1.0f + 1.6f * drive))
    {
    }
    float operator()(float x) const noexcept { return out * saturate(in * x); }
};

// The drive stage faded in by `wet` (0..1) from the dry signal.
struct DriveFadeIn
{
    Drive drive;
    float wet;
    float operator()(float x) const noexcept { return x + wet * (drive(x) - x); }
};

// Vowel formants: frequencies in Hz and the weights of the three bands.
struct Vowel
{
    float f1, f2, f3, g1, g2, g3;
};
constexpr std::array<Vowel, 5> kVowels = {{{800.0f, 1150.0f, 2900.0f, 1.0f, 0.5f, 0.25f},
                                           {400.0f, 1700.0f, 2600.0f, 1.0f, 0.4f, 0.3f},
                                           {300.0f, 2300.0f, 3000.0f, 1.0f, 0.2f, 0.25f},
                                           {450.0f, 800.0f, 2830.0f, 1.0f, 0.35f, 0.15f},
                                           {325.0f, 700.0f, 2530.0f, 1.0f, 0.25f, 0.1f}}};

// Which parts of the state each type runs on. A type that takes over a part
// another type used before starts it from silence, not from whatever it held
// when last used.
enum Part : unsigned
{
    kPartLadder = 1u,
    kPartSvf = 2u,
    kPartSvf2 = 4u,
    kPartFormant = 8u,
    kPartComb = 16u,
    kAllParts = 31u
};

// The state-variable output each plain type takes; HP 24 adds a second stage.
Svf::Response responseOf(int type) noexcept
{
    switch (type)
    {
        case Filter1::kBp12:
            return Svf::kBand;
        case Filter1::kHp12:
        case Filter1::kHp24:
            return Svf::kHigh;
        case Filter1::kNotch:
            return Svf::kNotch;
        case Filter1::kPeak:
            return Svf::kPeak;
        case Filter1::kLp12:
        default:
            return Svf::kLow;
    }
}

unsigned partsOf(int type) noexcept
{
    switch (type)
    {
        case Filter1::kLp24:
            return kPartLadder;
        case Filter1::kHp24:
            return kPartSvf | kPartSvf2;
        case Filter1::kFormant:
            return kPartFormant;
        case Filter1::kCombPlus:
        case Filter1::kCombMinus:
            return kPartComb;
        default:
            return kPartSvf;
    }
}
} // namespace

int Filter1::combSizeFor(float sampleRate) noexcept
{
    const float needed = sampleRate / 18.0f + 8.0f;
    int size = 16;
    while ((float)size < needed)
        size *= 2;
    return size;
}

void Filter1::prepare(float newSampleRate)
{
    sampleRate = newSampleRate > 0.0f ? newSampleRate : 48000.0f;
    ramp.prepare(sampleRate);
    comb.assign((size_t)combSizeFor(sampleRate), 0.0f);
    combMask = (std::uint32_t)comb.size() - 1u;
    reset();
}

// Clearing is lazy: a part is wiped when a type first uses it after a reset
// or after other types ran, so a voice start does not pay for wiping a comb
// line it may never use.
void Filter1::reset() noexcept
{
    ramp.reset();
    lastType = -1;
    staleParts = kAllParts;
}

void Filter1::clearStaleParts(int type) noexcept
{
    if (type != lastType)
    {
        // Parts the old type leaves behind go stale; parts both share keep running.
        if (lastType >= 0) staleParts |= partsOf(lastType) & ~partsOf(type);
        lastType = type;
    }
    const unsigned wipe = partsOf(type) & staleParts;
    if (wipe == 0) return;
    staleParts &= ~wipe;
    if (wipe & kPartLadder) ladder.fill(0.0f);
    if (wipe & kPartSvf) svf.reset();
    if (wipe & kPartSvf2) svf2.reset();
    if (wipe & kPartFormant)
        for (auto& f : formants)
            f.reset();
    if (wipe & kPartComb)
    {
        std::fill(comb.begin(), comb.end(), 0.0f);
        combWrite = 0;
    }
}

void Filter1::process(int type, float cutoffHz, float resonance, float drive, int n, float* samples) noexcept
{
    if (n <= 0) return;
    if (type < 0 || type >= kNumTypes) type = kLp24;
    if (type == kLp24)
    {
        processLadder(cutoffHz, resonance, drive, n, samples);
        return;
    }
    clearStaleParts(type);

    const float r = clampUnit(resonance);
    const float d = clampUnit(drive);
    const auto block = ramp.next(cutoffHz, n);
    const float k = kSvfDampingTop - kSvfDampingRange * r;

    // Every type but the ladder, with the drive stage in front when it is on.
    auto withInput = [&](auto&& body)
    {
        if (d >= kDriveFull)
            body(Drive(d));
        else if (d > 0.0f)
            body(DriveFadeIn{Drive(d), d / kDriveFull});
        else
            body(PassThrough{});
    };

    switch (type)
    {
        case kLp12:
        case kBp12:
        case kHp12:
        case kHp24:
        case kNotch:
        case kPeak:
            withInput(
                [&](auto pre)
                {
                    svf.run(responseOf(type), block.startG, block.stepG, k, (1.0f + 4.0f * r) * k, n, samples,
                            samples, pre);
                });
            if (type == kHp24)
                svf2.run<Svf::kHigh>(block.startG, block.stepG, kHp24SecondDamping, 0.0f, n, samples, samples,
                                     PassThrough{});
            break;
        case kFormant:
            withInput([&](auto pre) { processFormant(block.toHz, r, pre, n, samples); });
            break;
        case kCombPlus:
        case kCombMinus:
        {
            const float amount = 0.2f + 0.78f * r;
            const float feedback = type == kCombPlus ? amount : -amount;
            withInput([&](auto pre) { processComb(block, feedback, pre, n, samples); });
            break;
        }
        default:
            break;
    }
}

void Filter1::processStereo(Filter1& left, Filter1& right, int type, float cutoffLeft, float cutoffRight,
                            float resonance, float drive, int n, float* leftSamples,
                            float* rightSamples) noexcept
{
    if (n <= 0) return;
    if (type == kLp24 || type < 0 || type >= kNumTypes)
    {
        const LadderJob jobs[] = {{&left, cutoffLeft, resonance, drive, leftSamples},
                                  {&right, cutoffRight, resonance, drive, rightSamples}};
        processLadders(jobs, 2, n);
        return;
    }
    left.process(type, cutoffLeft, resonance, drive, n, leftSamples);
    right.process(type, cutoffRight, resonance, drive, n, rightSamples);
}

// Four trapezoidal one-poles in a loop, solved without a unit delay; the
// saturator sits where the feedback meets the input, so resonance past
// self-oscillation stays bounded. Drive always applies here (gain 1 at 0).
//
// Each stage is y_i = G·y_(i-1) + s_i/(1 + g), so every stage output is
// G^i·y0 plus a sum of the old states, and each new state is
// s_i' = 2·G^i·y0 + r_i with r_i known before y0. The loop carries the
// states in that form (y0 and r of the sample before, with its G), so the
// feedback into the next sample splits into a part that waits for y0 and
// a part that does not: only one multiply-add and the saturator lie on
// the sample-to-sample dependency chain, the rest overlaps with it.
//
// V is a number (one channel: the plain reference) or a vector of lanes
// (one channel each). Every lane does exactly the arithmetic of the plain
// loop, so a channel sounds the same, bit for bit, however it is run.
namespace
{
template <typename V> struct LadderSettings
{
    V k, invDrive, outGain, inputGain, feedbackGain;

    // Per channel: resonance and drive, clamped to 0..1.
    static void of(float resonance, float drive, float* out) noexcept
    {
        const float k = kLadderFeedback * resonance;
        const float compensation = 1.0f + 0.5f * k; // keeps the passband from thinning as resonance rises
        const float driveGain = 1.0f + 7.0f * drive * drive;
        out[0] = k;
        out[1] = 1.0f / driveGain;
        out[2] = 0.9f + 0.4f * resonance;
        out[3] = driveGain * compensation;
        out[4] = driveGain * k;
    }
};

template <typename V> struct LadderCoefficients
{
    V inv, G, solve;

    static LadderCoefficients at(V g, V k) noexcept
    {
        const V inv = V(1.0f) / (V(1.0f) + g);
        const V G = g * inv;
        const V G2 = G * G;
        return {inv, G, V(1.0f) / (V(1.0f) + k * G2 * G2)}; // the feedback loop solved without a unit delay
    }
};

template <typename V> struct LadderLoop
{
    V r1, r2, r3, r4;
    V y0p = V(0.0f), Gp = V(0.0f); // with no y0 before, r_i holds the states themselves

    V step(const LadderSettings<V>& c, const LadderCoefficients<V>& co, V x) noexcept
    {
        const V inv = co.inv, G = co.G, solve = co.solve;
        const V G2 = G * G, G3 = G2 * G, G4 = G2 * G2;
        const V H = Gp, H2 = H * H, H3 = H2 * H, H4 = H2 * H2;
        const V y = y0p;

        // The feedback sum S = Σ G^(4-i)·s_i/(1 + g), split around y.
        const V waiting = V(2.0f) * inv * ((G3 * H + G2 * H2) + (G * H3 + H4));
        const V ready = inv * ((G3 * r1 + G2 * r2) + (G * r3 + r4));
        const V u =
            (c.inputGain * x - c.feedbackGain * ready) * solve - (c.feedbackGain * solve * waiting) * y;

        // The states themselves, off the chain.
        const V t1 = V(2.0f) * H * y + r1, t2 = V(2.0f) * H2 * y + r2;
        const V t3 = V(2.0f) * H3 * y + r3, t4 = V(2.0f) * H4 * y + r4;
        const V a1 = inv * t1, a2 = inv * t2, a3 = inv * t3, a4 = inv * t4;
        const V p2 = G * a1 + a2;
        const V p3 = G * p2 + a3;
        const V S = G * p3 + a4;

        const V y0 = saturate(u) * c.invDrive;

        r1 = V(2.0f) * a1 - t1;
        r2 = V(2.0f) * p2 - t2;
        r3 = V(2.0f) * p3 - t3;
        r4 = V(2.0f) * S - t4;
        y0p = y0;
        Gp = G;
        return c.outGain * (G4 * y0 + S);
    }

    // The four stage states the loop's form stands for.
    void states(V& s1, V& s2, V& s3, V& s4) const noexcept
    {
        const V y = y0p, H = Gp, H2 = H * H;
        s1 = V(2.0f) * H * y + r1;
        s2 = V(2.0f) * H2 * y + r2;
        s3 = V(2.0f) * H2 * H * y + r3;
        s4 = V(2.0f) * H2 * H2 * y + r4;
    }
};
} // namespace

void Filter1::processLadder(float cutoffHz, float resonance, float drive, int n, float* samples) noexcept
{
    clearStaleParts(kLp24);
    const auto block = ramp.next(cutoffHz, n);
    float c[5];
    LadderSettings<float>::of(clampUnit(resonance), clampUnit(drive), c);
    const LadderSettings<float> settings{c[0], c[1], c[2], c[3], c[4]};
    LadderLoop<float> loop{ladder[0], ladder[1], ladder[2], ladder[3]};
    if (block.stepG != 0.0f)
        for (int i = 0; i < n; ++i)
            samples[i] = loop.step(
                settings,
                LadderCoefficients<float>::at(block.startG + block.stepG * (float)(i + 1), settings.k),
                samples[i]);
    else
    {
        // A steady cutoff (the common case between modulation changes)
        // needs its divisions once per block, not once per sample.
        const auto steady = LadderCoefficients<float>::at(block.startG, settings.k);
        for (int i = 0; i < n; ++i)
            samples[i] = loop.step(settings, steady, samples[i]);
    }
    loop.states(ladder[0], ladder[1], ladder[2], ladder[3]);
}

// Each sample depends on the one before through the whole loop, so one
// channel leaves most of the processor idle waiting on that chain. Four
// channels side by side in vector lanes share one chain's wait; a group
// short of four fills its other lanes with silence.
void Filter1::processLadders(const LadderJob* jobs, int count, int n) noexcept
{
    if (n <= 0) return;
    for (int first = 0; first < count; first += kLanes)
    {
        const int used = std::min(kLanes, count - first);
        const LadderJob* group = jobs + first;

        alignas(16) float settings[5][kLanes], g0[kLanes], dg[kLanes], state[4][kLanes];
        bool ramping = false;
        for (int lane = 0; lane < kLanes; ++lane)
        {
            // An unused lane runs the first channel's settings on silence.
            const LadderJob& job = group[lane < used ? lane : 0];
            float c[5];
            LadderSettings<float>::of(clampUnit(job.resonance), clampUnit(job.drive), c);
            for (int i = 0; i < 5; ++i)
                settings[i][lane] = c[i];
            if (lane < used)
            {
                job.filter->clearStaleParts(kLp24);
                const auto block = job.filter->ramp.next(job.cutoffHz, n);
                g0[lane] = block.startG;
                dg[lane] = block.stepG;
                for (int i = 0; i < 4; ++i)
                    state[i][lane] = job.filter->ladder[(size_t)i];
                ramping = ramping || block.stepG != 0.0f;
            }
            else
            {
                g0[lane] = g0[0];
                dg[lane] = dg[0];
                for (int i = 0; i < 4; ++i)
                    state[i][lane] = 0.0f;
            }
        }
        const auto load = [](const float* lanes) { return Lanes::load_aligned(lanes); };
        const LadderSettings<Lanes> c{load(settings[0]), load(settings[1]), load(settings[2]),
                                      load(settings[3]), load(settings[4])};
        LadderLoop<Lanes> loop{load(state[0]), load(state[1]), load(state[2]), load(state[3])};
        const Lanes startG = load(g0), stepG = load(dg);
        const auto steady = LadderCoefficients<Lanes>::at(startG, c.k);

        // The channels' samples interleaved a stretch at a time, one lane
        // each, so that a sample of all four loads and stores at once.
        constexpr int kStretch = 32;
        alignas(16) float frames[kStretch][kLanes];
        for (int from = 0; from < n; from += kStretch)
        {
            const int length = std::min(kStretch, n - from);
            for (int lane = 0; lane < kLanes; ++lane)
                for (int i = 0; i < length; ++i)
                    frames[i][lane] = lane < used ? group[lane].samples[from + i] : 0.0f;
            for (int i = 0; i < length; ++i)
            {
                const auto co =
                    ramping
                        ? LadderCoefficients<Lanes>::at(startG + stepG * Lanes((float)(from + i + 1)), c.k)
                        : steady;
                loop.step(c, co, load(frames[i])).store_aligned(frames[i]);
            }
            for (int lane = 0; lane < used; ++lane)
                for (int i = 0; i < length; ++i)
                    group[lane].samples[from + i] = frames[i][lane];
        }

        Lanes s1, s2, s3, s4;
        loop.states(s1, s2, s3, s4);
        s1.store_aligned(state[0]);
        s2.store_aligned(state[1]);
        s3.store_aligned(state[2]);
        s4.store_aligned(state[3]);
        for (int lane = 0; lane < used; ++lane)
            for (int i = 0; i < 4; ++i)
                group[lane].filter->ladder[(size_t)i] = state[i][lane];
    }
}

// Three band-passes at the formants of a vowel. Sweeping the cutoff from
// 16 Hz to the top of the range glides through five vowels; the bands are set
// once per block, a vowel change within a block is not audible as a step.
template <typename Pre>
void Filter1::processFormant(float hz, float r, Pre pre, int n, float* samples) noexcept
{
    const float top = CutoffRamp::kMaxRatio * sampleRate;
    const float w =
        4.0f * std::clamp(std::log(hz / CutoffRamp::kMinHz) / std::log(top / CutoffRamp::kMinHz), 0.0f, 1.0f);
    const int index = std::min((int)w, (int)kVowels.size() - 2);
    const float t = w - (float)index;
    const Vowel& a = kVowels[(size_t)index];
    const Vowel& b = kVowels[(size_t)index + 1];
    auto between = [t](float x, float y) { return x + (y - x) * t; };
    const float highest = kFormantMaxRatio * sampleRate;
    const std::array<float, 3> freq = {std::min(between(a.f1, b.f1), highest),
                                       std::min(between(a.f2, b.f2), highest),
                                       std::min(between(a.f3, b.f3), highest)};
    const std::array<float, 3> weight = {kFormantGain * between(a.g1, b.g1),
                                         kFormantGain * between(a.g2, b.g2),
                                         kFormantGain * between(a.g3, b.g3)};
    const float k = kFormantDamping - kFormantDampingRange * r;

    std::array<float, 3> g{}, a1{}, s1{}, s2{};
    for (size_t j = 0; j < 3; ++j)
    {
        g[j] = ramp.gainFor(freq[j]);
        a1[j] = 1.0f / (1.0f + g[j] * (g[j] + k));
        s1[j] = formants[j].ic1;
        s2[j] = formants[j].ic2;
    }
    for (int i = 0; i < n; ++i)
    {
        const float x = pre(samples[i]);
        float y = 0.0f;
        for (size_t j = 0; j < 3; ++j)
        {
            y += weight[j] * k * Svf::step(s1[j], s2[j], x, g[j], a1[j]).v1;
        }
        samples[i] = y;
    }
    for (size_t j = 0; j < 3; ++j)
    {
        formants[j].ic1 = s1[j];
        formants[j].ic2 = s2[j];
    }
}

// A feedback comb tuned to the cutoff: the delay is one period of the cutoff
// frequency, ramped across the block like g. The soft limit inside the loop
// keeps the line within ±1 even at the highest feedback.
template <typename Pre>
void Filter1::processComb(const CutoffRamp::Block& block, float feedback, Pre pre, int n,
                          float* samples) noexcept
{
    if (comb.empty()) return; // never prepared: nothing to delay with, leave the signal alone

    const float longest = (float)comb.size() - kCombMinDelay;
    const float outGain = 1.0f - 0.45f * std::abs(feedback);
    float delay = sampleRate / block.fromHz;
    const float step = (sampleRate / block.toHz - delay) / (float)n;
    float* line = comb.data();
    const std::uint32_t mask = combMask;
    std::uint32_t write = combWrite;
    for (int i = 0; i < n; ++i)
    {
        delay += step;
        const float readPos = (float)write - std::clamp(delay, kCombMinDelay, longest);
        const float whole = std::floor(readPos);
        const float frac = readPos - whole;
        const std::uint32_t at = (std::uint32_t)(std::int32_t)whole & mask;
        const float a = line[at];
        const float read = a + (line[(at + 1u) & mask] - a) * frac;
        const float y = feedback * read + pre(samples[i]);
        line[write] = softLimit(y);
        samples[i] = outGain * y;
        write = (write + 1u) & mask;
    }
    combWrite = write;
}

} // namespace pl::dsp
