#pragma once

// The OSC panels' picture of a wavetable: 18 slices across its 32 morph
// frames, 96 points each, kept for one wave and computed again only when
// the oscillator's wave changes (the morph moving only picks another slice).

#include <array>
#include <cstddef>

namespace pl
{

class WavetableSlices
{
public:
    static constexpr int kSlices = 18;
    static constexpr int kPoints = 96;
    using Slice = std::array<float, kPoints>;

    // Makes sure the slices are those of the wave (clamped to 0..23).
    void update(int wave);

    int getWave() const noexcept { return wave; }
    const Slice& slice(int k) const noexcept { return slices[(std::size_t)k]; }
    // The frame position (0..31) of slice k: 31·k/17.
    static float framePosition(int k) noexcept { return 31.0f * (float)k / (float)(kSlices - 1); }
    // The slice nearest a morph position of 0..1.
    static int nearestSlice(float morph) noexcept;
    // How often the slices were computed (for tests and the benchmark).
    int getBuilds() const noexcept { return builds; }

private:
    std::array<Slice, kSlices> slices{};
    int wave = -1;
    int builds = 0;
};

} // namespace pl
