// The spring's particles under a geyser that never stops erupting, driven
// with a fixed time step.

#include "editor/SpringMotion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pl::test
{
namespace
{

// Checks for NaN and infinity in each listed field; an empty list passes.
bool allFinite(const std::vector<SpringMotion::Particle>& list)
{
    for (const auto& p : list)
        for (const float v : {p.x, p.y, p.vx, p.vy, p.lifetime, p.age, p.size, p.kind})
            if (!std::isfinite(v)) return false;
    return true;
}

TEST(SpringMotion, ParticlesStayWithinTheirBoundsHoweverLongTheGeyserErupts)
{
    SpringMotion motion;
    motion.setArea(940.0f, 216.0f);
    SpringMotion::Inputs in;
    in.geyser = 1.0f;
    in.steam = 1.0f;
    in.outputLevel = 1.0f;
    size_t mostSteam = 0, mostDroplets = 0;
    // 7200 steps of 1/60 s: two minutes of simulated time.
    for (int i = 0; i < 60 * 120; ++i)
    {
        motion.step(1.0f / 60.0f, in);
        // Checked at each tick, since a brief overshoot would not show in the final sizes; an
        // assertion stops the run at the first one.
        ASSERT_LE(motion.getSteam().size(), SpringMotion::kMaxSteam) << "tick " << i;
        ASSERT_LE(motion.getDroplets().size(), SpringMotion::kMaxDroplets) << "tick " << i;
        mostSteam = std::max(mostSteam, motion.getSteam().size());
        mostDroplets = std::max(mostDroplets, motion.getDroplets().size());
    }
    // The eruption is strong enough to reach both limits.
    EXPECT_EQ(mostSteam, SpringMotion::kMaxSteam);
    // Without reaching the limits, the checks in the loop could pass on a handful of particles.
    EXPECT_EQ(mostDroplets, SpringMotion::kMaxDroplets);
    // Droplets fly up from the spring.
    const auto c = motion.getCentre();
    // Screen y grows downwards, so a negative vy means rising and a smaller y means above the
    // centre. This looks only at droplets alive after the last step.
    for (const auto& d : motion.getDroplets())
    {
        EXPECT_LT(d.vy, 0.0f);
        EXPECT_LT(d.y, c.y);
    }
}

TEST(SpringMotion, LongAndShortStepsStayFinite)
{
    // The same 3000 steps cover 300 s at the long step and 3 s at the short one. No area is set,
    // so the motion runs with its initial one.
    for (const float dt : {0.1f, 0.001f})
    {
        SpringMotion motion;
        SpringMotion::Inputs in;
        in.geyser = 1.0f;
        in.steam = 1.0f;
        in.outputLevel = 0.7f;
        for (int i = 0; i < 3000; ++i)
        {
            // Integer division holds the counter for 500 steps at a time: 0 up to step 499, then
            // 1, ending at 5, so five patch changes happen during the run.
            in.patchCounter = i / 500;
            motion.step(dt, in);
        }
        EXPECT_TRUE(allFinite(motion.getSteam())) << dt;
        EXPECT_TRUE(allFinite(motion.getDroplets())) << dt;
        for (const float v :
             {motion.getActivity(), motion.getGeyser(), motion.getClock(), motion.getCaptionFade()})
            EXPECT_TRUE(std::isfinite(v)) << dt;
        EXPECT_LE(motion.getSteam().size(), SpringMotion::kMaxSteam);
        EXPECT_LE(motion.getDroplets().size(), SpringMotion::kMaxDroplets);
    }
}

} // namespace
} // namespace pl::test
