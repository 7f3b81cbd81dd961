// The surface's loop, stepped by the test on its own clock: the wait it
// chooses, pending previews and the browse timeout, the meters copy, what
// reaches the controller (through the link and the in-process device) and
// when, and posted work around the surface's end.

#include "SurfaceRig.h"

#include "patches/Categories.h"
#include "surface/ControllerMessages.h"

#include <gtest/gtest.h>

namespace
{

using pl::test::SurfaceRig;

// The clock step of one pass, the same 33 ms the loop waits while busy. The send budget refills by
// a row per 10 ms (33 rows in 330 ms below), so one pass earns about three rows.
constexpr double kPass = 33.0;
// Fifteen displays of four rows and the main one of eight, 68 rows in all. A row is eight pixels
// high, so the main display's 64 lines make eight.
constexpr int kAllRows = 15 * 4 + 8;

// Passes until the transfer stops finding anything new to send (at most 30).
void settle(SurfaceRig& rig)
{
    // Reaching the bound is not reported, so callers check displaysDifferingFromPublished
    // themselves. Counting over two passes rather than one gives the budget time to earn rows
    // before the transfer is taken to be finished.
    for (int k = 0; k < 30; ++k)
    {
        const int before = rig.surface().getTransfer().rowsSent();
        rig.step(kPass);
        rig.step(kPass);
        // Two passes of 33 ms carry at most one slow-refresh row.
        if (rig.surface().getTransfer().rowsSent() - before <= 1) return;
    }
}

TEST(SurfaceLoop, AnOwnedSurfaceGetsEveryDisplayToTheDeviceAsPublished)
{
    SurfaceRig rig;
    ASSERT_TRUE(rig.surface().isOwner()) << "the only client of the link owns the controller";
    ASSERT_EQ(rig.rowsOnDevice(), 0) << "nothing before the first pass";

    // A full budget is 40 rows; the sixteen displays have 68.
    rig.step(kPass);
    EXPECT_EQ(rig.surface().getTransfer().rowsSent(), 40 + 1) << "forty rows and the slow refresh's first";
    // The first pass leaves at least 68 - 40 = 28 rows to send. At a row per 10 ms that takes
    // about 280 ms, far less than the 30 x 66 ms settle allows.
    settle(rig);
    // At least, not exactly: the slow refresh sends rows again that the device already has, and
    // they count too.
    EXPECT_GE(rig.rowsOnDevice(), kAllRows);
    EXPECT_EQ(rig.displaysDifferingFromPublished(), 0);

    // Not a blank device matching blank frames: the page display names its section.
    pl::Surface::Frames frames;
    rig.surface().copyFrames(frames);
    EXPECT_TRUE(std::any_of(frames[0].begin(), frames[0].begin() + 512, [](auto b) { return b != 0; }));
    int heartbeats = 0;
    rig.linkRig.ports->withDevice([&](pl::ControllerDevice& d) { heartbeats = d.heartbeatsReceived(); });
    EXPECT_GE(heartbeats, 1);
}

TEST(SurfaceLoop, NothingIsSentWithoutOwnershipOrWithAPortClosedButFramesArePublished)
{
    enum class Case
    {
        notOwner,
        inputClosed,
        outputClosed
    };
    for (const auto c : {Case::notOwner, Case::inputClosed, Case::outputClosed})
    {
        SurfaceRig rig;
        pl::test::RecordingClient other;
        if (c == Case::notOwner)
        {
            // The rival has to be a client before it can claim; its claim takes the controller
            // from the surface, which the assertion confirms.
            rig.link->addClient(other);
            rig.link->claim(other);
            ASSERT_FALSE(rig.surface().isOwner());
        }
        else
        {
            // The two flags name the port that stays closed, input first and output second, so
            // each case closes just one of them.
            rig.reopenPorts(c == Case::inputClosed, c == Case::outputClosed);
            ASSERT_EQ(rig.link->isInputOpen(), c != Case::inputClosed);
            ASSERT_EQ(rig.link->isOutputOpen(), c != Case::outputClosed);
        }
        // Compared as a difference, so frames published before this point do not matter: ten steps
        // must add exactly ten.
        const auto framesBefore = rig.surface().getFrameCounter();
        for (int k = 0; k < 10; ++k)
            rig.step(kPass);
        EXPECT_EQ(rig.surface().getTransfer().rowsSent(), 0) << (int)c;
        EXPECT_EQ(rig.rowsOnDevice(), 0) << (int)c;
        EXPECT_EQ(rig.surface().getFrameCounter() - framesBefore, 10u) << "the editor's frames go on";
        // Locals are destroyed in reverse order, so other goes before rig and its link. It is
        // taken off the link here while both still exist.
        rig.link->removeClient(other);
    }
}

TEST(SurfaceLoop, EveryRowGoesAgainOnOwnershipGainNewPortsOrTheDevicesRequest)
{
    enum class Trigger
    {
        none,
        ownershipRegained,
        portsReopened,
        redrawRequest
    };
    // The case without a trigger is the control: it shows that the 68 rows in the other cases come
    // from the trigger and not from ordinary refreshing.
    for (const auto trigger :
         {Trigger::none, Trigger::ownershipRegained, Trigger::portsReopened, Trigger::redrawRequest})
    {
        SurfaceRig rig;
        settle(rig);
        ASSERT_EQ(rig.displaysDifferingFromPublished(), 0);
        rig.step(1000.0); // a rest: the budget is full again (40 rows)

        pl::test::RecordingClient other;
        switch (trigger)
        {
            case Trigger::none:
                break;
            case Trigger::ownershipRegained:
                rig.link->addClient(other);
                rig.link->claim(other);
                // One pass without ownership, so that the loop has a round as non-owner between
                // the two claims and the second is a real gain.
                rig.step(kPass);
                rig.link->claim(rig.surface());
                ASSERT_TRUE(rig.surface().isOwner());
                break;
            case Trigger::portsReopened:
                rig.reopenPorts(false, false);
                break;
            case Trigger::redrawRequest:
                ASSERT_TRUE(rig.linkRig.ports->deliver(pl::ControllerDevice::redrawRequest()));
                break;
        }

        const int before = rig.surface().getTransfer().rowsSent();
        // Ten passes: 330 ms, room for 33 budgeted rows beyond the first 40,
        // and at most three slow-refresh rows.
        for (int k = 0; k < 10; ++k)
            rig.step(kPass);
        // The trigger cases need 68 rows and have room for 40 + 33 = 73, so the count would fall
        // short if the budget had not been full at the start.
        const int sent = rig.surface().getTransfer().rowsSent() - before;
        if (trigger == Trigger::none)
            EXPECT_LE(sent, 3 + 8) << "only refreshes and what changed (the main display at most)";
        else
            EXPECT_GE(sent, kAllRows) << (int)trigger;
        EXPECT_EQ(rig.displaysDifferingFromPublished(), 0);
        rig.link->removeClient(other);
    }
}

TEST(SurfaceLoop, PreviewsLoadOnceTheirControlRestedAndNeverBefore)
{
    struct Case
    {
        int mode;
        bool fromCategoryPot;
        double delay;
    };
    // The mode is looked at first: in browse mode 380 ms holds for either source, while at home
    // the category pot waits 450 ms and the patch pot 220 ms.
    const Case cases[] = {
        {pl::kModeHome, false, 220.0},   // the patch pot
        {pl::kModeHome, true, 450.0},    // the category pot
        {pl::kModeBrowse, false, 380.0}, // the encoder in browse mode
        {pl::kModeBrowse, true, 380.0},  // browse mode decides, whatever chose the patch
    };
    SurfaceRig rig;
    int index = 3;
    for (const auto& c : cases)
    {
        const int category = 2;
        // The index grows with each case because the previous one left its patch loaded in the
        // same category; with a repeated index the check for an early load would fail at once.
        ++index;
        const double t0 = rig.now();
        rig.surface().setMode(c.mode, t0);
        rig.surface().setBrowse(category, index, c.fromCategoryPot, t0);

        // One step to a millisecond before the delay and one onto it pin the limit exactly: at 219
        // ms the patch pot's preview still waits, at 220 ms it loads.
        rig.step(c.delay - 1.0);
        // Loads are posted to the message thread, so a load sent too early would show in the
        // processor only after this dispatch.
        SurfaceRig::dispatch();
        EXPECT_NE(rig.processor->current().index, index) << "loaded early, delay " << c.delay;
        EXPECT_EQ(rig.surface().makeView(rig.now()).browseIndex, index);

        rig.step(1.0);
        SurfaceRig::dispatch();
        EXPECT_EQ(rig.processor->current().category, category);
        EXPECT_EQ(rig.processor->current().index, index) << "delay " << c.delay;
        EXPECT_EQ(rig.surface().makeView(rig.now()).browseIndex, -1) << "the preview is taken";
        rig.surface().setMode(pl::kModeHome, rig.now());
    }
}

TEST(SurfaceLoop, APreviewOfAnEmptyCategoryIsDroppedWithoutLoading)
{
    SurfaceRig rig;
    ASSERT_EQ(rig.surface().sources().patchCount(pl::kUserCategory), 0)
        << "a scratch home has no user patches";
    const auto before = rig.processor->current();
    rig.surface().setBrowse(pl::kUserCategory, 0, true, rig.now());
    // The category pot's delay at home, as setBrowse was told the choice came from that pot. Any
    // shorter step would leave the preview merely pending.
    rig.step(450.0);
    SurfaceRig::dispatch();
    EXPECT_EQ(rig.surface().makeView(rig.now()).browseIndex, -1);
    EXPECT_EQ(rig.processor->current().name, before.name);
    EXPECT_EQ(rig.processor->current().category, before.category);
    // Equal name and category could also come from loading the same patch again; the counter rules
    // that out.
    EXPECT_EQ(rig.processor->getPatchCounter(), 1) << "only the first patch, loaded at construction";
}

TEST(SurfaceLoop, BrowseReturnsHomeAfter4000MsWithoutAPendingPreview)
{
    SurfaceRig rig;
    const double t0 = rig.now();
    rig.surface().setMode(pl::kModeBrowse, t0);
    rig.step(4000.0);
    EXPECT_EQ(rig.surface().getMode(), pl::kModeBrowse) << "only once more than 4000 ms passed";
    rig.step(1.0);
    EXPECT_EQ(rig.surface().getMode(), pl::kModeHome);

    // A preview still pending keeps browse mode until it has loaded.
    const double t1 = rig.now();
    rig.surface().setMode(pl::kModeBrowse, t1);
    // Stamped 3900 ms ahead of the clock, so at 4001 ms the browse timeout has passed while the
    // preview is only 101 ms old.
    rig.surface().setBrowse(3, 1, false, t1 + 3900.0);
    rig.step(4001.0);
    EXPECT_EQ(rig.surface().getMode(), pl::kModeBrowse);
    // 4001 + 279 = 4280 = 3900 + 380. Home follows in this very step, which shows that setBrowse
    // did not restart the 4000 ms counted from entering browse mode.
    rig.step(279.0); // 380 ms after the turn: the preview goes, then browse times out
    EXPECT_EQ(rig.surface().getMode(), pl::kModeHome);
    SurfaceRig::dispatch();
}

TEST(SurfaceLoop, TheLoopWaits33MsWhileBusyAnd90MsIdle)
{
    SurfaceRig rig;
    auto& surface = rig.surface();
    const double t = rig.now();
    EXPECT_EQ(surface.chooseWaitMs(t), 90);

    surface.showOverlay("HOLD", "off", pl::kOverlayText, -1); // shows from the clock's now for 1700 ms
    // The end is exclusive: 1699 ms after it appeared the overlay still counts as busy, at 1700 ms
    // it does not. The controller's 3000 ms below work the same way.
    EXPECT_EQ(surface.chooseWaitMs(t + 1699.0), 33);
    EXPECT_EQ(surface.chooseWaitMs(t + 1700.0), 90);
    surface.showOverlay("HOLD", "off", pl::kOverlayText, -1);
    // Checked at t, while the overlay would still be showing, so the idle wait can come only from
    // clearing it.
    surface.clearOverlay();
    EXPECT_EQ(surface.chooseWaitMs(t), 90);

    surface.noteControllerActivity(t);
    EXPECT_EQ(surface.chooseWaitMs(t + 2999.0), 33);
    EXPECT_EQ(surface.chooseWaitMs(t + 3000.0), 90);

    surface.setMode(pl::kModeMenu, t);
    // Ten seconds on, the overlay's and the controller's timers have both run out, so the mode
    // alone keeps the loop busy.
    EXPECT_EQ(surface.chooseWaitMs(t + 10000.0), 33);
    surface.setMode(pl::kModeHome, t);
    EXPECT_EQ(surface.chooseWaitMs(t + 10000.0), 90);

    // A sounding voice.
    rig.processor->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
    rig.processor->processBlock(buffer, midi);
    // Home mode at the same late time gave 90 just above, so the sounding note makes the
    // difference. No step runs in between: the choice reads the voice state as processBlock left
    // it.
    EXPECT_EQ(surface.chooseWaitMs(t + 10000.0), 33);
}

TEST(SurfaceLoop, MetersAreCopiedAtMostEvery40Ms)
{
    SurfaceRig rig;
    rig.processor->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
    rig.processor->processBlock(buffer, midi);
    // With the first block this makes 21 x 256 samples, about 112 ms of sound, so that the voice
    // levels and the peak have risen above zero.
    for (int k = 0; k < 20; ++k)
    {
        juce::MidiBuffer none;
        rig.processor->processBlock(buffer, none);
    }

    rig.step(40.0);
    const auto first = rig.surface().makeView(rig.now());
    EXPECT_GT(*std::max_element(first.voiceLevels.begin(), first.voiceLevels.end()), 0.0f);
    EXPECT_GT(first.peak, 0.0f);
    rig.step(39.0);
    // The phase tells whether a copy took place, since it moves on by 0.4 with each. No audio is
    // processed between these steps, so unchanged levels would prove nothing.
    EXPECT_FLOAT_EQ(rig.surface().makeView(rig.now()).phase, first.phase);
    rig.step(1.0);
    EXPECT_FLOAT_EQ(rig.surface().makeView(rig.now()).phase, first.phase + 0.4f);
}

TEST(SurfaceLoop, ControllerMessagesInTheHostsMidiReachTheSurfaceOnlyWhenTheLinkCannotReadTheDevice)
{
    for (const bool portsOpen : {true, false})
    {
        SurfaceRig rig;
        // Only the output is closed. That already lets the host's copy through, although the input
        // is still open: the link needs both ports.
        if (!portsOpen) rig.reopenPorts(false, true);
        ASSERT_EQ(rig.link->isInputOpen() && rig.link->isOutputOpen(), portsOpen);
        rig.processor->prepareToPlay(48000.0, 256);
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.addEvent(pl::ControllerDevice::pot(5, 64), 10);
        rig.processor->processBlock(buffer, midi);
        rig.step(1.0); // the surface may act on it in its next round
        // The controller's pot counts as controller activity: the busy wait.
        EXPECT_EQ(rig.surface().chooseWaitMs(rig.now()), portsOpen ? 90 : 33) << "ports open " << portsOpen;
        EXPECT_EQ(rig.processor->engine.display.activeVoices.load(), 0) << "never a note";
    }
}

TEST(SurfaceLoop, PostedWorkRunsWhileTheSurfaceLivesAndIsDroppedOnceItIsGone)
{
    SurfaceRig rig;
    bool ranWhileAlive = false;
    rig.surface().post([&] { ranWhileAlive = true; });
    SurfaceRig::dispatch();
    EXPECT_TRUE(ranWhileAlive);

    bool ranAfterwards = false;
    // Left in the queue on purpose: a dispatch before the processor is reset would run it while
    // the surface is still alive.
    rig.surface().post([&] { ranAfterwards = true; });
    // A preview is pending too; its load is posted in this step.
    rig.surface().setBrowse(4, 2, false, rig.now());
    // 220 ms is the patch pot's delay at home, so this step takes the preview and queues its load
    // behind the posted function.
    rig.step(220.0);
    // The surface goes with the processor while both pieces of work are still queued. The dispatch
    // must drop them; a load that ran now would reach into a destroyed processor.
    rig.processor.reset();
    SurfaceRig::dispatch();
    EXPECT_FALSE(ranAfterwards);
}

} // namespace
