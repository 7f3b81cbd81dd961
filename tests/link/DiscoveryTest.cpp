// Finding the controller's ports through the port seam: opening, closing,
// retrying, and the generation that tells the surfaces to resend.

#include "LinkRig.h"

#include <gtest/gtest.h>

namespace
{

using pl::test::LinkRig;

// Drives the link's port discovery against fake ports that can be unplugged, renamed or made to
// fail. A pass runs when the link is made, on a rescan, or after enough ticks; it closes ports
// that are gone and opens those that match. The generation goes up once for a pass that changes
// something, however many ports changed, and stays put otherwise. Plugging or unplugging the fake
// does nothing to the link until its next pass, so the order of those calls matters.
TEST(Discovery, APassRunsWhenTheLinkIsMade)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    EXPECT_TRUE(link->isInputOpen());
    EXPECT_TRUE(link->isOutputOpen());
    EXPECT_EQ(link->getInputName(), "Quorvane Controller MIDI 1");
    EXPECT_EQ(link->getGeneration(), 1u);
    EXPECT_TRUE(rig.ports->inputIsOpen());
    EXPECT_TRUE(rig.ports->outputIsOpen());
}

TEST(Discovery, ADevicePluggedInLaterIsFoundOnTheFifthTick)
{
    LinkRig rig;
    rig.ports->unplug();
    const auto link = rig.makeLink();
    EXPECT_EQ(link->getGeneration(), 0u);
    rig.ports->plugIn();
    // Four ticks must pass without a scan; the fifth, after the loop, runs the pass that finds the
    // device.
    for (int tick = 1; tick < 5; ++tick)
    {
        link->tick();
        EXPECT_FALSE(link->isInputOpen()) << tick;
    }
    link->tick();
    EXPECT_TRUE(link->isInputOpen());
    EXPECT_TRUE(link->isOutputOpen());
    EXPECT_EQ(link->getGeneration(), 1u);
}

TEST(Discovery, VanishingAndReturningCountsOncePerPass)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    rig.ports->unplug();
    link->rescan();
    EXPECT_FALSE(link->isInputOpen());
    EXPECT_FALSE(link->isOutputOpen());
    EXPECT_TRUE(link->getInputName().isEmpty());
    EXPECT_FALSE(rig.ports->inputIsOpen());
    EXPECT_FALSE(rig.ports->outputIsOpen());
    // Making the link counted 1; losing input and output together adds one more, not two.
    EXPECT_EQ(link->getGeneration(), 2u);

    // A pass that finds nothing new must leave the generation alone, or the surfaces would resend
    // for no reason.
    link->rescan();
    EXPECT_EQ(link->getGeneration(), 2u);

    rig.ports->plugIn();
    link->rescan();
    EXPECT_TRUE(link->isInputOpen());
    EXPECT_TRUE(link->isOutputOpen());
    EXPECT_EQ(link->getGeneration(), 3u);
    EXPECT_EQ(rig.ports->inputOpens(), 2);
    EXPECT_EQ(rig.ports->outputOpens(), 2);

    link->rescan();
    EXPECT_EQ(link->getGeneration(), 3u);
    EXPECT_EQ(rig.ports->inputOpens(), 2);
}

TEST(Discovery, ADeviceBackUnderOtherIdentifiersIsReopenedInOnePass)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    // The name stays the same and only the identifiers change, so a link comparing names alone
    // would keep its dead ports. Closing and reopening in one pass adds a single generation.
    rig.ports->plugIn({"Quorvane Controller MIDI 1", "in-2", "out-2"});
    link->rescan();
    EXPECT_TRUE(link->isInputOpen());
    EXPECT_TRUE(link->isOutputOpen());
    EXPECT_EQ(link->getGeneration(), 2u);
    EXPECT_EQ(rig.ports->inputOpens(), 2);
    EXPECT_EQ(rig.ports->outputOpens(), 2);
}

TEST(Discovery, OnlyPortsNamedForTheControllerAreOpened)
{
    LinkRig rig;
    rig.ports->unplug();
    rig.ports->addOtherPorts("USB Keyboard", "keys");
    const auto link = rig.makeLink();
    EXPECT_FALSE(link->isInputOpen());
    EXPECT_FALSE(link->isOutputOpen());

    // The match ignores case and may fall anywhere in the name.
    rig.ports->plugIn({"my quorvane", "q-in", "q-out"});
    link->rescan();
    EXPECT_TRUE(link->isInputOpen());
    EXPECT_EQ(link->getInputName(), "my quorvane");
}

TEST(Discovery, APortThatFailsToOpenIsTriedAgainOnTheNextPass)
{
    LinkRig rig;
    rig.ports->setOpensFail(true, false);
    const auto link = rig.makeLink();
    EXPECT_FALSE(link->isInputOpen());
    EXPECT_TRUE(link->isOutputOpen());
    // The output alone opened, which is enough to count. The failed retry below changes nothing
    // and stays at 1; the input opening at last makes it 2.
    EXPECT_EQ(link->getGeneration(), 1u);

    link->rescan();
    EXPECT_FALSE(link->isInputOpen());
    EXPECT_EQ(link->getGeneration(), 1u);

    rig.ports->setOpensFail(false, false);
    link->rescan();
    EXPECT_TRUE(link->isInputOpen());
    EXPECT_EQ(link->getGeneration(), 2u);
}

TEST(Discovery, TheDeviceIsHeardOnlyWhileTheInputIsOpen)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    pl::test::RecordingClient client;
    link->addClient(client);
    EXPECT_TRUE(rig.ports->deliver(pl::ControllerDevice::encoderClick()));
    rig.ports->unplug();
    link->rescan();
    // The device is back but no pass has run since, so the input is still closed and the click
    // reaches nobody: the count stays at 1.
    rig.ports->plugIn();
    EXPECT_FALSE(rig.ports->deliver(pl::ControllerDevice::encoderClick()));
    EXPECT_EQ(client.messageCount, 1);
}

TEST(Discovery, DestroyingTheLinkClosesItsPorts)
{
    LinkRig rig;
    // The link dies at once while the rig keeps the ports, so they can still be asked whether they
    // were closed.
    rig.makeLink().reset();
    EXPECT_FALSE(rig.ports->inputIsOpen());
    EXPECT_FALSE(rig.ports->outputIsOpen());
}

} // namespace
