#include "dsp/filters/Filter1.h"

#include "dsp/core/Control.h"
#include "dsp/core/SoftLimit.h"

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

// Odd polynomial saturator: unity slope at 0, reaching ±1 with zero slope at ±3.
// Clamping first gives exactly ±1 beyond ±3 without a branch in the loop.
inline float saturate(float u) noexcept
{
    u = std::min(std::max(u, -3.0f), 3.0f);
    const float u2 = u * u;
    return u * (u2 + 27.0f) / (9.0f * u2 + 27.0f);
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
        Filter1* self = this;
        processLadders<1>(&self, &cutoffHz, resonance, drive, n, &samples);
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
        Filter1* filters[] = {&left, &right};
        const float cutoffs[] = {cutoffLeft, cutoffRight};
        float* samples[] = {leftSamples, rightSamples};
        processLadders<2>(filters, cutoffs, resonance, drive, n, samples);
        return;
    }
    left.process(type, cutoffLeft, resonance, drive, n, leftSamples);
    right.process(type, cutoffRight, resonance, drive, n, rightSamples);
}

// Four trapezoidal one-poles in a loop, solved without a unit delay; the
// saturator sits where the feedback meets the input, so resonance past
// self-oscillation stays bounded. Drive always applies here (gain 1 at 0).
//
// Each sample depends on the one before through the whole loop, so one
// channel leaves most of the processor idle waiting on that chain. Running a
// voice's two channels through the same loop gives it two independent
// chains to overlap; each channel's arithmetic is exactly what it would be
// alone.
template <int Channels>
void Filter1::processLadders(Filter1* const* filters, const float* cutoffsHz, float resonanceIn,
                             float driveIn, int n, float* const* samples) noexcept
{
    const float resonance = clampUnit(resonanceIn);
    const float drive = clampUnit(driveIn);
    const float k = kLadderFeedback * resonance;
    const float compensation = 1.0f + 0.5f * k; // keeps the passband from thinning as resonance rises
    const float driveGain = 1.0f + 7.0f * drive * drive;
    const float invDrive = 1.0f / driveGain;
    const float outGain = 0.9f + 0.4f * resonance;

    const float inputGain = driveGain * compensation;
    const float feedbackGain = driveGain * k;

    struct Coefficients
    {
        float inv, G, solve;
    };
    auto coefficients = [k](float g)
    {
        const float inv = 1.0f / (1.0f + g);
        const float G = g * inv;
        const float G2 = G * G;
        return Coefficients{inv, G,
                            1.0f / (1.0f + k * G2 * G2)}; // the feedback loop solved without a unit delay
    };

    float r1[Channels], r2[Channels], r3[Channels], r4[Channels], g0[Channels], dg[Channels];
    Coefficients steady[Channels];
    bool ramping = false;
    for (int c = 0; c < Channels; ++c)
    {
        filters[c]->clearStaleParts(choice::filter1::kLp24);
        const auto block = filters[c]->ramp.next(cutoffsHz[c], n);
        const auto& state = filters[c]->ladder;
        r1[c] = state[0];
        r2[c] = state[1];
        r3[c] = state[2];
        r4[c] = state[3];
        g0[c] = block.startG;
        dg[c] = block.stepG;
        steady[c] = coefficients(g0[c]);
        ramping = ramping || dg[c] != 0.0f;
    }

    // Each stage is y_i = G·y_(i-1) + s_i/(1 + g), so every stage output is
    // G^i·y0 plus a sum of the old states, and each new state is
    // s_i' = 2·G^i·y0 + r_i with r_i known before y0. The loop carries the
    // states in that form (y0 and r of the sample before, with its G), so the
    // feedback into the next sample splits into a part that waits for y0 and
    // a part that does not: only one multiply-add and the saturator lie on
    // the sample-to-sample dependency chain, the rest overlaps with it.
    float y0p[Channels], Gp[Channels];
    for (int c = 0; c < Channels; ++c)
    {
        y0p[c] = 0.0f; // with no y0 before, r_i holds the states themselves
        Gp[c] = 0.0f;
    }
    auto run = [&](int from, int to, auto coefficientsFor)
    {
        for (int i = from; i < to; ++i)
            for (int c = 0; c < Channels; ++c)
            {
                const auto [inv, G, solve] = coefficientsFor(c, i);
                const float G2 = G * G, G3 = G2 * G, G4 = G2 * G2;
                const float H = Gp[c], H2 = H * H, H3 = H2 * H, H4 = H2 * H2;
                const float y = y0p[c];

                // The feedback sum S = Σ G^(4-i)·s_i/(1 + g), split around y.
                const float waiting = 2.0f * inv * ((G3 * H + G2 * H2) + (G * H3 + H4));
                const float ready = inv * ((G3 * r1[c] + G2 * r2[c]) + (G * r3[c] + r4[c]));
                const float u = (inputGain * samples[c][i] - feedbackGain * ready) * solve -
                                (feedbackGain * solve * waiting) * y;

                // The states themselves, off the chain.
                const float t1 = 2.0f * H * y + r1[c], t2 = 2.0f * H2 * y + r2[c];
                const float t3 = 2.0f * H3 * y + r3[c], t4 = 2.0f * H4 * y + r4[c];
                const float a1 = inv * t1, a2 = inv * t2, a3 = inv * t3, a4 = inv * t4;
                const float p2 = G * a1 + a2;
                const float p3 = G * p2 + a3;
                const float S = G * p3 + a4;

                const float y0 = saturate(u) * invDrive;

                r1[c] = 2.0f * a1 - t1;
                r2[c] = 2.0f * p2 - t2;
                r3[c] = 2.0f * p3 - t3;
                r4[c] = 2.0f * S - t4;
                y0p[c] = y0;
                Gp[c] = G;
                samples[c][i] = outGain * (G4 * y0 + S);
            }
    };

    if (ramping)
    {
        // A moving cutoff needs two divisions per sample. Worked out ahead,
        // a voice's control step at a time, they run side by side in vector
        // lanes instead of waiting in the loop, with the same values. Each
        // stretch is worked out whole (past the end of a short one it repeats
        // its last sample): a loop of fixed length is one the compiler
        // vectorises.
        constexpr int kStretch = 32;
        float inv[Channels][kStretch], G[Channels][kStretch], solve[Channels][kStretch];
        for (int from = 0; from < n; from += kStretch)
        {
            const int length = std::min(kStretch, n - from);
            for (int c = 0; c < Channels; ++c)
                for (int j = 0; j < kStretch; ++j)
                {
                    const int at = from + std::min(j, length - 1) + 1;
                    const auto co = coefficients(g0[c] + dg[c] * (float)at);
                    inv[c][j] = co.inv;
                    G[c][j] = co.G;
                    solve[c][j] = co.solve;
                }
            run(from, from + length,
                [&](int c, int i) {
                    return Coefficients{inv[c][i - from], G[c][i - from], solve[c][i - from]};
                });
        }
    }
    else
        // A steady cutoff (the common case between modulation changes) needs
        // its divisions once per block, not once per sample.
        run(0, n, [&steady](int c, int) { return steady[c]; });

    for (int c = 0; c < Channels; ++c)
    {
        const float y = y0p[c], H = Gp[c], H2 = H * H;
        filters[c]->ladder = {2.0f * H * y + r1[c], 2.0f * H2 * y + r2[c], 2.0f * H2 * H * y + r3[c],
                              2.0f * H2 * H2 * y + r4[c]};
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
