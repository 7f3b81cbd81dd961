#include "dsp/oscillators/WtOscillator.h"

#include "dsp/core/Control.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/oscillators/UnisonKernel.h"
#include "dsp/oscillators/WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace pl::dsp
{

namespace
{
constexpr float kSqrt2 = std::numbers::sqrt2_v<float>;
constexpr float kQuarterPi = std::numbers::pi_v<float> / 4.0f;
// The phase wraps once per sample, so a voice may never advance a full cycle;
// pitches that high only reach here through extreme modulation.
constexpr float kMaxIncrement = 0.99f;
constexpr float kMinRampFreq = 0.001f;
constexpr float kLinearGlide = 1.0f / 4096.0f; // a step's pitch change, about 0.4 cents
// Each unison voice keeps a fixed share of the detune, so even a single voice
// drifts a little from note to note.
constexpr float kRandomDetune = 0.12f;
constexpr float kMinOuterWeight = 0.05f;
// Level m holds harmonics up to kFullBand >> m (level 0 one fewer).
constexpr int kFullBand = 1024;

// ratio^perSample, the step of a geometric glide. A held note's drift moves
// its pitch by far less than a cent a step, and there the series' second
// term, under (ratio − 1)²/2, is below the float's rounding: its first
// term alone is the power, without the call.
float perSampleRatio(float ratio, float perSample)
{
    const float change = ratio - 1.0f;
    if (std::abs(change) < kLinearGlide) return 1.0f + change * perSample;
    return std::pow(ratio, perSample);
}

// A whole row of per-voice values: a copy of fixed size stays a few moves,
// where one of the voices in use would be a call (the rows' unused voices
// are never read, whatever they hold).
void copyRow(const float* from, float* to) noexcept
{
    std::memcpy(to, from, sizeof(float) * WtOscillator::kMaxVoices);
}

float detuneCents(float detune)
{
    return 50.0f * detune * detune;
}

// The engine never produces a broken target; if one arrives anyway, bad
// numbers become silence and indices stay inside the bank.
OscTarget sanitise(const OscTarget& in)
{
    OscTarget t = in;
    t.wave = std::clamp(t.wave, 0, WavetableBank::kNumTables - 1);
    t.freq = std::max(finiteOr(t.freq, 0.0f), 0.0f);
    t.morph = finiteOr(t.morph, 0.0f);
    t.warp = std::clamp(finiteOr(t.warp, 0.0f), 0.0f, 1.0f);
    if (t.warpMode < static_cast<int>(WarpMode::Off) || t.warpMode > static_cast<int>(WarpMode::Ring))
        t.warpMode = static_cast<int>(WarpMode::Off);
    t.gainL = finiteOr(t.gainL, 0.0f);
    t.gainR = finiteOr(t.gainR, 0.0f);
    t.detune = finiteOr(t.detune, 0.0f);
    t.width = finiteOr(t.width, 0.0f);
    t.blend = finiteOr(t.blend, 0.0f);
    t.voices = std::clamp(t.voices, 1, WtOscillator::kMaxVoices);
    return t;
}

static_assert(unison::kNumFrames == WavetableBank::kNumFrames);
static_assert(unison::kMaxVoices == WtOscillator::kMaxVoices);
static_assert(WavetableBank::kReadSlack >= unison::kBlendedSlack);

void renderStep(unison::Render& r) noexcept
{
    if (cpuHasAvx512())
        unison::renderEightLanesWide(r);
    else if (cpuHasAvx2())
        unison::renderEightLanes(r);
    else
        unison::renderFourLanes(r);
}

} // namespace

void WtOscillator::prepare(float sampleRate)
{
    sampleRate_ = sampleRate;
    blended_.samples.assign((size_t)(WavetableBank::frameStride(0) + unison::kBlendedSlack), 0.0f);
    blended_.first = nullptr;
    reset();
}

void WtOscillator::reset()
{
    phase_.fill(0.0f);
    rnd_.fill(0.0f);
    startOnTarget();
}

void WtOscillator::startOnTarget()
{
    for (auto* ramp : {&morph_, &warp_, &gainL_, &gainR_, &cents_, &width_, &freq_})
        ramp->reset();
    // Every voice has a phase of its own (all zero, or drawn by start()).
    activeVoices_ = kMaxVoices;
    // New detune offsets, or a new rate.
    level_.valid = false;
    held_.valid = false;
    detune_.valid = false;
}

void WtOscillator::start(float phase, float random, Rng& rng)
{
    const float base = finiteOr(phase, 0.0f);
    const float spread = finiteOr(random, 0.0f);
    for (int k = 0; k < kMaxVoices; ++k)
    {
        float p = std::fmod(base + spread * rng.uniform(), 1.0f);
        if (p < 0.0f) p += 1.0f;
        phase_[k] = p < 1.0f ? p : 0.0f;
        rnd_[k] = rng.bipolar();
    }
    startOnTarget();
}

WtOscillator::Unison WtOscillator::unisonLayout(int voices, float blend)
{
    Unison u;
    u.count = std::clamp(voices, 1, kMaxVoices);
    if (u.count == 1)
    {
        u.spread[0] = 0.0f;
        u.weight[0] = 1.0f;
        u.norm = 1.0f;
        return u;
    }
    // Only the middle voice of an odd count is a centre voice at full level.
    const float centre = 0.5f / static_cast<float>(std::max(u.count, 3) - 1) + 0.0001f;
    const float outer = std::max(blend, kMinOuterWeight);
    float sum = 0.0f;
    for (int k = 0; k < u.count; ++k)
    {
        u.spread[k] = 2.0f * static_cast<float>(k) / static_cast<float>(u.count - 1) - 1.0f;
        u.weight[k] = std::abs(u.spread[k]) < centre ? 1.0f : outer;
        sum += u.weight[k] * u.weight[k];
    }
    u.norm = 1.0f / std::sqrt(std::max(sum, 0.000001f));
    return u;
}

float WtOscillator::detuneReach(float detune)
{
    // The widest unison voice sits 1.15 × the detune above the base pitch.
    return std::exp2(1.15f * detuneCents(detune) / 1200.0f);
}

int WtOscillator::mipLevel(const OscTarget& target, float sampleRate)
{
    return levelFor(target, detuneReach(target.detune), sampleRate);
}

int WtOscillator::levelFor(const OscTarget& target, float reach, float sampleRate)
{
    // How far each warp mode pushes the highest partial above the table's.
    const float w = target.warp;
    float bandwidth = 1.0f;
    switch (static_cast<WarpMode>(target.warpMode))
    {
        case WarpMode::Bend:
            bandwidth = 1.0f + 2.0f * w;
            break;
        case WarpMode::Pwm:
            bandwidth = 0.5f / std::max(0.5f - 0.48f * w, 0.02f);
            break;
        case WarpMode::Mirror:
            bandwidth = 2.0f;
            break;
        case WarpMode::Sync:
            bandwidth = 1.0f + 7.0f * w;
            break;
        case WarpMode::Fm:
            bandwidth = 1.0f + 6.0f * w * w;
            break;
        case WarpMode::Ring:
            bandwidth = 1.5f;
            break;
        case WarpMode::Off:
            break;
    }
    const float top = bandwidth * reach * target.freq;
    const float harmonics = 0.5f * sampleRate / std::max(top, 1.0f);
    int level = 0;
    while (level < WavetableBank::kNumLevels - 1 && !(harmonics >= static_cast<float>(kFullBand >> level)))
        ++level;
    return level;
}

void WtOscillator::render(const OscTarget& target, int n, float* outL, float* outR, float* mono,
                          const float* modIn)
{
    if (n <= 0) return;
    if (bank_ == nullptr) bank_ = &WavetableBank::get();

    const OscTarget t = sanitise(target);
    for (int k = activeVoices_; k < t.voices; ++k)
        phase_[k] = phase_[0];

    if (!(layout_.valid && layout_.voices == t.voices && layout_.blend == t.blend))
    {
        layout_ = Layout{
            .valid = true, .voices = t.voices, .blend = t.blend, .unison = unisonLayout(t.voices, t.blend)};
        // The increments and pan gains follow the unison layout.
        held_.valid = false;
        detune_.valid = false;
    }
    if (!(level_.valid && level_.freq == t.freq && level_.detune == t.detune && level_.warp == t.warp &&
          level_.warpMode == t.warpMode))
    {
        if (!(reach_.valid && reach_.detune == t.detune))
            reach_ = Reach{true, t.detune, detuneReach(t.detune)};
        level_ = Level{.valid = true,
                       .freq = t.freq,
                       .detune = t.detune,
                       .warp = t.warp,
                       .warpMode = t.warpMode,
                       .level = levelFor(t, reach_.reach, sampleRate_)};
    }
    const int level = level_.level;
    const Unison& unison = layout_.unison;
    unison::Render r;
    r.level = t.table != nullptr ? t.table + WavetableBank::levelOffset(level)
                                 : bank_->store() + bank_->offset(t.wave, level);
    if (t.table != table_)
    {
        table_ = t.table;
        blended_.first = nullptr;
    }
    r.stride = WavetableBank::frameStride(level);
    r.size = static_cast<float>(WavetableBank::kLevelSize[level]);
    r.mode = static_cast<WarpMode>(t.warpMode);
    r.count = unison.count;

    // A new note starts on its target, with the phases start() drew.
    const float perSample = 1.0f / static_cast<float>(n);
    struct Glide
    {
        float from, step;
        float at(int sample) const { return from + step * static_cast<float>(sample); }
    };
    const auto glide = [perSample](LinearRamp& ramp, float to)
    {
        ramp.aimPerSample(to, perSample);
        return Glide{ramp.current(), ramp.increment()};
    };
    const Glide morph = glide(morph_, t.morph), warp = glide(warp_, t.warp);
    const Glide gainL = glide(gainL_, t.gainL), gainR = glide(gainR_, t.gainR);
    const Glide cents = glide(cents_, detuneCents(t.detune)), width = glide(width_, t.width);
    // The frequency glides geometrically, by freqStep a sample.
    freq_.setTarget(t.freq);
    const float freqFrom = std::max(freq_.current(), kMinRampFreq);
    const float freqTo = std::max(freq_.target(), kMinRampFreq);
    const float freqStep = perSampleRatio(freqTo / freqFrom, perSample);
    float freqStretchStep = freqStep;
    for (int doubling = 1; doubling < unison::kStretch; doubling *= 2)
        freqStretchStep *= freqStretchStep;

    std::array<float, kMaxVoices> pitchShare{};
    for (int k = 0; k < r.count; ++k)
    {
        r.monoGain[k] = unison.weight[k] * unison.norm;
        pitchShare[k] = (unison.spread[k] + kRandomDetune * rnd_[k]) / 1200.0f;
    }
    // Increments and pan gains only change when pitch, detune or width move,
    // and while none do, the last still step's are still right.
    const bool pitchMoves = freqStep != 1.0f || cents.step != 0.0f;
    const bool panMoves = width.step != 0.0f;
    const bool held = held_.valid && !pitchMoves && !panMoves && held_.freq == freqFrom &&
                      held_.cents == cents.from && held_.width == width.from;
    // A detune that stands still across the step gives each voice the same
    // ratio in every stretch.
    const bool detuneMoves = cents.step != 0.0f;
    if (!detuneMoves && !(detune_.valid && detune_.cents == cents.from))
    {
        detune_.valid = true;
        detune_.cents = cents.from;
        for (int k = 0; k < r.count; ++k)
            detune_.ratio[k] = std::exp2(cents.from * pitchShare[k]);
    }
    const float invRate = 1.0f / sampleRate_;
    for (int k = 0; k < r.count; ++k)
        r.phase[k] = phase_[k];

    // A morph that stands still reads one frame blended from its two, kept
    // while the table, level and morph stay put (a held note's usually do).
    if (morph.step == 0.0f && !blended_.samples.empty())
    {
        r.morph = morph.from, r.morphStep = 0.0f;
        const auto frames = unison::framesAt(r, 1.0f);
        const float* first = r.level + frames.first;
        if (blended_.first != first || blended_.blend != frames.blend)
        {
            unison::blendFrames(first, r.stride, frames.blend, blended_.samples.data());
            blended_.first = first;
            blended_.blend = frames.blend;
        }
        r.blended = blended_.samples.data();
    }

    float freq = freqFrom * freqStep; // at sample 0
    for (int from = 0; from < n; from += unison::kMaxSamples)
    {
        r.n = std::min(n - from, unison::kMaxSamples);
        r.morph = morph.at(from), r.morphStep = morph.step;
        r.warp = warp.at(from), r.warpStep = warp.step;
        r.gainL = gainL.at(from), r.gainLStep = gainL.step;
        r.gainR = gainR.at(from), r.gainRStep = gainR.step;
        r.modIn = modIn != nullptr ? modIn + from : nullptr;
        r.outL = outL + from;
        r.outR = outR + from;
        r.mono = mono + from;
        for (int s = 0; s * unison::kStretch < r.n; ++s)
        {
            const int sample = from + s * unison::kStretch; // the stretch's first
            const int before = s > 0 ? s - 1 : unison::kMaxStretches - 1;
            // Each row whole, so that its loop over the voices holds no branch.
            float* const inc = r.inc[s];
            if (sample == 0 && held)
                copyRow(held_.inc.data(), inc);
            else if (sample == 0 || pitchMoves)
            {
                if (detuneMoves)
                    for (int k = 0; k < r.count; ++k)
                        inc[k] = std::min(freq * std::exp2(cents.at(sample + 1) * pitchShare[k]) * invRate,
                                          kMaxIncrement);
                else
                    for (int k = 0; k < r.count; ++k)
                        inc[k] = std::min(freq * detune_.ratio[k] * invRate, kMaxIncrement);
            }
            else
                copyRow(r.inc[before], inc);

            float* const panL = r.panL[s];
            float* const panR = r.panR[s];
            if (sample == 0 && held)
            {
                copyRow(held_.panL.data(), panL);
                copyRow(held_.panR.data(), panR);
            }
            else if (sample == 0 || panMoves)
                for (int k = 0; k < r.count; ++k)
                {
                    const float spread = std::clamp(width.at(sample + 1) * unison.spread[k], -1.0f, 1.0f);
                    const float angle = (1.0f + spread) * kQuarterPi;
                    const float g = kSqrt2 * r.monoGain[k];
                    panL[k] = std::cos(angle) * g;
                    panR[k] = std::sin(angle) * g;
                }
            else
            {
                copyRow(r.panL[before], panL);
                copyRow(r.panR[before], panR);
            }
            freq *= freqStretchStep;
        }
        renderStep(r);
    }
    for (int k = 0; k < r.count; ++k)
        phase_[k] = r.phase[k];

    // The next step reuses a still step's first stretch if it stands still at the same values.
    held_.valid = !pitchMoves && !panMoves;
    if (held_.valid && !held)
    {
        held_.freq = freqFrom, held_.cents = cents.from, held_.width = width.from;
        for (int k = 0; k < r.count; ++k)
        {
            held_.inc[k] = r.inc[0][k];
            held_.panL[k] = r.panL[0][k];
            held_.panR[k] = r.panR[0][k];
        }
    }

    for (auto* ramp : {&morph_, &warp_, &gainL_, &gainR_, &cents_, &width_, &freq_})
        ramp->land();
    activeVoices_ = t.voices;
}

namespace unison
{
void renderPlain(Render& render) noexcept
{
    renderAnyMode<float>(render);
}

void renderFourLanes(Render& render) noexcept
{
    renderAnyMode<xsimd::batch<float, xsimd::sse2>>(render);
}

void blendFrames(const float* first, int stride, float blend, float* out) noexcept
{
    const float* second = first + stride;
    for (int i = 0; i < stride; ++i)
        out[i] = blendOf(first[i], second[i], blend);
}
} // namespace unison

} // namespace pl::dsp
