#pragma once

// 2^x for a control value that mostly stands still from one step to the
// next (a parameter, a modulation at rest): the last argument and its power
// are kept, so that a step whose argument is the last one's costs a
// comparison instead of the library's exp2. The result is exactly
// std::exp2's.

#include <cmath>
#include <limits>

namespace pl::dsp
{

class HeldExp2
{
public:
    float operator()(float x) noexcept
    {
        if (!(x == argument)) argument = x, power = std::exp2(x);
        return power;
    }

private:
    float argument = std::numeric_limits<float>::quiet_NaN();
    float power = 1.0f;
};

} // namespace pl::dsp
