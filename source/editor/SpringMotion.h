#pragma once

// Everything that moves in the spring's picture except the spectrum: the
// smoothed output activity and geyser level, the steam wisps and the
// droplets a geyser throws up, the animation clock and the caption's fade
// after a patch change. No drawing and no processor: the view feeds it what
// it read, and tests drive it with a fixed time step.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace pl
{

class SpringMotion
{
public:
    static constexpr float kSteam = 0.5f;
    static constexpr float kDroplet = 1.0f;
    static constexpr size_t kMaxSteam = 320;
    static constexpr size_t kMaxDroplets = 420;

    struct Particle
    {
        float x, y;
        float vx, vy;
        float lifetime, age;
        float size;
        float kind; // kSteam or kDroplet
    };

    // What the view read from the processor for one tick.
    struct Inputs
    {
        float outputLevel = 0.0f; // the engine's published output level
        float geyser = 0.0f;      // the engine's published geyser output
        float steam = 0.0f;       // `st_level` while `st_on` is on, else 0
        std::int64_t patchCounter = 0;
    };

    SpringMotion();

    // The spring's centre and the size of the picture, in the view's pixels.
    void setArea(float width, float height);

    void step(float dt, const Inputs& in);

    float getActivity() const noexcept { return activity; }
    float getGeyser() const noexcept { return geyser; }
    float getClock() const noexcept { return clock; }
    float getCaptionFade() const noexcept { return fade; }
    juce::Point<float> getCentre() const noexcept { return centre; }

    const std::vector<Particle>& getSteam() const noexcept { return steam; }
    const std::vector<Particle>& getDroplets() const noexcept { return droplets; }
    // How many have been spawned since construction.
    std::int64_t getSteamSpawned() const noexcept { return steamSpawned; }
    std::int64_t getDropletsSpawned() const noexcept { return dropletsSpawned; }

private:
    float uniform() noexcept;
    float between(float lo, float hi) noexcept { return lo + (hi - lo) * uniform(); }
    void spawnSteam(float dt, float steamLevel);
    void spawnDroplets();
    void move(std::vector<Particle>& list, float dt, float growth);

    juce::Point<float> centre{441.8f, 142.56f};
    std::vector<Particle> steam, droplets;
    std::int64_t steamSpawned = 0, dropletsSpawned = 0;
    float activity = 0.0f, geyser = 0.0f, clock = 0.0f, fade = 0.0f;
    std::int64_t lastPatchCounter = -1;
    std::uint64_t seed = 0x2545f4914f6cdd1dULL;
};

} // namespace pl
