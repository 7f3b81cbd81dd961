// Finding the controller's ports through the port seam: opening, closing,
// retrying, and the generation that tells the surfaces to resend.

#include "LinkRig.h"
#include "surface/SystemMidiPorts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

using pl::test::LinkRig;

// Making the link runs a pass by itself, without a tick or rescan. Both ports open in it, yet the
// generation goes from 0 to 1 only, since it counts passes that changed something and not ports.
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
    // The rig starts with the device plugged in, so it is removed before the link's first pass.
    rig.ports->unplug();
    const auto link = rig.makeLink();
    EXPECT_EQ(link->getGeneration(), 0u);
    rig.ports->plugIn();
    // Ticks 1 to 4 must not look for ports; the fifth runs the pass.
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
    // rescan runs a pass at once, so the test need not count ticks.
    link->rescan();
    EXPECT_FALSE(link->isInputOpen());
    EXPECT_FALSE(link->isOutputOpen());
    EXPECT_TRUE(link->getInputName().isEmpty());
    EXPECT_FALSE(rig.ports->inputIsOpen());
    EXPECT_FALSE(rig.ports->outputIsOpen());
    // Both ports closed in the same pass, so this is one step, from 1 to 2.
    EXPECT_EQ(link->getGeneration(), 2u);

    // A pass that finds nothing new leaves the generation alone; otherwise the surfaces would
    // resend on every pass.
    link->rescan();
    EXPECT_EQ(link->getGeneration(), 2u);

    rig.ports->plugIn();
    link->rescan();
    EXPECT_TRUE(link->isInputOpen());
    EXPECT_TRUE(link->isOutputOpen());
    EXPECT_EQ(link->getGeneration(), 3u);
    // The open counts run over the whole test: one from making the link, one from the return.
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
    // The name stays the same and only the identifiers differ, so the link must compare
    // identifiers to notice. Closing the old ports and opening the new ones is a single step, from
    // 1 to 2.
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

    // The name may stand anywhere in the port's name and in any case.
    rig.ports->plugIn({"my quorvane", "q-in", "q-out"});
    link->rescan();
    EXPECT_TRUE(link->isInputOpen());
    EXPECT_EQ(link->getInputName(), "my quorvane");
}

TEST(Discovery, APortThatFailsToOpenIsTriedAgainOnTheNextPass)
{
    LinkRig rig;
    // Only the input fails. The output still opens and takes the generation to 1, a failed retry
    // leaves it there, and the input's later success makes it 2.
    rig.ports->setOpensFail(true, false);
    const auto link = rig.makeLink();
    EXPECT_FALSE(link->isInputOpen());
    EXPECT_TRUE(link->isOutputOpen());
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
    // The device is back but no pass has run since, so the input is still closed. The second click
    // is not delivered and the count stays at 1.
    rig.ports->plugIn();
    EXPECT_FALSE(rig.ports->deliver(pl::ControllerDevice::encoderClick()));
    EXPECT_EQ(client.messageCount, 1);
}

TEST(Discovery, DestroyingTheLinkClosesItsPorts)
{
    LinkRig rig;
    // The rig shares ownership of the ports, so they can still be asked after the link is gone.
    rig.makeLink().reset();
    EXPECT_FALSE(rig.ports->inputIsOpen());
    EXPECT_FALSE(rig.ports->outputIsOpen());
}

} // namespace

namespace
{

// Opening an input needs a callback; this one drops whatever arrives.
struct SilentMidiCallback : juce::MidiInputCallback
{
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage&) override {}
};

} // namespace

TEST(Discovery, WithoutASequencerTheSystemPortsFindNothingAndWriteNothing)
{
    // Discovery asks for the ports every few seconds; a library line on the
    // error stream each time fills a host's message pane.
    if (access("/dev/snd/seq", R_OK | W_OK) == 0) GTEST_SKIP() << "this machine has an ALSA sequencer";
    const auto captured = juce::File::createTempFile(".stderr");
    // Empties the stream first, so text buffered earlier does not land in the capture file.
    std::fflush(stderr);
    // Keeps the real error stream for restoring later. The redirection works on descriptor 2
    // itself, so it also catches a library that writes without going through this program's
    // stderr.
    const int saved = dup(2);
    const int file = open(captured.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, 2);

    pl::SystemMidiPorts ports;
    SilentMidiCallback callback;
    const auto inputs = ports.listInputs();
    const auto outputs = ports.listOutputs();
    // The output is tried only when the input did not open, so a false result means both were
    // refused.
    const bool opened = ports.openInput("any", callback) != nullptr || ports.openOutput("any") != nullptr;

    // Pushes out anything still buffered while descriptor 2 points at the file; the stream is then
    // restored before the checks.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    EXPECT_TRUE(inputs.isEmpty());
    EXPECT_TRUE(outputs.isEmpty());
    EXPECT_FALSE(opened);
    EXPECT_EQ(captured.loadFileAsString(), "");
    captured.deleteFile();
}
