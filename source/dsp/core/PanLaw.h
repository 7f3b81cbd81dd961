#pragma once

// The constant-power pan law used throughout the engine: unity gain in both
// channels at the centre, √2 on one side at the extremes.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pl::dsp
{

struct PanGains
{
    float left = 1.0f;
    float right = 1.0f;
};

inline PanGains panGains(float pan) noexcept
{
    const float theta = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * (std::numbers::pi_v<float> / 4.0f);
    return {std::numbers::sqrt2_v<float> * std::cos(theta), std::numbers::sqrt2_v<float> * std::sin(theta)};
}

// The gains for the last position asked, worked out again only when it
// moves (a held note's pans stay put, and a sine and cosine a step add up).
class HeldPan
{
public:
    const PanGains& at(float pan) noexcept
    {
        if (!(pan == position)) position = pan, gains = panGains(pan);
        return gains;
    }

private:
    float position = std::numeric_limits<float>::quiet_NaN();
    PanGains gains;
};

} // namespace pl::dsp
