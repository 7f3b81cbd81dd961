#pragma once

// Several voices' Steam at once, one voice a lane. A voice's Steam waits on
// its previous sample through its noise generators, its colour filter and
// its band-pass, so one voice alone leaves the processor idle on those
// chains; a group of them shares the wait. Every lane does exactly
// Steam::process's operations in the same order and without fused
// multiply-adds, its random draws included (a lane that would not draw
// keeps its generator where it is), so a voice sounds the same, bit for
// bit, however it is run. A bubble's start, a few times a second, goes back
// to the voice's own code. Four lanes run with the instructions every
// x86-64 has, and SteamAvx2.cpp compiles the same code for eight where the
// processor has AVX2; every function defined here has internal linkage, so
// each instruction set's copy stays in its own file (Group is plain data).

#include "dsp/core/SineOfTurns.h"
#include "dsp/filters/Svf.h"

#include <cstdint>

#include <xsimd/xsimd.hpp>

namespace pl::dsp::steam
{

constexpr int kMaxLanes = 8;
constexpr int kMaxSamples = 32;
constexpr int kBubbles = 4;

// The shared constants of Steam's sound, the plain loop's and the lanes'.
constexpr float kOutputGain = 0.5f;
constexpr float kCrackleHeight = 2.5f;
constexpr float kCrackleMinimum = 0.35f;
constexpr float kBubbleChirp = 1.6f; // the pitch rises to 2.6 times its start

// One bubble slot of every lane, row by row (flags are 1 or 0).
struct BubbleRows
{
    alignas(32) float active[kMaxLanes];
    alignas(32) float progress[kMaxLanes];
    alignas(32) float progressInc[kMaxLanes];
    alignas(32) float phase[kMaxLanes];
    alignas(32) float phaseInc[kMaxLanes];
    alignas(32) float envelope[kMaxLanes];
    alignas(32) float envelopeMul[kMaxLanes];
    alignas(32) float attack[kMaxLanes];
    alignas(32) float gainL[kMaxLanes];
    alignas(32) float gainR[kMaxLanes];
};

// A group's settings and states, lane j being voice j (flags are 1 or 0).
// The caller fills every lane it uses and gives the rest a copy of a used
// one, whose results it ignores.
struct Group
{
    // The step's settings.
    alignas(32) float level[kMaxLanes], levelInc[kMaxLanes];
    alignas(32) float focus[kMaxLanes], focusInc[kMaxLanes];
    alignas(32) float width[kMaxLanes];
    alignas(32) float colourCoeff[kMaxLanes], direct[kMaxLanes], lowBand[kMaxLanes];
    alignas(32) float bandA1[kMaxLanes], bandA2[kMaxLanes], bandA3[kMaxLanes], bandGain[kMaxLanes];
    alignas(32) float runBand[kMaxLanes];
    alignas(32) float crackleDecay[kMaxLanes], crackleChance[kMaxLanes], crackleRight[kMaxLanes];
    alignas(32) float bubbleChance[kMaxLanes], attackInc[kMaxLanes];
    // States.
    alignas(32) std::uint32_t noise1[kMaxLanes], noise2[kMaxLanes], events[kMaxLanes];
    alignas(32) float colourL[kMaxLanes], colourR[kMaxLanes];
    alignas(32) float bandL1[kMaxLanes], bandL2[kMaxLanes], bandR1[kMaxLanes], bandR2[kMaxLanes];
    alignas(32) float crackle[kMaxLanes];
    BubbleRows bubbles[kBubbles];
    // Starts a bubble in `lane` from its events generator, as the voice's
    // own loop does (the rows hold the lanes' states of that moment).
    void (*startBubble)(Group& group, int lane, void* context) noexcept = nullptr;
    void* context = nullptr;
    // What each lane adds to its voice's left and right, sample by sample.
    alignas(32) float outL[kMaxSamples][kMaxLanes];
    alignas(32) float outR[kMaxSamples][kMaxLanes];
};

// Runs n ≤ kMaxSamples samples of lanes 0 .. lanes − 1 (at most 4, or 8
// for the AVX2 form) into outL and outR, updating their states.
void runFourLanes(Group& group, int n) noexcept;  // any x86-64
void runEightLanes(Group& group, int n) noexcept; // needs AVX2

namespace
{

template <class A> struct Lanes
{
    using V = xsimd::batch<float, A>;
    using U = xsimd::batch<std::uint32_t, A>;
    using I = xsimd::batch<std::int32_t, A>;
    using M = typename V::batch_bool_type;

    static V load(const float* p) noexcept { return V::load_aligned(p); }
    static U load(const std::uint32_t* p) noexcept { return U::load_aligned(p); }
    static M flag(const float* p) noexcept { return load(p) != V(0.0f); }
    static void store(float* p, V v) noexcept { v.store_aligned(p); }
    static void store(std::uint32_t* p, U v) noexcept { v.store_aligned(p); }
    static void storeFlag(float* p, M m) noexcept { store(p, xsimd::select(m, V(1.0f), V(0.0f))); }

    // Rng's uniform of a generator's state.
    static V uniformOf(U state) noexcept
    {
        return xsimd::to_float(xsimd::bitwise_cast<I>(state >> 8)) * V(1.0f / 16777216.0f);
    }
    static U next(U s) noexcept
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Rng::uniform in the lanes `when` holds; the others keep their state.
    static V drawWhere(U& state, M when) noexcept
    {
        const V moved =
            xsimd::select(when, xsimd::bitwise_cast<V>(next(state)), xsimd::bitwise_cast<V>(state));
        state = xsimd::bitwise_cast<U>(moved);
        return uniformOf(state);
    }
    static V bipolar(U& state) noexcept
    {
        state = next(state);
        return V(2.0f) * uniformOf(state) - V(1.0f);
    }
    // std::min(a, b) as written: b < a ? b : a.
    static V smaller(V a, V b) noexcept { return xsimd::select(b < a, b, a); }

    static void run(Group& g, int n) noexcept
    {
        const V width = load(g.width), colourCoeff = load(g.colourCoeff), direct = load(g.direct),
                lowBand = load(g.lowBand);
        const V a1 = load(g.bandA1), a2 = load(g.bandA2), a3 = load(g.bandA3), bandGain = load(g.bandGain);
        const M runBand = flag(g.runBand);
        const bool anyBand = xsimd::any(runBand);
        const V crackleDecay = load(g.crackleDecay), crackleChance = load(g.crackleChance),
                crackleRight = load(g.crackleRight), bubbleChance = load(g.bubbleChance),
                attackInc = load(g.attackInc);
        const M crackles = crackleChance > V(0.0f), bubbles = bubbleChance > V(0.0f);
        const V levelInc = load(g.levelInc), focusInc = load(g.focusInc);
        U n1 = load(g.noise1), n2 = load(g.noise2), events = load(g.events);
        V lvl = load(g.level), fo = load(g.focus);
        V cL = load(g.colourL), cR = load(g.colourR);
        V bL1 = load(g.bandL1), bL2 = load(g.bandL2), bR1 = load(g.bandR1), bR2 = load(g.bandR2);
        V crk = load(g.crackle);
        const bool anyBubbles = xsimd::any(bubbles);
        bool bubbling = anyBubbles;
        for (const auto& rows : g.bubbles)
            bubbling = bubbling || xsimd::any(flag(rows.active));

        for (int i = 0; i < n; ++i)
        {
            lvl += levelInc;
            fo += focusInc;

            const V w1 = bipolar(n1);
            const V w2 = bipolar(n2);
            const V xL = w1;
            const V xR = w1 + (w2 - w1) * width;
            cL += colourCoeff * (xL - cL);
            cR += colourCoeff * (xR - cR);
            V l = direct * xL + lowBand * cL;
            V r = direct * xR + lowBand * cR;

            if (anyBand)
            {
                V sL1 = bL1, sL2 = bL2, sR1 = bR1, sR2 = bR2;
                const V vL1 = Svf::step(sL1, sL2, l, a1, a2, a3).v1;
                const V vR1 = Svf::step(sR1, sR2, r, a1, a2, a3).v1;
                bL1 = xsimd::select(runBand, sL1, bL1);
                bL2 = xsimd::select(runBand, sL2, bL2);
                bR1 = xsimd::select(runBand, sR1, bR1);
                bR2 = xsimd::select(runBand, sR2, bR2);
                l = xsimd::select(runBand, l + (bandGain * vL1 - l) * fo, l);
                r = xsimd::select(runBand, r + (bandGain * vR1 - r) * fo, r);
            }

            crk *= crackleDecay;
            const M hit = crackles && drawWhere(events, crackles) < crackleChance;
            if (xsimd::any(hit))
            {
                const V sign = xsimd::select(drawWhere(events, hit) < V(0.5f), V(-1.0f), V(1.0f));
                const V height = V(kCrackleHeight) * sign *
                                 (V(kCrackleMinimum) + V(1.0f - kCrackleMinimum) * drawWhere(events, hit));
                crk = xsimd::select(hit, crk + height, crk);
            }
            l += crk;
            r += crk * crackleRight;

            if (bubbling)
            {
                if (anyBubbles)
                {
                    const M start = bubbles && drawWhere(events, bubbles) < bubbleChance;
                    if (xsimd::any(start))
                    {
                        alignas(32) float starts[kMaxLanes];
                        storeFlag(starts, start);
                        store(g.events, events);
                        for (int lane = 0; lane < (int)V::size; ++lane)
                            if (starts[lane] != 0.0f) g.startBubble(g, lane, g.context);
                        events = load(g.events);
                    }
                }
                bubbling = anyBubbles;
                for (auto& rows : g.bubbles)
                {
                    const M active = flag(rows.active);
                    if (!xsimd::any(active)) continue;
                    const V progress = load(rows.progress);
                    const M live = active && !(progress >= V(1.0f));
                    storeFlag(rows.active, live);
                    bubbling = bubbling || xsimd::any(live);
                    V phase = load(rows.phase) + (V(1.0f) + V(kBubbleChirp) * progress) * load(rows.phaseInc);
                    phase = xsimd::select(phase >= V(1.0f), phase - V(1.0f), phase);
                    const V envelope = load(rows.envelope), attack = load(rows.attack);
                    const V s = envelope * smaller(attack, V(1.0f)) * sineOfTurns(phase);
                    l = xsimd::select(live, l + s * load(rows.gainL), l);
                    r = xsimd::select(live, r + s * load(rows.gainR), r);
                    store(rows.phase, xsimd::select(live, phase, load(rows.phase)));
                    store(rows.progress, xsimd::select(live, progress + load(rows.progressInc), progress));
                    store(rows.envelope, xsimd::select(live, envelope * load(rows.envelopeMul), envelope));
                    store(rows.attack, xsimd::select(live, attack + attackInc, attack));
                }
            }

            store(g.outL[i], V(kOutputGain) * lvl * l);
            store(g.outR[i], V(kOutputGain) * lvl * r);
        }

        store(g.noise1, n1);
        store(g.noise2, n2);
        store(g.events, events);
        store(g.level, lvl);
        store(g.focus, fo);
        store(g.colourL, cL);
        store(g.colourR, cR);
        store(g.bandL1, bL1);
        store(g.bandL2, bL2);
        store(g.bandR1, bR1);
        store(g.bandR2, bR2);
        store(g.crackle, crk);
    }
};

} // namespace
} // namespace pl::dsp::steam
