#include "dsp/oscillators/WtOscillator.h"

#include "dsp/core/Control.h"
#include "dsp/oscillators/WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::dsp
{

namespace
{
constexpr float kSqrt2 = std::numbers::sqrt2_v<float>;
constexpr float kQuarterPi = std::numbers::pi_v<float> / 4.0f;
// Increments and pan gains are refreshed this often (a power of two).
constexpr int kRecomputeInterval = 8;
// Reads that must stay inside one cycle stop just short of its end.
constexpr float kLastPhase = 0.99999f;
// The phase wraps once per sample, so a voice may never advance a full cycle;
// pitches that high only reach here through extreme modulation.
constexpr float kMaxIncrement = 0.99f;
constexpr float kMinRampFreq = 0.001f;
// Each unison voice keeps a fixed share of the detune, so even a single voice
// drifts a little from note to note.
constexpr float kRandomDetune = 0.12f;
constexpr float kMinOuterWeight = 0.05f;
// Level m holds harmonics up to kFullBand >> m (level 0 one fewer).
constexpr int kFullBand = 1024;
constexpr float kLastFrame = static_cast<float>(WavetableBank::kNumFrames - 1);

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

// Linear interpolation inside frames a and b (the guard sample covers
// index + 1), then a blend between the two frames.
inline float readPair(const float* a, const float* b, float blend, float pos)
{
    const int i = static_cast<int>(pos);
    const float fraction = pos - static_cast<float>(i);
    const float va = a[i] + fraction * (a[i + 1] - a[i]);
    const float vb = b[i] + fraction * (b[i + 1] - b[i]);
    return va + blend * (vb - va);
}

inline float frac(float x)
{
    return x - std::floor(x);
}

// What a warp mode needs per sample, derived from the ramped warp amount
// (and the modulator for FM and RING).
struct WarpShape
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
};

template <WarpMode Mode> inline WarpShape warpShape(float w, float x)
{
    if constexpr (Mode == WarpMode::Bend)
        return {0.95f * w, 0.0f, 0.0f};
    else if constexpr (Mode == WarpMode::Pwm)
    {
        const float centre = 0.5f - 0.48f * w;
        return {centre, 0.5f / centre, 0.5f / (1.0f - centre)};
    }
    else if constexpr (Mode == WarpMode::Mirror)
        return {w, 0.0f, 0.0f};
    else if constexpr (Mode == WarpMode::Sync)
        return {1.0f + 7.0f * w, 0.0f, 0.0f};
    else if constexpr (Mode == WarpMode::Fm)
        return {2.0f * w * w * x, 0.0f, 0.0f};
    else if constexpr (Mode == WarpMode::Ring)
        return {1.0f - w + w * x, 0.0f, 0.0f};
    else
        return {};
}

// One unison voice's sample at phase y.
template <WarpMode Mode>
inline float warpedRead(const float* f0, const float* f1, float blend, float size, float y,
                        const WarpShape& s)
{
    if constexpr (Mode == WarpMode::Bend)
    {
        const float d = 2.0f * y - 1.0f;
        const float bent = 0.5f * (1.0f + (1.0f - s.a) * d + s.a * d * d * d);
        return readPair(f0, f1, blend, size * std::clamp(bent, 0.0f, kLastPhase));
    }
    else if constexpr (Mode == WarpMode::Pwm)
    {
        const float bent = y < s.a ? y * s.b : 0.5f + (y - s.a) * s.c;
        return readPair(f0, f1, blend, size * std::min(bent, kLastPhase));
    }
    else if constexpr (Mode == WarpMode::Mirror)
    {
        const float plain = readPair(f0, f1, blend, y * size);
        const float folded = std::min(y < 0.5f ? 2.0f * y : 2.0f - 2.0f * y, kLastPhase);
        const float mirrored = readPair(f0, f1, blend, size * folded);
        return plain + s.a * (mirrored - plain);
    }
    else if constexpr (Mode == WarpMode::Sync)
    {
        // The short fade at the cycle edges hides the jump of the restarted
        // slave phase.
        constexpr float kEdge = 32.0f;
        const float window = std::min(kEdge * y, 1.0f) * std::min(kEdge * (1.0f - y), 1.0f);
        return readPair(f0, f1, blend, size * frac(s.a * y)) * window;
    }
    else if constexpr (Mode == WarpMode::Fm)
    {
        // Argument order matters: a non-finite modulator makes frac() NaN,
        // and this form of min() then returns the in-range bound.
        return readPair(f0, f1, blend, size * std::min(kLastPhase, frac(y + s.a)));
    }
    else if constexpr (Mode == WarpMode::Ring)
        return readPair(f0, f1, blend, y * size) * s.a;
    else
        return readPair(f0, f1, blend, y * size);
}
} // namespace

// Everything one render call derives from the previous and the new target.
struct WtOscillator::Step
{
    const float* level = nullptr; // frame 0 of the chosen table and level
    int stride = 0;
    float size = 0.0f;
    Unison unison;
    float morph = 0.0f, morphInc = 0.0f;
    float warp = 0.0f, warpInc = 0.0f;
    float gainL = 0.0f, gainLInc = 0.0f;
    float gainR = 0.0f, gainRInc = 0.0f;
    float cents = 0.0f, centsInc = 0.0f;
    float width = 0.0f, widthInc = 0.0f;
    float freq = 0.0f, freqMul = 1.0f;
};

void WtOscillator::prepare(float sampleRate)
{
    sampleRate_ = sampleRate;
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

int WtOscillator::mipLevel(const OscTarget& target, float sampleRate)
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
    // The widest unison voice sits 1.15 × the detune above the base pitch.
    const float top = bandwidth * std::exp2(1.15f * detuneCents(target.detune) / 1200.0f) * target.freq;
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
    const float cents = detuneCents(t.detune);
    for (int k = activeVoices_; k < t.voices; ++k)
        phase_[k] = phase_[0];

    const int level = mipLevel(t, sampleRate_);
    const float perSample = 1.0f / static_cast<float>(n);
    Step s;
    s.level = bank_->store() + bank_->offset(t.wave, level);
    s.stride = WavetableBank::frameStride(level);
    s.size = static_cast<float>(WavetableBank::kLevelSize[level]);
    s.unison = unisonLayout(t.voices, t.blend);
    // A new note starts on its target, with the phases start() drew.
    const auto ramp = [perSample](LinearRamp& r, float to, float& from, float& inc)
    {
        r.aimPerSample(to, perSample);
        from = r.current();
        inc = r.increment();
    };
    ramp(morph_, t.morph, s.morph, s.morphInc);
    ramp(warp_, t.warp, s.warp, s.warpInc);
    ramp(gainL_, t.gainL, s.gainL, s.gainLInc);
    ramp(gainR_, t.gainR, s.gainR, s.gainRInc);
    ramp(cents_, cents, s.cents, s.centsInc);
    ramp(width_, t.width, s.width, s.widthInc);
    freq_.setTarget(t.freq);
    s.freq = std::max(freq_.current(), kMinRampFreq);
    s.freqMul = std::pow(std::max(freq_.target(), kMinRampFreq) / s.freq, perSample);

    switch (static_cast<WarpMode>(t.warpMode))
    {
        case WarpMode::Off:
            renderSamples<WarpMode::Off>(s, n, outL, outR, mono, modIn);
            break;
        case WarpMode::Bend:
            renderSamples<WarpMode::Bend>(s, n, outL, outR, mono, modIn);
            break;
        case WarpMode::Pwm:
            renderSamples<WarpMode::Pwm>(s, n, outL, outR, mono, modIn);
            break;
        case WarpMode::Mirror:
            renderSamples<WarpMode::Mirror>(s, n, outL, outR, mono, modIn);
            break;
        case WarpMode::Sync:
            renderSamples<WarpMode::Sync>(s, n, outL, outR, mono, modIn);
            break;
        case WarpMode::Fm:
            renderSamples<WarpMode::Fm>(s, n, outL, outR, mono, modIn);
            break;
        case WarpMode::Ring:
            renderSamples<WarpMode::Ring>(s, n, outL, outR, mono, modIn);
            break;
    }

    for (auto* r : {&morph_, &warp_, &gainL_, &gainR_, &cents_, &width_, &freq_})
        r->land();
    activeVoices_ = t.voices;
}

template <WarpMode Mode>
void WtOscillator::renderSamples(const Step& s, int n, float* outL, float* outR, float* mono,
                                 const float* modIn)
{
    const int count = s.unison.count;
    const float invRate = 1.0f / sampleRate_;
    // Increments and pan gains only change when pitch, detune or width move.
    const bool pitchMoves = s.freqMul != 1.0f || s.centsInc != 0.0f;
    const bool panMoves = s.widthInc != 0.0f;

    std::array<float, kMaxVoices> phase = phase_;
    std::array<float, kMaxVoices> inc{};
    std::array<float, kMaxVoices> panL{};
    std::array<float, kMaxVoices> panR{};
    std::array<float, kMaxVoices> monoGain{};
    std::array<float, kMaxVoices> pitchShare{};
    for (int k = 0; k < count; ++k)
    {
        monoGain[k] = s.unison.weight[k] * s.unison.norm;
        pitchShare[k] = (s.unison.spread[k] + kRandomDetune * rnd_[k]) / 1200.0f;
    }

    float morph = s.morph, warp = s.warp, gainL = s.gainL, gainR = s.gainR;
    float cents = s.cents, width = s.width, freq = s.freq;
    const float size = s.size;

    for (int i = 0; i < n; ++i)
    {
        morph += s.morphInc;
        warp += s.warpInc;
        gainL += s.gainLInc;
        gainR += s.gainRInc;
        cents += s.centsInc;
        width += s.widthInc;
        freq *= s.freqMul;

        if ((i & (kRecomputeInterval - 1)) == 0)
        {
            if (i == 0 || pitchMoves)
                for (int k = 0; k < count; ++k)
                    inc[k] = std::min(freq * std::exp2(cents * pitchShare[k]) * invRate, kMaxIncrement);
            if (i == 0 || panMoves)
                for (int k = 0; k < count; ++k)
                {
                    const float angle =
                        (1.0f + std::clamp(width * s.unison.spread[k], -1.0f, 1.0f)) * kQuarterPi;
                    const float g = kSqrt2 * monoGain[k];
                    panL[k] = std::cos(angle) * g;
                    panR[k] = std::sin(angle) * g;
                }
        }

        const float position = std::clamp(morph, 0.0f, 1.0f) * kLastFrame;
        const int frame = std::min(static_cast<int>(position), WavetableBank::kNumFrames - 2);
        const float blend = position - static_cast<float>(frame);
        const float* f0 = s.level + frame * s.stride;
        const float* f1 = f0 + s.stride;
        const WarpShape shape = warpShape<Mode>(warp, modIn != nullptr ? modIn[i] : 0.0f);

        float sumL = 0.0f, sumR = 0.0f, sumMono = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            float y = phase[k];
            const float v = warpedRead<Mode>(f0, f1, blend, size, y, shape);
            sumL += v * panL[k];
            sumR += v * panR[k];
            sumMono += v * monoGain[k];
            y += inc[k];
            if (y >= 1.0f) y -= 1.0f;
            phase[k] = y;
        }
        outL[i] += gainL * sumL;
        outR[i] += gainR * sumR;
        mono[i] = sumMono;
    }
    phase_ = phase;
}

} // namespace pl::dsp
