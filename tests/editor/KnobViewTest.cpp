// The replica's pots: dragging, the wheel, double clicks and gestures
// through real mouse events; the shown position's glide; the marker, label
// and value text; the value arc in the picture; and refreshes that repaint
// only when something changed.

#include "ReplicaFakes.h"

#include "editor/Theme.h"
#include "editor/Widgets.h"

#include "params/Pages.h"
#include "params/ValueFormat.h"
#include "patches/Categories.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pl::test
{
namespace
{

constexpr int kParamPot = 9; // a front-panel pot, on f1_cutoff in these tests

// Scans the table in index order and returns the first match, or -1 when nothing fits, so a caller
// has to test the result before using it as an index. The predicate is a plain function pointer,
// which means the lambdas passed in cannot capture anything.
int firstParamWhere(bool (*predicate)(const ParamInfo&))
{
    for (int i = 0; i < kNumParams; ++i)
        if (predicate(params()[static_cast<size_t>(i)])) return i;
    return -1;
}

// Both comparisons are strict, so a range that merely touches zero, such as 0 to 1, does not count
// as bipolar here.
int bipolarParam()
{
    return firstParamWhere([](const ParamInfo& p)
                           { return p.kind == Kind::Continuous && p.minValue < 0.0f && p.maxValue > 0.0f; });
}

// A span of 2 or more gives at least three settings, for instance 0, 1 and 2, so a single step can
// be told apart from a jump to the far end.
int choiceParam()
{
    return firstParamWhere([](const ParamInfo& p)
                           { return p.kind == Kind::Choice && p.maxValue - p.minValue >= 2.0f; });
}

// Member order matters: the knob is built on the controls and the mouse on the knob, and
// destruction runs in reverse, so neither outlives what it works on. Tests change `controls` after
// construction and expect the knob to notice.
struct Rig
{
    FakeControls controls;
    std::unique_ptr<KnobView> knob;
    std::unique_ptr<Mouse> mouse;

    Rig(int pot, int target, float norm, bool showText = true)
    {
        // The pot gets its target and position before the knob exists, because tests read the
        // shown position straight after construction and expect the starting value, not a glide
        // towards it.
        controls.assign(pot, target, norm);
        knob = std::make_unique<KnobView>(controls, pot, 56, showText);
        mouse = std::make_unique<Mouse>(*knob);
    }
    // Worked out for the size of 56 used in the constructor: y is 56 / 2 + 2 = 30, the height of
    // the arc's centre. A different size there needs new numbers here.
    juce::Point<float> centre() const { return {28.0f + 12.0f, 30.0f}; }
};

// Distances are in pixels from the press point, with positive y pointing down, so a negative dy
// raises the value. `expected` is the position after starting from 0.5.
struct DragCase
{
    const char* what;
    float dx, dy;
    bool shift;
    float expected;
};

class KnobDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(KnobDrag, SetsThePotFromTheDistance)
{
    const auto& c = GetParam();
    Rig rig(kParamPot, pid::f1_cutoff, 0.5f);
    const auto from = rig.centre();
    rig.mouse->press(from,
                     c.shift ? juce::ModifierKeys(juce::ModifierKeys::shiftModifier) : juce::ModifierKeys());
    rig.mouse->dragTo(from + juce::Point<float>(c.dx, c.dy));
    const auto* set = rig.controls.last("pot");
    // Stops the test here when the drag set nothing, since the next lines read through the
    // pointer.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->a, kParamPot);
    EXPECT_NEAR(set->x, c.expected, 1.0e-5f);
    rig.mouse->release();
}

// The numbers follow from 180 pixels of upward travel for the full range: up 90 adds 90 / 180 =
// 0.5. Sideways travel counts half and Shift divides by five, so left 90 with Shift gives 0.5 -
// 0.25 / 5 = 0.45. The two directions add up: up 36 and right 36 give 0.5 + 0.2 + 0.1 = 0.8. Down
// 300 would reach below zero and is held at 0.
INSTANTIATE_TEST_SUITE_P(KnobView, KnobDrag,
                         ::testing::Values(DragCase{"up 90", 0.0f, -90.0f, false, 1.0f},
                                           DragCase{"up 90 with Shift", 0.0f, -90.0f, true, 0.6f},
                                           DragCase{"down 45", 0.0f, 45.0f, false, 0.25f},
                                           DragCase{"down 300 clamps", 0.0f, 300.0f, false, 0.0f},
                                           DragCase{"right 90 counts half", 90.0f, 0.0f, false, 0.75f},
                                           DragCase{"left 90 with Shift", -90.0f, 0.0f, true, 0.45f},
                                           DragCase{"up 36 and right 36", 36.0f, -36.0f, false, 0.8f}));

TEST(KnobView, DragClaimsAndWrapsTheParameterInOneGesture)
{
    Rig rig(kParamPot, pid::f1_cutoff, 0.5f);
    rig.mouse->press(rig.centre());
    // The press alone must produce exactly these two calls, in this order, before any movement.
    // The check is an assertion because the next lines index into the list.
    ASSERT_EQ(rig.controls.calls.size(), 2u);
    EXPECT_EQ(rig.controls.calls[0].what, "claim");
    EXPECT_EQ(rig.controls.calls[1].what, "begin");
    EXPECT_EQ(rig.controls.calls[1].a, pid::f1_cutoff);
    rig.mouse->dragTo(rig.centre() + juce::Point<float>(0.0f, -10.0f));
    rig.mouse->dragTo(rig.centre() + juce::Point<float>(0.0f, -20.0f));
    EXPECT_EQ(rig.controls.count("pot"), 2);
    // Inside our own gesture the surface is asked for none.
    EXPECT_FALSE(rig.controls.last("pot")->flag);
    rig.mouse->release();
    EXPECT_EQ(rig.controls.count("end"), 1);
    EXPECT_EQ(rig.controls.last("end")->a, pid::f1_cutoff);
    // Nothing may follow the end of the gesture, so the position changes all lie between "begin"
    // and "end".
    EXPECT_EQ(rig.controls.calls.back().what, "end");
}

// A gesture wraps a parameter, and the page selector is not one, so the knob sends no "begin" or
// "end" for it and raises the flag on the "pot" call instead. Up 18 pixels is 18 / 180 = 0.1,
// which takes 0.3 to 0.4.
TEST(KnobView, SpecialTargetsAndAChangedPageAskTheSurfaceForTheGesture)
{
    Rig page(0, kPageSelectorTarget, 0.3f);
    page.mouse->press(page.centre());
    page.mouse->dragTo(page.centre() + juce::Point<float>(0.0f, -18.0f));
    page.mouse->release();
    EXPECT_EQ(page.controls.count("begin"), 0);
    EXPECT_EQ(page.controls.count("end"), 0);
    EXPECT_TRUE(page.controls.last("pot")->flag);
    EXPECT_NEAR(page.controls.last("pot")->x, 0.4f, 1.0e-5f);

    // The page changes under a drag: the pot now sets another parameter,
    // and the gesture begun on the old one is the one ended.
    Rig rig(3, pid::f1_cutoff, 0.5f);
    rig.mouse->press(rig.centre());
    // Written straight into the fake with no refresh in between, so the knob has to compare the
    // current target with the one it began on during the drag itself.
    rig.controls.targets[3] = pid::f1_env;
    rig.mouse->dragTo(rig.centre() + juce::Point<float>(0.0f, -9.0f));
    EXPECT_TRUE(rig.controls.last("pot")->flag);
    rig.mouse->release();
    EXPECT_EQ(rig.controls.last("end")->a, pid::f1_cutoff);
}

TEST(KnobView, WheelSteps)
{
    // The page knob: 0.02 of its range a notch, 0.004 with Shift.
    Rig page(0, kPageSelectorTarget, 0.5f);
    // A delta of 0.15 stands for one notch. The steps build on each other: 0.5 to 0.52, two back
    // to 0.48, then a fine one to 0.484.
    page.mouse->wheel(0.15f);
    EXPECT_NEAR(page.controls.last("pot")->x, 0.52f, 1.0e-6f);
    page.mouse->wheel(-0.15f);
    page.mouse->wheel(-0.15f);
    EXPECT_NEAR(page.controls.last("pot")->x, 0.48f, 1.0e-6f);
    page.mouse->wheel(0.15f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR(page.controls.last("pot")->x, 0.484f, 1.0e-6f);
    EXPECT_EQ(page.controls.count("set"), 0);

    // At the ends the position stays in range.
    Rig top(kParamPot, pid::f1_cutoff, 0.99f);
    // Starting at 0.99, even a single notch of 0.02 would overshoot, so the result has to be
    // clamped to exactly 1.
    top.mouse->wheel(1.0f);
    EXPECT_FLOAT_EQ(top.controls.last("pot")->x, 1.0f);

    // A discrete parameter moves by one whole step, within its range.
    const int choice = choiceParam();
    ASSERT_GE(choice, 0);
    const auto& info = params()[static_cast<size_t>(choice)];
    Rig discrete(4, choice, 0.0f);
    // Pins the plain value to the bottom of the range, since the expected results below count from
    // there. Discrete steps go out as "set" with a plain value, while "pot" carries a position
    // from 0 to 1.
    discrete.controls.values[static_cast<size_t>(choice)] = info.minValue;
    // The delta is smaller than the 0.15 notch used above, yet it still moves one whole step.
    discrete.mouse->wheel(0.1f);
    EXPECT_FLOAT_EQ(discrete.controls.last("set")->x, info.minValue + 1.0f);
    // One step up followed by two down would land one below the minimum, so the last value sent
    // shows that the range holds.
    discrete.mouse->wheel(-0.1f);
    discrete.mouse->wheel(-0.1f);
    EXPECT_FLOAT_EQ(discrete.controls.last("set")->x, info.minValue);
    EXPECT_EQ(discrete.controls.count("pot"), 0);

    // No vertical movement, no change.
    const auto before = discrete.controls.calls.size();
    discrete.mouse->wheel(0.0f);
    EXPECT_EQ(discrete.controls.calls.size(), before);
}

// The first four targets have no parameter default to return to, so a double click on them must
// change nothing. The pot number is streamed into the message to tell which case failed.
TEST(KnobView, DoubleClickResetsParametersOnly)
{
    struct Case
    {
        int pot, target;
    };
    for (const auto c : {Case{0, kPageSelectorTarget}, Case{13, kCategoryTarget}, Case{14, kPatchTarget},
                         Case{5, kNoTarget}})
    {
        Rig rig(c.pot, c.target, 0.7f);
        rig.mouse->doubleClick(rig.centre());
        EXPECT_EQ(rig.controls.count("set"), 0) << c.pot;
        EXPECT_EQ(rig.controls.count("pot"), 0) << c.pot;
    }
    Rig rig(kParamPot, pid::f1_cutoff, 0.9f);
    rig.mouse->doubleClick(rig.centre());
    ASSERT_EQ(rig.controls.count("set"), 1);
    EXPECT_EQ(rig.controls.last("set")->a, pid::f1_cutoff);
    // The reset sends the default in the parameter's own units through "set", not as a position
    // through "pot".
    EXPECT_FLOAT_EQ(rig.controls.last("set")->x, params()[pid::f1_cutoff].defaultValue);
    // The reset sits inside the press's gesture, which is ended.
    EXPECT_EQ(rig.controls.count("begin"), rig.controls.count("end"));
}

TEST(KnobView, GlidesToAChangeFromElsewhereAndFollowsADragAtOnce)
{
    Rig rig(kParamPot, pid::f1_cutoff, 0.2f);
    EXPECT_FLOAT_EQ(rig.knob->getShownPosition(), 0.2f);
    rig.controls.norms[kParamPot] = 0.8f;
    rig.knob->refresh();
    const float first = rig.knob->getShownPosition();
    EXPECT_GT(first, 0.2f);
    EXPECT_LT(first, 0.6f); // a part of the way, not all of it
    int refreshes = 1;
    float previous = first;
    // The exact comparison is deliberate: the glide has to land on the target and not just creep
    // closer to it. The limit of 100 keeps a glide that never arrives from hanging the test.
    while (rig.knob->getShownPosition() != 0.8f && refreshes < 100)
    {
        rig.knob->refresh();
        // Strictly greater, so a refresh that stalls short of the target fails, as does one that
        // moves back.
        EXPECT_GT(rig.knob->getShownPosition(), previous);
        previous = rig.knob->getShownPosition();
        ++refreshes;
    }
    EXPECT_FLOAT_EQ(rig.knob->getShownPosition(), 0.8f);
    EXPECT_GE(refreshes, 4);
    EXPECT_LE(refreshes, 30); // about a second at the editor's rate

    rig.mouse->press(rig.centre());
    rig.mouse->dragTo(rig.centre() + juce::Point<float>(0.0f, 72.0f)); // down 0.4
    // 72 / 180 = 0.4 below the 0.8 where the glide ended. There is no refresh between the drag and
    // this check, so the shown position must follow the mouse directly.
    EXPECT_NEAR(rig.knob->getShownPosition(), 0.4f, 1.0e-5f);
    rig.mouse->release();
}

TEST(KnobView, RefreshRepaintsOnlyOnChange)
{
    Rig rig(kParamPot, pid::f1_cutoff, 0.3f);
    // Baseline taken after construction, so repaints requested while the knob was being set up do
    // not count.
    const int after = rig.knob->getRepaintRequests();
    for (int i = 0; i < 10; ++i)
        rig.knob->refresh();
    EXPECT_EQ(rig.knob->getRepaintRequests(), after);

    // A changed value text alone (same position) repaints once.
    rig.controls.targets[kParamPot] = pid::f1_reso;
    rig.knob->refresh();
    EXPECT_EQ(rig.knob->getRepaintRequests(), after + 1);
    rig.knob->refresh();
    EXPECT_EQ(rig.knob->getRepaintRequests(), after + 1);

    // A glide repaints on every step and stops when it arrives.
    rig.controls.norms[kParamPot] = 0.9f;
    int steps = 0;
    while (rig.knob->getShownPosition() != 0.9f && steps < 100)
    {
        rig.knob->refresh();
        ++steps;
    }
    // One repaint for the text change plus exactly one per glide step, the arriving step included.
    EXPECT_EQ(rig.knob->getRepaintRequests(), after + 1 + steps);
    rig.knob->refresh();
    EXPECT_EQ(rig.knob->getRepaintRequests(), after + 1 + steps);
}

// `norm` is where the parameter stands and `position` where the physical pot stands, in steps from
// 0 to 127, or -1 when unknown. In `mode`, 0 is jump, 1 is scale and 2 is pickup. An expected -1
// means no marker, which differs from 0, a marker at the bottom of the range.
struct GhostCase
{
    const char* what;
    int target, mode, position;
    float norm;
    float expected;
};

class KnobGhost : public ::testing::TestWithParam<GhostCase>
{
};

TEST_P(KnobGhost, MarksThePhysicalPotWhileItHasNotTakenOver)
{
    const auto& c = GetParam();
    FakeControls controls;
    controls.assign(10, c.target, c.norm);
    controls.takeover = c.mode;
    controls.positions[10] = c.position;
    // Mode and physical position are in place before the knob is built, because the marker is read
    // without a refresh.
    KnobView knob(controls, 10, 48, false);
    EXPECT_FLOAT_EQ(knob.getGhostPosition(), c.expected);
}

// The last two scale cases on the cutoff sit either side of the 2.5-step limit around 64: a pot at
// 66 is 2 steps off and gets no marker, while one at 67 is 3 off and is marked at 67 / 127.
INSTANTIATE_TEST_SUITE_P(
    KnobView, KnobGhost,
    ::testing::Values(GhostCase{"scale, far", pid::f1_cutoff, 1, 100, 0.2f, 100.0f / 127.0f},
                      GhostCase{"pickup, far", pid::f1_cutoff, 2, 0, 0.9f, 0.0f},
                      GhostCase{"jump never", pid::f1_cutoff, 0, 100, 0.2f, -1.0f},
                      GhostCase{"position unknown", pid::f1_cutoff, 1, -1, 0.2f, -1.0f},
                      GhostCase{"within 2.5 steps", pid::f1_cutoff, 1, 66, 64.0f / 127.0f, -1.0f},
                      GhostCase{"just beyond", pid::f1_cutoff, 1, 67, 64.0f / 127.0f, 67.0f / 127.0f},
                      GhostCase{"page knob never", kPageSelectorTarget, 1, 100, 0.2f, -1.0f}));

TEST(KnobView, LabelsAndValueTexts)
{
    FakeControls controls;
    controls.patch = "Pumice Drift";
    controls.category = 3;
    controls.page = 0;
    controls.macros[2] = "Bloom";
    controls.assign(0, kPageSelectorTarget, 0.0f);
    controls.assign(13, kCategoryTarget, 0.2f);
    controls.assign(14, kPatchTarget, 0.1f);
    controls.assign(22, pid::macro(2), 0.25f);
    controls.assign(9, pid::f1_cutoff, 0.5f);
    controls.assign(7, kNoTarget, 0.0f);

    // The knobs are built after the fake is filled in, since their texts are read with no refresh
    // in between.
    KnobView page(controls, 0, 48, true), category(controls, 13, 48, true), patch(controls, 14, 48, true),
        macro(controls, 22, 48, true), cutoff(controls, 9, 48, true), empty(controls, 7, 48, true);
    EXPECT_EQ(page.getLabel(), "PAGE");
    EXPECT_EQ(page.getValueText(), juce::String(pages()[0].title));
    EXPECT_EQ(category.getLabel(), "CATEGORY");
    EXPECT_EQ(category.getValueText(), juce::String(kCategoryNames[3]));
    EXPECT_EQ(patch.getLabel(), "PATCH");
    EXPECT_EQ(patch.getValueText(), "Pumice Drift");
    EXPECT_EQ(macro.getLabel(), "Bloom");
    // The expected text goes through the same formatter, from the plain value held by the fake, so
    // a change of number format does not break this test.
    EXPECT_EQ(macro.getValueText(), formatValue(params()[pid::macro(2)],
                                                controls.values[static_cast<size_t>(pid::macro(2))], false));
    EXPECT_EQ(cutoff.getLabel(), params()[pid::f1_cutoff].shortName);
    EXPECT_EQ(cutoff.getTooltip(), cutoff.getLabel() + ": " + cutoff.getValueText());
    EXPECT_TRUE(empty.getLabel().isEmpty());
    EXPECT_TRUE(empty.getValueText().isEmpty());

    // A fixed label takes precedence over the parameter's short name, even though the pot's target
    // is unchanged.
    cutoff.setFixedLabel("TONE");
    EXPECT_EQ(cutoff.getLabel(), "TONE");
}

TEST(KnobView, MatrixPagesNameTheColumnAndSlot)
{
    const auto& list = pages();
    // Indexed by page kind minus one, so the order must match kinds 1 to 4. Pages of other kinds
    // are skipped below.
    const char* const columns[] = {"AMT ", "SRC ", "VIA ", "DST "};
    int seen = 0;
    for (size_t p = 0; p < list.size(); ++p)
    {
        if (list[p].kind < 1 || list[p].kind > 4) continue;
        FakeControls controls;
        controls.page = static_cast<int>(p);
        // Tries the first and last pots of the slot row. Pots count from 1 here but `pots` from 0,
        // hence `pot - 1`. With a `firstSlot` of 0, pot 8 on a kind 2 page would read "SRC 8".
        for (const int pot : {1, 8})
        {
            controls.assign(pot, list[p].pots[pot - 1], 0.5f);
            KnobView knob(controls, pot, 48, false);
            EXPECT_EQ(knob.getLabel(),
                      juce::String(columns[list[p].kind - 1]) + juce::String(list[p].firstSlot + pot));
        }
        ++seen;
    }
    // Without this the test would pass even if the page list held no matrix pages.
    EXPECT_GT(seen, 0);
}

// The cutoff stands for a continuous range that does not cross zero, and the choice parameter must
// be refused because of its kind.
TEST(KnobView, BipolarOnlyForContinuousRangesAcrossZero)
{
    FakeControls controls;
    const int bipolar = bipolarParam();
    ASSERT_GE(bipolar, 0);
    controls.assign(3, bipolar, 0.5f);
    controls.assign(4, pid::f1_cutoff, 0.5f);
    controls.assign(5, choiceParam(), 0.5f);
    EXPECT_TRUE(KnobView(controls, 3, 48, false).isBipolar());
    EXPECT_FALSE(KnobView(controls, 4, 48, false).isBipolar());
    EXPECT_FALSE(KnobView(controls, 5, 48, false).isBipolar());
}

// Painting: the value arc, 3 pixels of accent on a radius of size / 2 - 3
// around (width / 2, size / 2 + 2), runs from -135 degrees to the value's
// angle; beyond it the track shows.
juce::Colour alongArc(const juce::Image& image, int width, int size, float degrees)
{
    const float cx = static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(size) * 0.5f + 2.0f;
    // For a size of 64 this gives a radius of 29 around y = 34, the middle of the 3-pixel stroke,
    // which leaves about a pixel of slack on either side for rounding.
    const float r = static_cast<float>(size) * 0.5f - 3.0f;
    // Zero degrees is the top and angles grow clockwise, which is why x uses the sine and y
    // subtracts the cosine.
    const float a = juce::degreesToRadians(degrees);
    // A pixel's centre lies half a pixel beyond its index, so the 0.5 is taken off before rounding
    // to an index.
    return image.getPixelAt(juce::roundToInt(cx + r * std::sin(a) - 0.5f),
                            juce::roundToInt(cy - r * std::cos(a) - 0.5f));
}

// The tolerance of 40 per channel absorbs smoothing at the edges of the stroke. The channels widen
// to int before the subtraction, so a negative difference does not wrap.
bool isAccent(juce::Colour c)
{
    return std::abs(c.getRed() - theme::sulfur.getRed()) < 40 &&
           std::abs(c.getGreen() - theme::sulfur.getGreen()) < 40 &&
           std::abs(c.getBlue() - theme::sulfur.getBlue()) < 40;
}

TEST(KnobView, ValueArcEndsAtTheValuesAngle)
{
    constexpr int size = 64;
    // The values keep clear of both ends so that the samples stay on the arc or track. At 0.1 the
    // arc ends at -108 degrees, past the sample at -130; at 0.95 it ends at 121.5, and 8 degrees
    // more is 129.5, still short of 135.
    for (const float v : {0.1f, 0.35f, 0.5f, 0.8f, 0.95f})
    {
        SCOPED_TRACE(v);
        FakeControls controls;
        controls.assign(kParamPot, pid::f1_cutoff, v);
        KnobView knob(controls, kParamPot, size, false);
        // A scale of 1 makes image pixels match component pixels, which the sampling coordinates
        // rely on.
        const auto image = knob.createComponentSnapshot(knob.getLocalBounds(), true, 1.0f);
        const float end = -135.0f + 270.0f * v;
        // Eight degrees on a radius of 29 is about 4 pixels, enough to stay off the blurred end of
        // the arc while still pinning down its angle.
        EXPECT_TRUE(isAccent(alongArc(image, knob.getWidth(), size, end - 8.0f)));
        EXPECT_TRUE(isAccent(alongArc(image, knob.getWidth(), size, -130.0f)));
        EXPECT_FALSE(isAccent(alongArc(image, knob.getWidth(), size, end + 8.0f)));
        EXPECT_FALSE(isAccent(alongArc(image, knob.getWidth(), size, 130.0f)));
    }
}

TEST(KnobView, BipolarArcStartsAtTheTop)
{
    constexpr int size = 64;
    FakeControls controls;
    controls.assign(3, bipolarParam(), 0.25f); // -67.5 degrees
    KnobView knob(controls, 3, size, false);
    const auto image = knob.createComponentSnapshot(knob.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(isAccent(alongArc(image, knob.getWidth(), size, -10.0f)));
    EXPECT_TRUE(isAccent(alongArc(image, knob.getWidth(), size, -60.0f)));
    // An arc starting at -135 degrees would cover this point, so it tells a bipolar arc from an
    // ordinary one.
    EXPECT_FALSE(isAccent(alongArc(image, knob.getWidth(), size, -80.0f)));
    EXPECT_FALSE(isAccent(alongArc(image, knob.getWidth(), size, 20.0f)));
}

TEST(KnobView, APotWithNothingToSetIsLeftOutAndTakesNoClicks)
{
    constexpr int size = 64;
    FakeControls controls;
    // The position is 0.8 and not 0, so an arc drawn by mistake would show up in the pixels.
    controls.assign(6, kNoTarget, 0.8f);
    KnobView knob(controls, 6, size, true);
    knob.refresh();
    const auto image = knob.createComponentSnapshot(knob.getLocalBounds(), true, 1.0f);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << "nothing drawn at " << x << "," << y;
    // Both start as true, so the false expected below can come only from the call, which writes
    // through its arguments.
    bool clicks = true, children = true;
    knob.getInterceptsMouseClicks(clicks, children);
    EXPECT_FALSE(clicks);
    EXPECT_TRUE(knob.getTooltip().isEmpty());

    // On a page that uses it, it shows again.
    controls.assign(6, pid::f1_cutoff, 0.8f);
    // The new target takes effect on the refresh, which has to restore mouse clicks as well as
    // drawing.
    knob.refresh();
    knob.getInterceptsMouseClicks(clicks, children);
    EXPECT_TRUE(clicks);
    const auto shown = knob.createComponentSnapshot(knob.getLocalBounds(), true, 1.0f);
    // A position of 0.8 ends the arc at -135 + 270 * 0.8 = 81 degrees, so 60 must be lit.
    EXPECT_TRUE(isAccent(alongArc(shown, knob.getWidth(), size, 60.0f)));
}

// Entering and leaving must each request exactly one repaint, with no refresh involved. Leaving
// needs its own, or the hover state would stay on screen.
TEST(KnobView, HoverShowsTheValueAndRepaints)
{
    Rig rig(kParamPot, pid::f1_cutoff, 0.5f);
    const int before = rig.knob->getRepaintRequests();
    rig.mouse->enter();
    EXPECT_EQ(rig.knob->getRepaintRequests(), before + 1);
    rig.mouse->exit();
    EXPECT_EQ(rig.knob->getRepaintRequests(), before + 2);
}

} // namespace
} // namespace pl::test
