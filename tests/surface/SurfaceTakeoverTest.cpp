// How a physical pot takes over a value it does not match, in each of the
// three modes, as sequences of pot moves, position reports and changes made
// elsewhere, with the value and the engaged flag expected after each.

#include "InputRig.h"

#include "params/Pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using pl::test::InputRig;
namespace pid = pl::pid;

// Drives one pot through scripted steps and checks how the parameter under it follows. cases()
// lists the scripts, and the first test replays each on a new InputRig; the later tests cover a
// slow full turn, patch loads, mode changes and the editor's knobs, which bypass takeover. Values
// are normalised, and pot position v stands for v / 127. Outside JUMP, a first move that lands
// away from the value only makes the pot's position known, which is why many sequences open with a
// move that changes nothing.
constexpr float kSame = std::numeric_limits<float>::quiet_NaN(); // the value stays as it was
constexpr int kFilterPage = 7;                                   // pot 3: f1_reso
constexpr int kFilter2Page = 8;                                  // pot 3: f2_reso
constexpr int kPot = 3;

// Only `move` goes through takeover. The others set the scene: a report tells where the pot
// stands, and a change elsewhere or a new page can leave the value away from that position.
enum class Act
{
    move,      // the pot turns to `arg` (0-127)
    report,    // the device reports the pot at `arg` (SysEx pot positions)
    elsewhere, // something else sets the value to `x` (normalised)
    page       // the current page becomes `arg`
};

struct Step
{
    Act act;
    int arg;
    float x;      // for elsewhere: the value set; for moves: the value expected (kSame: unchanged)
    bool engaged; // expected afterwards
};

Step move(int v, float expected, bool engaged)
{
    return {Act::move, v, expected, engaged};
}
Step report(int v)
{
    return {Act::report, v, kSame, false};
}
Step elsewhere(float x, bool engaged)
{
    return {Act::elsewhere, 0, x, engaged};
}
Step page(int p)
{
    return {Act::page, p, kSame, false};
}

float pos(int v)
{
    // No position is exactly 0.5, as 63 gives 0.4961 and 64 gives 0.5039, so a pot meets that
    // value only by crossing it or landing close by.
    return (float)v / 127.0f;
}

// The SCALE formula, for expectations further along a travel.
float scaledUp(float base, int from, int to)
{
    // The value covers the same share of its way to 1 as the pot does of its way to 127. From 0.9,
    // with the pot going from 66 to 70, that is 0.9 + 0.1 x 4 / 61 ≈ 0.9066. It holds for upward
    // moves only, and `from` must be below 127 or the divisor is zero.
    return base + (1.0f - base) * (pos(to) - pos(from)) / (1.0f - pos(from));
}

struct Case
{
    std::string name;
    int mode;
    float start; // f1_reso and f2_reso before the first step
    std::vector<Step> steps;
};

// Once a position is known, the path of the pot counts and not only where it lands: 51 (0.402) to
// 76 (0.598) leaps over 0.5 and engages. A first move has no path, so only its landing counts: 64
// is 0.004 away from 0.5, inside 1.5 / 127 ≈ 0.0118, while 70 is 0.051 away.
std::vector<Case> cases()
{
    // The pot uses 13 of its remaining 102 steps, so the value gains 13 / 102 of the remaining
    // 0.5. The next move scales on from this result, not from the 0.5 at the start.
    const float s38 = 0.5f + 0.5f * (pos(38) - pos(25)) / (1.0f - pos(25)); // ≈ 0.5637
    // Downward moves scale towards 0: from 127 to 126 the value loses 1 / 127 of itself. In the
    // page scripts the pot stands at 100 (0.787) when it meets f2_reso, still at 0.5. One step up,
    // SCALE adds 1 / 27 of the remaining 0.5, while PICKUP waits until the turn from 101 to 40
    // passes the value.
    return {
        {"SCALE 25 to 38 at 0.5, then on past the value, where the pot engages",
         pl::kTakeoverScale,
         0.5f,
         {move(25, kSame, false), move(38, s38, false), move(44, scaledUp(s38, 38, 44), false),
          move(127, 1.0f, true), move(100, pos(100), true)}},
        {"SCALE from a reported 127 down to 126",
         pl::kTakeoverScale,
         0.5f,
         {report(127), move(126, 0.5f - 0.5f * (1.0f / 127.0f), false)}},
        {"SCALE engages where the pot passes the value",
         pl::kTakeoverScale,
         0.5f,
         {move(60, kSame, false), move(66, pos(66), true), move(70, pos(70), true)}},
        {"SCALE: the same position again changes nothing",
         pl::kTakeoverScale,
         0.5f,
         {move(25, kSame, false), move(25, kSame, false)}},
        {"SCALE: the first move of a pot in an unknown place does nothing",
         pl::kTakeoverScale,
         0.5f,
         {move(100, kSame, false)}},
        {"PICKUP 25 to 51 waits, 76 crosses and engages",
         pl::kTakeoverPickup,
         0.5f,
         {move(25, kSame, false), move(51, kSame, false), move(76, pos(76), true), move(80, pos(80), true)}},
        {"PICKUP: a first move landing within 1.5/127 engages",
         pl::kTakeoverPickup,
         0.5f,
         {move(64, pos(64), true)}},
        {"PICKUP: a first move elsewhere does nothing", pl::kTakeoverPickup, 0.5f, {move(70, kSame, false)}},
        {"JUMP writes every move, the first one too",
         pl::kTakeoverJump,
         0.5f,
         {move(25, pos(25), true), move(100, pos(100), true), move(3, pos(3), true)}},
        {"JUMP stays engaged after a change elsewhere",
         pl::kTakeoverJump,
         0.5f,
         {move(25, pos(25), true), elsewhere(0.9f, true), move(26, pos(26), true)}},
        {"PICKUP: a change elsewhere of more than 2/127 disengages until the pot passes again",
         pl::kTakeoverPickup,
         0.5f,
         {move(60, kSame, false), move(70, pos(70), true), elsewhere(0.2f, true), move(72, kSame, false),
          move(20, pos(20), true)}},
        {"PICKUP: a change elsewhere of 1/127 keeps the pot engaged",
         pl::kTakeoverPickup,
         0.5f,
         {move(60, kSame, false), move(70, pos(70), true), elsewhere(pos(70) + 1.0f / 127.0f, true),
          move(72, pos(72), true)}},
        {"SCALE: after a change elsewhere the scaling starts from the new value",
         pl::kTakeoverScale,
         0.5f,
         {move(60, kSame, false), move(66, pos(66), true), elsewhere(0.9f, true),
          move(70, scaledUp(0.9f, 66, 70), false)}},
        {"SCALE: the page changes under an engaged pot; it scales the new value",
         pl::kTakeoverScale,
         0.5f,
         {page(kFilterPage), move(60, kSame, false), move(100, pos(100), true), page(kFilter2Page),
          move(101, scaledUp(0.5f, 100, 101), false)}},
        {"PICKUP: the page changes under an engaged pot; it waits for the new value",
         pl::kTakeoverPickup,
         0.5f,
         {page(kFilterPage), move(60, kSame, false), move(100, pos(100), true), page(kFilter2Page),
          move(101, kSame, false), move(40, pos(40), true)}},
        {"JUMP: the page changes under the pot; the new value follows at once",
         pl::kTakeoverJump,
         0.5f,
         {page(kFilterPage), move(100, pos(100), true), page(kFilter2Page), move(101, pos(101), true)}},
    };
}

TEST(SurfaceTakeover, SequencesInEachMode)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.name);
        InputRig rig;
        auto& surface = rig.surface();
        surface.setTakeover(c.mode);
        surface.selectPage(kFilterPage);
        rig.setNorm(pid::f1_reso, c.start);
        rig.setNorm(pid::f2_reso, c.start);
        for (size_t k = 0; k < c.steps.size(); ++k)
        {
            SCOPED_TRACE("step " + std::to_string(k));
            const auto& s = c.steps[k];
            // Looked up at each step, since an earlier page step may have pointed the pot at
            // another parameter. `before` has to be read ahead of the action, because it is the
            // expectation for kSame.
            const int param = surface.potTarget(kPot);
            const float before = rig.norm(param);
            switch (s.act)
            {
                case Act::move:
                    surface.pot(kPot, s.arg);
                    break;
                case Act::report:
                {
                    std::vector<int> values(pl::kNumPots, 0);
                    values[kPot] = s.arg;
                    surface.handleMessage(pl::ControllerDevice::potPositions(values));
                    EXPECT_EQ(surface.potRecord(kPot).position.load(), s.arg);
                    EXPECT_FLOAT_EQ(rig.norm(param), before) << "a report moves no value";
                    // This goes on with the next step of the script, so only moves reach the
                    // checks after the switch. What a report, an outside change or a new page did
                    // to the pot shows in the move that follows.
                    continue;
                }
                case Act::elsewhere:
                    rig.setNorm(param, s.x);
                    continue;
                case Act::page:
                    surface.selectPage(s.arg);
                    continue;
            }
            // kSame is a NaN, which compares equal to nothing, itself included, so it has to be
            // recognised with isnan.
            const float expected = std::isnan(s.x) ? before : s.x;
            EXPECT_NEAR(rig.norm(param), expected, 2.0e-4f) << "after moving to " << s.arg;
            EXPECT_EQ(surface.potRecord(kPot).engaged.load(), s.engaged) << "after moving to " << s.arg;
            EXPECT_EQ(surface.potRecord(kPot).position.load(), s.arg);
        }
    }
}

TEST(SurfaceTakeover, ScaleTurnedStepByStepMeetsThePotNearTheTop)
{
    InputRig rig;
    auto& surface = rig.surface();
    // No mode is set here or in the next test; both rely on a new rig starting in SCALE.
    surface.selectPage(kFilterPage);
    rig.setNorm(pid::f1_reso, 0.5f);
    surface.pot(kPot, 25);
    float last = 0.5f;
    int engagedAt = -1;
    for (int v = 26; v <= 127; ++v)
    {
        surface.pot(kPot, v);
        const float now = rig.norm(pid::f1_reso);
        EXPECT_GE(now, last) << "the value follows the pot's direction at once, at " << v;
        last = now;
        // Recorded ahead of the next check, so that the step on which the pot engages need not be
        // ahead of it.
        if (engagedAt < 0 && surface.potRecord(kPot).engaged.load()) engagedAt = v;
        if (engagedAt < 0)
        {
            EXPECT_GT(now, pos(v)) << "ahead of the pot until they meet, at " << v;
        }
    }
    // The gap closes with the remaining travel, (0.5 - 25/127)(1 - w)/(1 - 25/127), and the pot takes over
    // once it is within 1.5/127: from about w = 0.969, position 123.
    EXPECT_GE(engagedAt, 120);
    // A range, because position 123 is a close call: the gap there is 0.3775 x 4 / 127 ≈ 0.01189
    // against a limit of 0.01181, and 0.0089 at 124.
    EXPECT_LE(engagedAt, 126);
    EXPECT_FLOAT_EQ(rig.norm(pid::f1_reso), 1.0f);
}

TEST(SurfaceTakeover, TheWorkedNumbers)
{
    // The two figures quoted for SCALE, as plain numbers.
    InputRig rig;
    auto& surface = rig.surface();
    surface.selectPage(kFilterPage);
    rig.setNorm(pid::f1_reso, 0.5f);
    surface.pot(kPot, 25);
    surface.pot(kPot, 38);
    EXPECT_NEAR(rig.norm(pid::f1_reso), 0.5637f, 0.0001f);

    // A new rig, because the first one already knows its pot's position; here the report has to
    // supply it. The move to 126 then scales at once, to 0.5 x 126 / 127 ≈ 0.4961.
    InputRig down;
    down.surface().selectPage(kFilterPage);
    down.setNorm(pid::f1_reso, 0.5f);
    std::vector<int> values(pl::kNumPots, 127);
    down.surface().handleMessage(pl::ControllerDevice::potPositions(values));
    down.surface().pot(kPot, 126);
    EXPECT_NEAR(down.norm(pid::f1_reso), 0.496f, 0.0001f);
}

TEST(SurfaceTakeover, APatchLoadDisengagesAPotThatFollowedItsValue)
{
    // JUMP is left out, as it stays engaged after a change elsewhere.
    for (const int mode : {pl::kTakeoverScale, pl::kTakeoverPickup})
    {
        SCOPED_TRACE(mode);
        InputRig rig;
        auto& surface = rig.surface();
        surface.setTakeover(mode);
        surface.selectPage(kFilterPage);
        // Patch (0, 0) has f1_reso 0.05, patch (0, 3) 0.2.
        surface.pot(kPot, 0);
        surface.pot(kPot, 10); // crosses 0.05: engaged
        ASSERT_TRUE(surface.potRecord(kPot).engaged.load());
        rig.processor->loadPatch(0, 3);
        ASSERT_NEAR(rig.value(pid::f1_reso), 0.2f, 1.0e-5f);
        // 11 / 127 ≈ 0.087 is still well below 0.2, so PICKUP leaves the value alone and SCALE
        // gives 0.2 + 0.8 / 117 ≈ 0.2068.
        surface.pot(kPot, 11);
        EXPECT_FALSE(surface.potRecord(kPot).engaged.load());
        if (mode == pl::kTakeoverPickup)
            EXPECT_NEAR(rig.value(pid::f1_reso), 0.2f, 1.0e-5f) << "waits for the loaded value";
        else
            EXPECT_NEAR(rig.norm(pid::f1_reso), scaledUp(0.2f, 10, 11), 2.0e-4f)
                << "scales from the loaded value";
    }
}

TEST(SurfaceTakeover, ChangingTheModeUnbindsEveryPot)
{
    InputRig rig;
    auto& surface = rig.surface();
    surface.selectPage(kFilterPage);
    rig.setNorm(pid::f1_reso, 0.5f);
    surface.pot(kPot, 60);
    surface.pot(kPot, 66);
    ASSERT_TRUE(surface.potRecord(kPot).engaged.load());
    surface.setTakeover(pl::kTakeoverPickup);
    EXPECT_EQ(surface.potRecord(kPot).boundParam.load(), -99);
    EXPECT_EQ(surface.getTakeover(), pl::kTakeoverPickup);
    // Numbers beyond the modes go to the nearer end. The mode is PICKUP when -4 arrives and JUMP
    // when 9 arrives, so a call that was simply ignored would fail both times.
    for (const int outOfRange : {-4, 9})
    {
        surface.setTakeover(outOfRange);
        EXPECT_EQ(surface.getTakeover(), outOfRange < 0 ? pl::kTakeoverJump : pl::kTakeoverPickup);
    }
}

TEST(SurfaceTakeover, TheEditorsKnobsSetValuesDirectly)
{
    InputRig rig;
    auto& surface = rig.surface();
    surface.selectPage(kFilterPage);
    rig.setNorm(pid::f1_reso, 0.5f);
    surface.guiSetPot(kPot, 0.1f, true);
    EXPECT_NEAR(rig.norm(pid::f1_reso), 0.1f, 1.0e-5f) << "no takeover for the replica";
    surface.guiSetPot(kPot, 7.0f, false);
    EXPECT_NEAR(rig.norm(pid::f1_reso), 1.0f, 1.0e-5f) << "clamped";
    // Comes after the clamp to 1, so the 0 expected for a NaN cannot be left over from an earlier
    // call.
    surface.guiSetPot(kPot, std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_NEAR(rig.norm(pid::f1_reso), 0.0f, 1.0e-5f);
    EXPECT_EQ(rig.view().lastPot, kPot);

    // Page, category and patch knobs.
    const int pageCount = (int)pl::pages().size();
    surface.guiSetPot(0, 1.0f, true);
    EXPECT_EQ(surface.getPage(), pageCount - 1);
    surface.guiSetPot(0, 0.5f, true);
    EXPECT_EQ(surface.getPage(), (int)std::lround(0.5f * (float)(pageCount - 1)));
    // Halfway through category indices 0 to 16 is 8. The category knob previews the first patch
    // there and sets categoryBrowse.
    surface.guiSetPot(13, 0.5f, true);
    auto v = rig.view();
    EXPECT_EQ(v.browseCategory, 8);
    EXPECT_EQ(v.browseIndex, 0);
    EXPECT_TRUE(v.categoryBrowse);
    // The patch knob runs through the current patch's category, 0, and not through category 8,
    // which the previous knob left pending. Full travel is the last index, size - 1.
    surface.guiSetPot(14, 1.0f, true);
    v = rig.view();
    EXPECT_EQ(v.browseCategory, 0) << "the current patch's category";
    EXPECT_EQ(v.browseIndex, pl::test::rigCategorySize(0) - 1);
    EXPECT_FALSE(v.categoryBrowse);
}

} // namespace
