// The replica's buttons and push encoder through real mouse events: presses
// and releases reach the surface as the hardware's do, a click callback
// replaces them, the lit state repaints only when it changes; the encoder
// steps every 14 pixels, or one step a wheel notch, and clicks only when it
// did not turn.

#include "ReplicaFakes.h"

#include "editor/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pl::test
{
namespace
{

// Drives the button and the encoder with a simulated mouse and reads what they did from a
// FakeControls record, where each call keeps its name and its first argument. Every test builds
// its own record and widget, so counts start at zero and add up until a test clears them. A button
// reports its press and its release separately and polls a predicate when refreshed; the encoder
// turns drags and wheel moves into calls of +1 or -1, each turning its angle by a fixed amount.
TEST(PanelButton, PressAndReleaseReachTheSurfaceSeparately)
{
    FakeControls controls;
    PanelButton undo(controls, 24, "UNDO", "hold to redo");
    Mouse mouse(undo);
    mouse.press({20.0f, 10.0f});
    // Both entries are indexed next, so a shorter record has to stop the test here. The claim
    // comes before the press it belongs to.
    ASSERT_EQ(controls.calls.size(), 2u);
    EXPECT_EQ(controls.calls[0].what, "claim");
    EXPECT_EQ(controls.calls[1].what, "down");
    EXPECT_EQ(controls.calls[1].a, 24);
    EXPECT_TRUE(undo.isPressed());
    EXPECT_EQ(controls.count("up"), 0); // nothing more until the mouse comes up
    mouse.release();
    EXPECT_EQ(controls.count("up"), 1);
    EXPECT_EQ(controls.last("up")->a, 24);
    EXPECT_FALSE(undo.isPressed());
}

TEST(PanelButton, HeldSevenHundredMillisecondsRedoes)
{
    FakeControls controls;
    PanelButton undo(controls, 24, "UNDO", "hold to redo");
    Mouse mouse(undo);
    mouse.click({20.0f, 10.0f});
    EXPECT_EQ(controls.undoOutcome(), "undo");

    // Emptied so that the second outcome comes from the held press alone. The sleep below is real
    // time, since the two gestures differ only in how long the button is down.
    controls.calls.clear();
    mouse.press({20.0f, 10.0f});
    juce::Thread::sleep(700);
    mouse.release();
    EXPECT_EQ(controls.undoOutcome(), "redo");
}

TEST(PanelButton, ClickCallbackReplacesTheSurfacesButton)
{
    FakeControls controls;
    PanelButton save(controls, 20, "SAVE");
    int clicks = 0;
    save.onClick = [&clicks] { ++clicks; };
    Mouse mouse(save);
    mouse.press({20.0f, 10.0f});
    EXPECT_EQ(clicks, 1); // on the press
    mouse.release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(controls.count("down"), 0);
    EXPECT_EQ(controls.count("up"), 0);
    EXPECT_EQ(controls.count("claim"), 1);

    // Button number 0 has no hardware counterpart: nothing is sent.
    PanelButton none(controls, 0, "NONE");
    Mouse other(none);
    other.click({5.0f, 5.0f});
    EXPECT_EQ(controls.count("down"), 0);
    EXPECT_EQ(controls.count("up"), 0);
    // Still the record the SAVE button used: its one claim plus this one, so a press claims even
    // when it sends no button.
    EXPECT_EQ(controls.count("claim"), 2);
}

TEST(PanelButton, LitRepaintsOnlyWhenItChanges)
{
    FakeControls controls;
    PanelButton hold(controls, 11, "HOLD", "latch notes");
    bool on = false;
    hold.refresh(); // no predicate: unlit
    EXPECT_EQ(hold.getRepaintRequests(), 0);
    hold.isLit = [&on] { return on; };
    hold.refresh();
    hold.refresh();
    // Gaining a predicate changes nothing by itself: it says false, and the button was already
    // unlit.
    EXPECT_EQ(hold.getRepaintRequests(), 0);
    on = true;
    hold.refresh();
    EXPECT_TRUE(hold.isLitNow());
    hold.refresh();
    EXPECT_EQ(hold.getRepaintRequests(), 1);
    on = false;
    hold.refresh();
    EXPECT_FALSE(hold.isLitNow());
    // The count adds up over the test: one repaint for lighting, one for going dark.
    EXPECT_EQ(hold.getRepaintRequests(), 2);
}

struct EncoderCase
{
    const char* what;
    std::vector<int> moves; // successive pointer positions relative to the press, in pixels (negative is up)
    int expectedSteps;      // the sum of the steps sent
    // Differs from the size of expectedSteps when the pointer turns round: +1 and -1 sum to 0 but
    // are two calls.
    int expectedCalls;      // encoder calls (one per step)
    bool click;
};

class EncoderDrag : public ::testing::TestWithParam<EncoderCase>
{
};

TEST_P(EncoderDrag, StepsEveryFourteenPixelsAndClicksOnlyWithoutTurning)
{
    const auto& c = GetParam();
    FakeControls controls;
    EncoderView encoder(controls);
    Mouse mouse(encoder);
    const juce::Point<float> from(32.0f, 32.0f);
    mouse.press(from);
    EXPECT_EQ(controls.count("claim"), 1);
    for (const int dy : c.moves)
        mouse.dragTo(from + juce::Point<float>(0.0f, static_cast<float>(dy)));
    mouse.release();
    int steps = 0;
    for (const auto& call : controls.calls)
        if (call.what == "encoder")
        {
            EXPECT_TRUE(call.a == 1 || call.a == -1);
            steps += call.a;
        }
    EXPECT_EQ(steps, c.expectedSteps);
    EXPECT_EQ(controls.count("encoder"), c.expectedCalls);
    // Judged by the calls, not by their sum: up 20 sends +1 with 6 pixels left over, going back
    // makes 6 - 20 = -14 and sends -1, so the angle ends at 0 and there is still no click.
    EXPECT_EQ(controls.count("click"), c.click ? 1 : 0);
    EXPECT_FLOAT_EQ(encoder.getAngle(), 0.25f * static_cast<float>(c.expectedSteps));
}

INSTANTIATE_TEST_SUITE_P(EncoderView, EncoderDrag,
                         ::testing::Values(EncoderCase{"still", {}, 0, 0, true},
                                           EncoderCase{"up 13", {-13}, 0, 0, true},
                                           EncoderCase{"up 14", {-14}, 1, 1, false},
                                           EncoderCase{"down 14", {14}, -1, 1, false},
                                           EncoderCase{"up 7 twice", {-7, -14}, 1, 1, false},
                                           EncoderCase{"up 42 at once", {-42}, 3, 3, false},
                                           EncoderCase{"up 20 then back down 20", {-20, 0}, 0, 2, false},
                                           EncoderCase{"down 13 then up 13", {13, 0}, 0, 0, true}));

TEST(EncoderView, EachWheelNotchIsOneStepWhateverItsDelta)
{
    struct Case
    {
        const char* platform;
        float delta; // one notch's
    };
    // Under the smooth rule of eight steps a unit, six X11 notches would make 6 x 8 x 0.195 = 9.4
    // steps and six tiny ones 0.48, so none; here a notch counts by its sign alone.
    const Case cases[] = {{"X11", 50.0f / 256.0f},
                          {"X11 down", -50.0f / 256.0f},
                          {"a full unit", 1.0f},
                          {"a tiny delta", 0.01f},
                          {"two units", -2.0f}};
    for (const auto& c : cases)
    {
        FakeControls controls;
        EncoderView encoder(controls);
        Mouse mouse(encoder);
        for (int notch = 0; notch < 6; ++notch)
            mouse.wheel(c.delta);
        EXPECT_EQ(controls.count("encoder"), 6) << c.platform;
        EXPECT_EQ(controls.last("encoder")->a, c.delta > 0.0f ? 1 : -1) << c.platform;
        EXPECT_FLOAT_EQ(std::abs(encoder.getAngle()), 6.0f * EncoderView::kStepAngle) << "never a skip";
    }
}

TEST(EncoderView, SmoothScrollingTurnsOneStepPerEighthOfAUnit)
{
    FakeControls controls;
    EncoderView encoder(controls);
    Mouse mouse(encoder);
    const bool smooth = true;
    mouse.wheel(0.1f, {}, smooth); // 0.8: not yet
    EXPECT_EQ(controls.count("encoder"), 0);
    mouse.wheel(0.1f, {}, smooth); // 1.6: one step
    EXPECT_EQ(controls.count("encoder"), 1);
    mouse.wheel(-0.5f, {}, smooth); // 0.6 left over - 4 = -3.4: three steps back
    EXPECT_EQ(controls.count("encoder"), 4);
    EXPECT_EQ(controls.last("encoder")->a, -1);
    EXPECT_EQ(controls.count("click"), 0);
    EXPECT_EQ(controls.count("claim"), 0);
    // One repaint a step, 1 + 3; the first scroll, which only added to the remainder, asked for
    // none.
    EXPECT_EQ(encoder.getRepaintRequests(), 4);
}

} // namespace
} // namespace pl::test
