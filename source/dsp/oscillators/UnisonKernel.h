#pragma once

// The wavetable oscillator's sample loop: its unison voices read from the
// table, warped, panned and summed. V is a float (the plain form, one sample
// at a time) or a vector of consecutive samples, one a lane. Each sample's
// value is a function of its own position in the step alone (ramps in closed
// form, phases from the start of their stretch), and every lane does the
// plain form's operations in the same order without fused multiply-adds, so
// a sample is the same, bit for bit, however wide the loop runs. The
// oscillator runs four lanes with the instructions every x86-64 has, and
// UnisonAvx2.cpp compiles the same code for eight where the processor has
// AVX2 (UnisonAvx512.cpp once more where it has AVX-512, for a wider window
// of near reads); every function defined here has internal linkage, so each
// instruction set's copy stays in its own file (Render is plain data).

#include <cmath>
#include <cstdint>
#include <type_traits>

#include <xsimd/xsimd.hpp>

#include "dsp/oscillators/WarpMode.h"

namespace pl::dsp::unison
{

constexpr int kMaxVoices = 8;
// Samples that share one increment and one pair of pan gains per voice.
// Within a stretch a voice's phase is its phase at the stretch's start plus
// a whole number of increments.
constexpr int kStretch = 8;
constexpr int kMaxStretches = 4;
constexpr int kMaxSamples = kStretch * kMaxStretches;
constexpr int kNumFrames = 32; // morph frames in a table
constexpr float kLastFrame = static_cast<float>(kNumFrames - 1);
// Reads that must stay inside one cycle stop just short of its end.
constexpr float kLastPhase = 0.99999f;
// Floats a blended frame holds past its stride, readable (whatever they
// hold), so that a window of neighbours may start at any of its samples.
constexpr int kBlendedSlack = 32;
// The floats from lane 0's index within which eight lanes' pairs count as
// near (see Lanes::Window).
#if defined(__AVX512F__) && defined(__AVX512VL__)
constexpr int kNearWindow = 32;
#else
constexpr int kNearWindow = 16;
#endif
static_assert(kBlendedSlack >= kNearWindow);

// One step of one oscillator. The ramps hold the value before sample 0 and
// the change per sample, so sample i sees start + step × (i + 1).
struct Render
{
    const float* level = nullptr; // frame 0 of the chosen table and level
    int stride = 0;               // floats from one frame to the next
    float size = 0.0f;            // samples a frame holds
    WarpMode mode = WarpMode::Off;
    int count = 1; // unison voices
    int n = 0;     // samples, at most kMaxSamples
    float morph = 0.0f, morphStep = 0.0f;
    float warp = 0.0f, warpStep = 0.0f;
    float gainL = 0.0f, gainLStep = 0.0f;
    float gainR = 0.0f, gainRStep = 0.0f;
    // Per stretch and voice: the phase increment and the pan gains. Only the
    // rows and voices the step uses are read, and only those are filled (a
    // render is set up every step: clearing the rest would cost as much).
    float inc[kMaxStretches][kMaxVoices];
    float panL[kMaxStretches][kMaxVoices];
    float panR[kMaxStretches][kMaxVoices];
    float monoGain[kMaxVoices];
    float phase[kMaxVoices];      // at sample 0; after the step once rendered
    const float* modIn = nullptr; // the FM or RING source, or none
    // While the morph stands still (morphStep 0), the step's two frames
    // blended into one as blendFrames writes it (stride floats, and
    // kBlendedSlack more that may be read), which the lanes then read in
    // place of both; or none. The plain form ignores it.
    const float* blended = nullptr;
    float* outL = nullptr; // added to
    float* outR = nullptr; // added to
    float* mono = nullptr; // written: the unpanned sum
};

// Renders a step, updating its phases.
void renderPlain(Render& render) noexcept;          // a sample at a time, the reference
void renderFourLanes(Render& render) noexcept;      // any x86-64
void renderEightLanes(Render& render) noexcept;     // needs AVX2
void renderEightLanesWide(Render& render) noexcept; // needs AVX-512 (F and VL)
// Two neighbouring morph frames (first, and the next at stride floats)
// blended into one, into out (stride floats): for a step whose morph stands
// still, the same bits the plain form works out for itself at every read.
void blendFrames(const float* first, int stride, float blend, float* out) noexcept;

namespace
{

// The same few operations on a float and on a vector of them. The smaller
// and the clamp are std::min and std::clamp as written, also for NaN (the
// vector instructions alone would answer differently).
template <typename V> struct Lanes;

template <> struct Lanes<float>
{
    using Ints = int;
    static constexpr int size = 1;
    static float iota() noexcept { return 0.0f; }
    static float load(const float* p) noexcept { return *p; }
    static void store(float* p, float v) noexcept { *p = v; }
    // base[index] and base[index + 1].
    static void fetchPair(const float* base, int index, float& first, float& second) noexcept
    {
        first = base[index];
        second = base[index + 1];
    }
    static void fetchNearPair(const float* base, int index, float& first, float& second) noexcept
    {
        fetchPair(base, index, first, second);
    }
    static void fetchNearPairs(const float* base, int index, int stride, float& a0, float& a1, float& b0,
                               float& b1) noexcept
    {
        fetchPair(base, index, a0, a1);
        fetchPair(base, index + stride, b0, b1);
    }
    static int truncate(float v) noexcept { return static_cast<int>(v); }
    static float toFloat(int v) noexcept { return static_cast<float>(v); }
    static int smaller(int a, int b) noexcept { return b < a ? b : a; }
    static float smaller(float a, float b) noexcept { return b < a ? b : a; }
    static float pick(bool when, float a, float b) noexcept { return when ? a : b; }
    static float floor(float v) noexcept { return std::floor(v); }
};

template <class A> struct Lanes<xsimd::batch<float, A>>
{
    using V = xsimd::batch<float, A>;
    using Ints = xsimd::batch<std::int32_t, A>;
    static constexpr int size = static_cast<int>(V::size);
    static V iota() noexcept
    {
        alignas(32) static constexpr float kIota[8] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
        return V::load_aligned(kIota);
    }
    static V load(const float* p) noexcept { return V::load_unaligned(p); }
    static void store(float* p, V v) noexcept { v.store_unaligned(p); }
    // Eight lanes' reads of a pair each, near when every lane's pair lies
    // within kNearWindow floats from lane 0's index (unsigned: a lane before
    // lane 0 counts as far beyond). Near pairs come from whole-vector loads
    // of the window and permutes within it instead of gathers: sixteen floats
    // with AVX2, thirty-two where the file is compiled for AVX-512 (two
    // registers' worth picked by one instruction).
    struct Window
    {
        explicit Window(Ints index) noexcept
        {
            const __m256i at = index;
            from = _mm256_cvtsi256_si32(at);
            offset = _mm256_sub_epi32(at, _mm256_set1_epi32(from));
            next = _mm256_add_epi32(offset, _mm256_set1_epi32(1));
            const __m256i last = _mm256_set1_epi32(kNearWindow - 2);
            near = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_min_epu32(offset, last), offset)) == -1;
        }
        V pick(const float* base, __m256i within) const noexcept
        {
            const float* window = base + from;
#if defined(__AVX512F__) && defined(__AVX512VL__)
            return _mm512_castps512_ps256(_mm512_permutex2var_ps(
                _mm512_loadu_ps(window), _mm512_zextsi256_si512(within), _mm512_loadu_ps(window + 16)));
#else
            const __m256 inHigh = _mm256_castsi256_ps(_mm256_cmpgt_epi32(within, _mm256_set1_epi32(7)));
            return _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(window), within),
                                    _mm256_permutevar8x32_ps(_mm256_loadu_ps(window + 8), within), inHigh);
#endif
        }
        int from;
        __m256i offset, next;
        bool near;
    };
    static void fetchPair(const float* base, Ints index, V& first, V& second) noexcept
    {
        if constexpr (std::is_same_v<A, xsimd::avx2>)
        {
            // Both neighbours at once, as one 64-bit element: half the
            // elements to gather. Then the firsts and seconds apart again.
            // (The masked form: the plain one trips the compiler's
            // uninitialised-value warning in its own header.)
            const auto* pairs = reinterpret_cast<const double*>(base);
            const __m256d none = _mm256_setzero_pd();
            const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
            const __m256d low =
                _mm256_mask_i32gather_pd(none, pairs, _mm256_castsi256_si128(index), all, sizeof(float));
            const __m256d high =
                _mm256_mask_i32gather_pd(none, pairs, _mm256_extracti128_si256(index, 1), all, sizeof(float));
            const __m256 lo = _mm256_castpd_ps(low), hi = _mm256_castpd_ps(high);
            // Within each 128-bit half: the even (first) and odd (second)
            // floats of lo then hi; then the halves into lane order.
            const __m256 evens = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
            const __m256 odds = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
            first = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(evens), _MM_SHUFFLE(3, 1, 2, 0)));
            second = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(odds), _MM_SHUFFLE(3, 1, 2, 0)));
        }
        else
        {
            alignas(32) std::int32_t at[size];
            index.store_aligned(at);
            alignas(32) float firsts[size];
            alignas(32) float seconds[size];
            for (int j = 0; j < size; ++j)
            {
                firsts[j] = base[at[j]];
                seconds[j] = base[at[j] + 1];
            }
            first = V::load_aligned(firsts);
            second = V::load_aligned(seconds);
        }
    }
    // The same where the lanes' indices mostly lie close together (a
    // voice's samples within a stretch), from a base with kBlendedSlack
    // readable floats past every index: with AVX2, when every lane's pair
    // falls within the 16 floats from lane 0's index, two loads and
    // permutes within them instead of gathering.
    static void fetchNearPair(const float* base, Ints index, V& first, V& second) noexcept
    {
        if constexpr (std::is_same_v<A, xsimd::avx2>)
        {
            const Window w(index);
            if (w.near)
            {
                first = w.pick(base, w.offset);
                second = w.pick(base, w.next);
                return;
            }
        }
        fetchPair(base, index, first, second);
    }
    // Both frames' pairs at index and index + stride: with AVX2, where the
    // lanes lie close together, one test and one set of offsets serve both.
    static void fetchNearPairs(const float* base, Ints index, int stride, V& a0, V& a1, V& b0, V& b1) noexcept
    {
        if constexpr (std::is_same_v<A, xsimd::avx2>)
        {
            const Window w(index);
            if (w.near)
            {
                a0 = w.pick(base, w.offset);
                a1 = w.pick(base, w.next);
                b0 = w.pick(base + stride, w.offset);
                b1 = w.pick(base + stride, w.next);
                return;
            }
        }
        fetchPair(base, index, a0, a1);
        fetchPair(base, index + Ints(stride), b0, b1);
    }
    static Ints truncate(V v) noexcept
    {
        return xsimd::to_int(v);
    }
    static V toFloat(Ints v) noexcept
    {
        return xsimd::to_float(v);
    }
    static Ints smaller(Ints a, Ints b) noexcept
    {
        return xsimd::min(a, b);
    }
    static V smaller(V a, V b) noexcept
    {
        return xsimd::select(b < a, b, a);
    }
    static V pick(typename V::batch_bool_type when, V a, V b) noexcept
    {
        return xsimd::select(when, a, b);
    }
    static V floor(V v) noexcept
    {
        return xsimd::floor(v);
    }
};

template <typename V> inline V clampTo(V v, float lo, float hi) noexcept
{
    using L = Lanes<V>;
    return L::pick(v < V(lo), V(lo), L::smaller(v, V(hi)));
}

template <typename V> inline V frac(V x) noexcept
{
    return x - Lanes<V>::floor(x);
}

// Where in the table a sample reads: the first of its two morph frames, and
// how far towards the next.
template <typename V> struct FramePair
{
    typename Lanes<V>::Ints first; // offset of the first frame from the level's start
    V blend;
};

// Sample a of the first frame blended towards sample b of the second.
template <typename V> inline V blendOf(V a, V b, V blend)
{
    return a + blend * (b - a);
}

// The two frames blended at the sample's two neighbouring positions (the
// guard sample covers index + 1), then linear interpolation between them.
template <typename V> inline V readPair(const float* level, int stride, const FramePair<V>& frames, V pos)
{
    using L = Lanes<V>;
    const auto index = L::truncate(pos);
    const V fraction = pos - L::toFloat(index);
    // Consecutive samples of a voice mostly read close together in both
    // frames (the level holds kBlendedSlack readable floats past its end).
    V a0, a1, b0, b1;
    L::fetchNearPairs(level, frames.first + index, stride, a0, a1, b0, b1);
    const V v0 = blendOf(a0, b0, frames.blend);
    const V v1 = blendOf(a1, b1, frames.blend);
    return v0 + fraction * (v1 - v0);
}

// The same read from a frame that blendFrames blended already: half the
// fetches, the same bits.
template <typename V> inline V readBlended(const float* blended, V pos)
{
    using L = Lanes<V>;
    const auto index = L::truncate(pos);
    const V fraction = pos - L::toFloat(index);
    V v0, v1;
    L::fetchNearPair(blended, index, v0, v1);
    return v0 + fraction * (v1 - v0);
}

// What a warp mode needs per sample, derived from the ramped warp amount
// (and the modulator for FM and RING).
template <typename V> struct WarpShape
{
    V a = V(0.0f), b = V(0.0f), c = V(0.0f);
};

template <WarpMode Mode, typename V> inline WarpShape<V> warpShape(V w, V x)
{
    if constexpr (Mode == WarpMode::Bend)
        return {V(0.95f) * w, V(0.0f), V(0.0f)};
    else if constexpr (Mode == WarpMode::Pwm)
    {
        const V centre = V(0.5f) - V(0.48f) * w;
        return {centre, V(0.5f) / centre, V(0.5f) / (V(1.0f) - centre)};
    }
    else if constexpr (Mode == WarpMode::Mirror)
        return {w, V(0.0f), V(0.0f)};
    else if constexpr (Mode == WarpMode::Sync)
        return {V(1.0f) + V(7.0f) * w, V(0.0f), V(0.0f)};
    else if constexpr (Mode == WarpMode::Fm)
        return {V(2.0f) * w * w * x, V(0.0f), V(0.0f)};
    else if constexpr (Mode == WarpMode::Ring)
        return {V(1.0f) - w + w * x, V(0.0f), V(0.0f)};
    else
        return {};
}

// How much of a step moves: everything, all but the morph (whose blended
// frame is read then), or nothing (the shape is worked out once, too).
enum class Motion
{
    kMoving,
    kMorphStill,
    kSteady
};

// One unison voice's sample at phase y.
template <WarpMode Mode, Motion M, typename V>
inline V warpedRead(const Render& r, const FramePair<V>& frames, V y, const WarpShape<V>& s)
{
    using L = Lanes<V>;
    const V size(r.size);
    const auto read = [&](V pos)
    {
        if constexpr (M == Motion::kMoving)
            return readPair(r.level, r.stride, frames, pos);
        else
            return readBlended(r.blended, pos);
    };
    if constexpr (Mode == WarpMode::Bend)
    {
        const V d = V(2.0f) * y - V(1.0f);
        const V bent = V(0.5f) * (V(1.0f) + (V(1.0f) - s.a) * d + s.a * d * d * d);
        return read(size * clampTo(bent, 0.0f, kLastPhase));
    }
    else if constexpr (Mode == WarpMode::Pwm)
    {
        const V bent = L::pick(y < s.a, y * s.b, V(0.5f) + (y - s.a) * s.c);
        return read(size * L::smaller(bent, V(kLastPhase)));
    }
    else if constexpr (Mode == WarpMode::Mirror)
    {
        const V plain = read(y * size);
        const V folded = L::smaller(L::pick(y < V(0.5f), V(2.0f) * y, V(2.0f) - V(2.0f) * y), V(kLastPhase));
        const V mirrored = read(size * folded);
        return plain + s.a * (mirrored - plain);
    }
    else if constexpr (Mode == WarpMode::Sync)
    {
        // The short fade at the cycle edges hides the jump of the restarted
        // slave phase.
        const V edge(32.0f);
        const V window = L::smaller(edge * y, V(1.0f)) * L::smaller(edge * (V(1.0f) - y), V(1.0f));
        return read(size * frac(s.a * y)) * window;
    }
    else if constexpr (Mode == WarpMode::Fm)
    {
        // Argument order matters: a non-finite modulator makes frac() NaN,
        // and this form of smaller() then returns the in-range bound.
        return read(size * L::smaller(V(kLastPhase), frac(y + s.a)));
    }
    else if constexpr (Mode == WarpMode::Ring)
        return read(y * size) * s.a;
    else
        return read(y * size);
}

// What a lane group's samples share besides their voices: where in the
// table they read, their warp shape and their output gains, all from the
// step's ramps at each sample's position t.
template <typename V> struct GroupShape
{
    FramePair<V> frames;
    WarpShape<V> shape;
    V gainL = V(0.0f), gainR = V(0.0f);
};

template <typename V> inline FramePair<V> framesAt(const Render& r, V t)
{
    using L = Lanes<V>;
    using Ints = typename L::Ints;
    const V position = clampTo(V(r.morph) + V(r.morphStep) * t, 0.0f, 1.0f) * V(kLastFrame);
    const Ints frame = L::smaller(L::truncate(position), Ints(kNumFrames - 2));
    return {frame * Ints(r.stride), position - L::toFloat(frame)};
}

template <WarpMode Mode, typename V> inline GroupShape<V> groupShape(const Render& r, V t, V mod)
{
    return {framesAt(r, t), warpShape<Mode>(V(r.warp) + V(r.warpStep) * t, mod),
            V(r.gainL) + V(r.gainLStep) * t, V(r.gainR) + V(r.gainRStep) * t};
}

// Whether a warp mode's shape follows the modulator, sample by sample.
template <WarpMode Mode> constexpr bool kShapeHearsModulator = Mode == WarpMode::Fm || Mode == WarpMode::Ring;

// Samples i .. i + width − 1 of stretch s, whose voices start it at anchor.
// A steady step (no ramp moves) gives every sample the same shape, worked
// out once for the step: a ramp that does not move adds exactly zero at
// every t, so the shape is the same bits either way.
template <WarpMode Mode, typename V, Motion M>
inline void renderLanes(const Render& r, const float* anchor, int s, int i, const GroupShape<V>& steady)
{
    using L = Lanes<V>;
    const V t = L::iota() + V(static_cast<float>(i + 1));
    const V mod = r.modIn != nullptr ? L::load(r.modIn + i) : V(0.0f);
    GroupShape<V> g;
    if constexpr (M == Motion::kSteady)
    {
        g = steady;
        if constexpr (kShapeHearsModulator<Mode>)
            g.shape = warpShape<Mode>(V(r.warp) + V(r.warpStep) * t, mod);
    }
    else
        g = groupShape<Mode>(r, t, mod);
    const V sinceAnchor = L::iota() + V(static_cast<float>(i - s * kStretch));

    V sumL(0.0f), sumR(0.0f), sumMono(0.0f);
    for (int k = 0; k < r.count; ++k)
    {
        const V y = frac(V(anchor[k]) + V(r.inc[s][k]) * sinceAnchor);
        const V v = warpedRead<Mode, M>(r, g.frames, y, g.shape);
        sumL += v * V(r.panL[s][k]);
        sumR += v * V(r.panR[s][k]);
        sumMono += v * V(r.monoGain[k]);
    }
    L::store(r.outL + i, L::load(r.outL + i) + g.gainL * sumL);
    L::store(r.outR + i, L::load(r.outR + i) + g.gainR * sumR);
    L::store(r.mono + i, sumMono);
}

template <WarpMode Mode, typename V, Motion M> void renderStretches(Render& r) noexcept
{
    using L = Lanes<V>;
    constexpr int width = L::size;
    const GroupShape<V> steady =
        M == Motion::kSteady ? groupShape<Mode>(r, L::iota() + V(1.0f), V(0.0f)) : GroupShape<V>{};
    float anchor[kMaxVoices];
    for (int k = 0; k < kMaxVoices; ++k)
        anchor[k] = r.phase[k];
    for (int s = 0, from = 0; from < r.n; ++s, from += kStretch)
    {
        const int end = from + kStretch < r.n ? from + kStretch : r.n;
        int i = from;
        for (; i + width <= end; i += width)
            renderLanes<Mode, V, M>(r, anchor, s, i, steady);
        for (; i < end; ++i)
            renderLanes<Mode, float, Motion::kMoving>(r, anchor, s, i, {});
        const float length = static_cast<float>(end - from);
        for (int k = 0; k < r.count; ++k)
            anchor[k] = frac(anchor[k] + r.inc[s][k] * length);
    }
    for (int k = 0; k < r.count; ++k)
        r.phase[k] = anchor[k];
}

// The plain form, the reference the lanes are tested against, works out
// every sample's shape and blends both frames at every read; the lanes take
// a still morph's blended frame and a steady step's shape once.
template <WarpMode Mode, typename V> void renderMode(Render& r) noexcept
{
    if constexpr (Lanes<V>::size > 1)
    {
        if (r.blended != nullptr && r.morphStep == 0.0f)
        {
            if (r.warpStep == 0.0f && r.gainLStep == 0.0f && r.gainRStep == 0.0f)
                return renderStretches<Mode, V, Motion::kSteady>(r);
            return renderStretches<Mode, V, Motion::kMorphStill>(r);
        }
    }
    renderStretches<Mode, V, Motion::kMoving>(r);
}

template <typename V> void renderAnyMode(Render& r) noexcept
{
    switch (r.mode)
    {
        case WarpMode::Off:
            return renderMode<WarpMode::Off, V>(r);
        case WarpMode::Bend:
            return renderMode<WarpMode::Bend, V>(r);
        case WarpMode::Pwm:
            return renderMode<WarpMode::Pwm, V>(r);
        case WarpMode::Mirror:
            return renderMode<WarpMode::Mirror, V>(r);
        case WarpMode::Sync:
            return renderMode<WarpMode::Sync, V>(r);
        case WarpMode::Fm:
            return renderMode<WarpMode::Fm, V>(r);
        case WarpMode::Ring:
            return renderMode<WarpMode::Ring, V>(r);
    }
}

} // namespace
} // namespace pl::dsp::unison
