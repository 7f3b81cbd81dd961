#include "dsp/filters/Filter1.h"

#include "dsp/core/Control.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/SoftLimit.h"
#include "dsp/filters/LadderKernel.h"
#include "dsp/filters/SvfLanes.h"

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
constexpr float kSvfDampingTop = 2.0f;
constexpr float kSvfDampingRange = 1.96f;
constexpr float kHp24SecondDamping = 1.4142135f; // a Butterworth second stage
constexpr float kFormantDamping = 0.25f;
constexpr float kFormantDampingRange = 0.2f;
constexpr float kFormantGain = 2.2f;
constexpr float kFormantMaxRatio = 0.45f;
constexpr float kCombMinDelay = 2.0f;

// The input drive: more gain into the saturator as drive rises, with the
// output scaled back so level stays roughly even.
struct Drive
{
    float in, out;
    explicit Drive(float drive) noexcept : in(1.0f + 7.0f * drive * drive), out(1.6f / (1.0f + 1.6f * drive))
    {
    }
    float operator()(float x) const noexcept { return out * ladder::saturate(in * x); }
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

void Filter1::takeStateOf(const Filter1& other) noexcept
{
    ramp = other.ramp;
    lastType = other.lastType;
    staleParts = other.staleParts;
    ladder = other.ladder;
    svf = other.svf;
    svf2 = other.svf2;
    formants = other.formants;
    combWrite = other.combWrite;
    // The comb's line is kilobytes: copied only while it holds sound.
    if (!(staleParts & kPartComb) && comb.size() == other.comb.size())
        std::copy(other.comb.begin(), other.comb.end(), comb.begin());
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
                svf2.run(Svf::kHigh, block.startG, block.stepG, kHp24SecondDamping, 0.0f, n, samples, samples,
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
    const Job jobs[] = {{&left, type, cutoffLeft, resonance, drive, leftSamples},
                        {&right, type, cutoffRight, resonance, drive, rightSamples}};
    processMany(jobs, 2, n);
}

void Filter1::processMany(const Job* jobs, int count, int n) noexcept
{
    if (n <= 0) return;
    // A window of jobs at a time, sorted by kind: enough for full groups of
    // lanes, and no list to allocate.
    constexpr int kWindow = 16;
    for (int first = 0; first < count; first += kWindow)
    {
        const Job* ladders[kWindow];
        const Job* stateVariables[kWindow];
        int ladderCount = 0, stateVariableCount = 0;
        for (int j = first; j < std::min(first + kWindow, count); ++j)
        {
            const Job& job = jobs[j];
            const int type = job.type < 0 || job.type >= kNumTypes ? kLp24 : job.type;
            if (type == kLp24)
                ladders[ladderCount++] = &job;
            else if ((partsOf(type) & kPartSvf) != 0)
                stateVariables[stateVariableCount++] = &job;
            else
                job.filter->process(type, job.cutoffHz, job.resonance, job.drive, n, job.samples);
        }
        processLadders(ladders, ladderCount, n);
        processStateVariables(stateVariables, stateVariableCount, n);
    }
}

// The ladder's arithmetic is in LadderKernel.h, shared by this plain form
// and the vector lanes. Drive always applies here (gain 1 at 0).
void Filter1::processLadder(float cutoffHz, float resonance, float drive, int n, float* samples) noexcept
{
    using namespace ladder;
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
// channel leaves most of the processor idle waiting on that chain. Channels
// side by side in vector lanes (eight with AVX2, else four) share one
// chain's wait; a group short of a full vector fills its other lanes with
// silence.
void Filter1::processLadders(const Job* const* jobs, int count, int n) noexcept
{
    using namespace ladder;
    if (n <= 0) return;
    const bool eight = cpuHasAvx2();
    const int lanes = eight ? 8 : 4;
    Group group;
    for (int first = 0; first < count; first += lanes)
    {
        const int used = std::min(lanes, count - first);
        const Job* const* channels = jobs + first;
        group.ramping = false;
        for (int lane = 0; lane < lanes; ++lane)
        {
            // An unused lane runs the first channel's settings on silence.
            const Job& job = *channels[lane < used ? lane : 0];
            float c[5];
            LadderSettings<float>::of(clampUnit(job.resonance), clampUnit(job.drive), c);
            for (int i = 0; i < 5; ++i)
                group.settings[i][lane] = c[i];
            if (lane < used)
            {
                job.filter->clearStaleParts(kLp24);
                const auto block = job.filter->ramp.next(job.cutoffHz, n);
                group.startG[lane] = block.startG;
                group.stepG[lane] = block.stepG;
                for (int i = 0; i < 4; ++i)
                    group.loop[i][lane] = job.filter->ladder[(size_t)i];
                group.ramping = group.ramping || block.stepG != 0.0f;
            }
            else
            {
                group.startG[lane] = group.startG[0];
                group.stepG[lane] = group.stepG[0];
                for (int i = 0; i < 4; ++i)
                    group.loop[i][lane] = 0.0f;
            }
            group.loop[4][lane] = 0.0f; // no y0 before: r_i holds the states themselves
            group.loop[5][lane] = 0.0f;
        }

        float* samples[kMaxLanes] = {};
        for (int lane = 0; lane < used; ++lane)
            samples[lane] = channels[lane]->samples;
        if (eight)
            runEightLanes(group, samples, used, 0, n);
        else
            runFourLanes(group, samples, used, 0, n);

        for (int lane = 0; lane < used; ++lane)
        {
            const LadderLoop<float> loop{group.loop[0][lane], group.loop[1][lane], group.loop[2][lane],
                                         group.loop[3][lane], group.loop[4][lane], group.loop[5][lane]};
            auto& state = channels[lane]->filter->ladder;
            loop.states(state[0], state[1], state[2], state[3]);
        }
    }
}

// The state-variable types of several channels eight at a time in lanes,
// each group of one response (HP 12 and HP 24 share theirs). The drive stage
// runs over each channel first, in place, as process() runs it sample by
// sample in front of the filter; HP 24's second stage follows as a group of
// its own.
void Filter1::processStateVariables(const Job* const* jobs, int count, int n) noexcept
{
    svf::Group group;
    for (int first = 0; first < count;)
    {
        const Svf::Response response = responseOf(jobs[first]->type);
        float* samples[svf::kLanes] = {};
        CutoffRamp::Block blocks[svf::kLanes];
        int used = 0;
        for (; used < svf::kLanes && first + used < count; ++used)
        {
            const Job& job = *jobs[first + used];
            if (responseOf(job.type) != response) break;
            Filter1& f = *job.filter;
            f.clearStaleParts(job.type);
            const float r = clampUnit(job.resonance);
            const float d = clampUnit(job.drive);
            if (d >= kDriveFull)
                std::transform(job.samples, job.samples + n, job.samples, Drive(d));
            else if (d > 0.0f)
                std::transform(job.samples, job.samples + n, job.samples,
                               DriveFadeIn{Drive(d), d / kDriveFull});
            blocks[used] = f.ramp.next(job.cutoffHz, n);
            const float k = kSvfDampingTop - kSvfDampingRange * r;
            group.set(used, k, (1.0f + 4.0f * r) * k, blocks[used], f.svf);
            samples[used] = job.samples;
        }
        group.silence(used);
        svf::run(response, group, samples, used, n);
        for (int lane = 0; lane < used; ++lane)
            group.store(lane, jobs[first + lane]->filter->svf);

        // HP 24's second stage, on the same cutoff.
        svf::Group second;
        float* secondSamples[svf::kLanes] = {};
        int seconds = 0;
        const Job* secondJobs[svf::kLanes];
        for (int lane = 0; lane < used; ++lane)
        {
            const Job& job = *jobs[first + lane];
            if (job.type != kHp24) continue;
            second.set(seconds, kHp24SecondDamping, 0.0f, blocks[lane], job.filter->svf2);
            secondSamples[seconds] = job.samples;
            secondJobs[seconds++] = &job;
        }
        if (seconds > 0)
        {
            second.silence(seconds);
            svf::run(Svf::kHigh, second, secondSamples, seconds, n);
            for (int lane = 0; lane < seconds; ++lane)
                second.store(lane, secondJobs[lane]->filter->svf2);
        }
        first += used;
    }
}

namespace ladder
{
void runFourLanes(Group& group, float* const* channels, int used, int from, int length) noexcept
{
    runGroup<xsimd::batch<float, xsimd::sse2>>(group, channels, used, from, length);
}
} // namespace ladder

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
