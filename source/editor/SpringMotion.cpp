#include "editor/SpringMotion.h"

#include <algorithm>
#include <cmath>

namespace pl
{
namespace
{
// Per-tick smoothing given as "this much is left after 1/30 s", so that the
// motion looks the same whatever the timer's rate.
float approach(float dt, float remainingPerFrame)
{
    return 1.0f - std::pow(remainingPerFrame, 30.0f * dt);
}
} // namespace

SpringMotion::SpringMotion()
{
    // Reserved once, so that neither list reallocates while it animates.
    steam.reserve(kMaxSteam);
    droplets.reserve(kMaxDroplets);
}

void SpringMotion::setArea(float width, float height)
{
    centre = {0.47f * width, 0.66f * height};
}

float SpringMotion::uniform() noexcept
{
    // The same linear congruential step juce::Random takes, kept here so that
    // the picture's randomness is its own.
    seed = (seed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
    return (float)(seed >> 24) / 16777216.0f;
}

void SpringMotion::step(float dt, const Inputs& in)
{
    if (!std::isfinite(dt) || dt <= 0.0f) return;

    const float level = std::isfinite(in.outputLevel) ? in.outputLevel : 0.0f;
    const float v = std::min(4.0f * std::max(level, 0.0f), 1.0f);
    activity += (v - activity) * approach(dt, 0.8f);

    // The engine's geyser peaks at 1.4; the upper clamp only keeps a wild
    // value from asking for an absurd number of droplets in one tick.
    const float g = std::isfinite(in.geyser) ? std::clamp(in.geyser, 0.0f, 4.0f) : 0.0f;
    geyser += (g - geyser) * approach(dt, g > geyser ? 0.5f : 0.95f);

    const float s = std::isfinite(in.steam) ? std::clamp(in.steam, 0.0f, 1.0f) : 0.0f;
    spawnSteam(dt, s);
    if (geyser > 0.05f) spawnDroplets();

    move(steam, dt, 16.0f);
    move(droplets, dt, 34.0f);

    clock += dt * (0.25f + 1.2f * activity);
    // The clock only drives slow sines: keep it small so float keeps its steps.
    if (clock > 10000.0f) clock -= 10000.0f;

    if (in.patchCounter != lastPatchCounter)
    {
        lastPatchCounter = in.patchCounter;
        fade = 0.0f;
    }
    fade += (1.0f - fade) * approach(dt, 0.8f);
}

void SpringMotion::spawnSteam(float dt, float steamLevel)
{
    const float expected = dt * (30.0f * steamLevel + 90.0f * activity + 5.0f);
    int count = (int)expected;
    if (uniform() < expected - (float)count) ++count;
    for (int i = 0; i < count && steam.size() < kMaxSteam; ++i)
    {
        const float r = std::sqrt(uniform());
        const float phi = juce::MathConstants<float>::twoPi * uniform();
        // Braced initialisers run left to right, so the draws keep their order.
        steam.push_back({centre.x + r * 250.0f * std::cos(phi), centre.y + r * 66.0f * std::sin(phi),
                         between(-2.0f, 6.0f), between(-26.0f, -8.0f), between(3.0f, 7.0f), 0.0f,
                         between(24.0f, 54.0f), kSteam});
        ++steamSpawned;
    }
}

void SpringMotion::spawnDroplets()
{
    const int count = (int)(10.0f * geyser);
    for (int i = 0; i < count && droplets.size() < kMaxDroplets; ++i)
    {
        droplets.push_back({centre.x + between(-12.0f, 12.0f), centre.y - 4.0f, between(-18.0f, 18.0f),
                            -160.0f - 240.0f * geyser * uniform(), between(1.4f, 2.8f), 0.0f,
                            between(14.0f, 28.0f), kDroplet});
        ++dropletsSpawned;
    }
}

void SpringMotion::move(std::vector<Particle>& list, float dt, float growth)
{
    const float decay = std::pow(0.985f, 30.0f * dt);
    for (auto& p : list)
    {
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.vx += ((uniform() - 0.5f) * 6.0f + 1.5f) * dt;
        p.vy *= decay;
        p.age += dt;
        p.size += growth * dt;
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const Particle& p) { return p.age > p.lifetime; }),
               list.end());
}

} // namespace pl
