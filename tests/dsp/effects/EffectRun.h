#pragma once

// Runs one effect over a stereo signal in host-sized blocks, with the same
// settings for every block or settings chosen per block.

#include <algorithm>
#include <vector>

namespace pl::test
{

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo(int n = 0) : left((size_t)n, 0.0f), right((size_t)n, 0.0f) {}
    Stereo(std::vector<float> l, std::vector<float> r) : left(std::move(l)), right(std::move(r)) {}
    int size() const { return (int)left.size(); }
};

constexpr int kEffectBlock = 256;

// An effect prepared with `args` whose first block starts at its settings
// instead of fading in.
template <typename Effect, typename... Args> Effect preparedEffect(Args... args)
{
    Effect effect;
    effect.prepare(args...);
    effect.jumpToTargets();
    return effect;
}

// paramsAt(start) gives the settings of the block that begins at `start`.
template <typename Effect, typename ParamsAt>
void runEffectWith(Effect& effect, ParamsAt&& paramsAt, Stereo& signal, int block = kEffectBlock)
{
    for (int start = 0; start < signal.size(); start += block)
    {
        const int n = std::min(block, signal.size() - start);
        effect.process(paramsAt(start), signal.left.data() + start, signal.right.data() + start, n);
    }
}

template <typename Effect, typename Params>
void runEffect(Effect& effect, const Params& params, Stereo& signal, int block = kEffectBlock)
{
    runEffectWith(
        effect, [&](int) { return params; }, signal, block);
}

// A copy of `signal` after the effect.
template <typename Effect, typename Params>
Stereo processed(Effect& effect, const Params& params, Stereo signal, int block = kEffectBlock)
{
    runEffect(effect, params, signal, block);
    return signal;
}

// One sample of the given heights at `at` in each channel, silence elsewhere.
inline Stereo impulse(int n, int at, float left, float right)
{
    Stereo s(n);
    s.left[(size_t)at] = left;
    s.right[(size_t)at] = right;
    return s;
}

} // namespace pl::test
