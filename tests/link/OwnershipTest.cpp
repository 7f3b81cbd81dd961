// Which instance of one process owns the controller, and how the owner file
// carries that to other processes, on a clock the test moves.

#include "LinkRig.h"

#include "surface/OwnerFile.h"

#include <gtest/gtest.h>

namespace
{

using pl::test::LinkRig;
using pl::test::RecordingClient;

// Always the same pot; only the value varies, so a test can tell one message from the next.
const auto pot = [](int value) { return pl::ControllerDevice::pot(0, value); };

// The client owns the controller, and the file says so to other processes.
void expectOwnsHere(const pl::ControllerLink& link, RecordingClient& client, const LinkRig& rig)
{
    // Three views have to agree: the link's owner, the absence of a foreign name, and the id on
    // disk, which is all that other processes can see.
    EXPECT_EQ(link.getOwner(), &client);
    EXPECT_TRUE(link.getOtherOwnerName().isEmpty());
    EXPECT_EQ(pl::readOwnerFile(rig.ownerFile()).id, link.getClientId(client));
}

TEST(Ownership, TheFirstRegisteredOwnsAndTheSecondFollows)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient first, second;
    const auto firstId = link->addClient(first);
    EXPECT_EQ(link->getOwner(), &first);
    EXPECT_EQ(link->getPrimary(), &first);
    // Taking the changes also empties the list, so this checks for exactly one notice and leaves
    // later checks to see only newer ones.
    EXPECT_EQ(first.takeChanges(), std::vector<bool>{true});

    link->addClient(second);
    EXPECT_EQ(link->getOwner(), &first);
    // A client that registers behind an owner is told nothing, not even false, because its state
    // has not changed.
    EXPECT_TRUE(second.takeChanges().empty());
    EXPECT_TRUE(first.takeChanges().empty());

    const auto file = pl::readOwnerFile(rig.ownerFile());
    EXPECT_EQ(file.id, firstId);
    // The name the link writes for a client registered without one.
    EXPECT_EQ(file.name, "Pumicelight");
    EXPECT_DOUBLE_EQ(file.time, rig.now());
}

TEST(Ownership, InstanceIdsAreLowerCaseHexAndDistinct)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient a, b;
    const auto idA = link->addClient(a);
    const auto idB = link->addClient(b);
    EXPECT_NE(idA, idB);
    for (const auto& id : {idA, idB})
    {
        // More than 16 hex digits means more than 64 bits of id. Processes tell each other apart
        // by this id alone, so a collision would make one take another's file for its own.
        EXPECT_GT(id.length(), 16) << id;
        EXPECT_TRUE(id.containsOnly("0123456789abcdef")) << id;
    }
}

TEST(Ownership, AClaimMovesOwnershipAtOnce)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient first, second;
    link->addClient(first);
    const auto secondId = link->addClient(second);
    // Discards the notice from registration, so that the claim's own notice is the only one
    // compared below.
    first.takeChanges();

    link->claim(second);
    EXPECT_EQ(link->getOwner(), &second);
    EXPECT_EQ(first.takeChanges(), std::vector<bool>{false});
    EXPECT_EQ(second.takeChanges(), std::vector<bool>{true});
    // The claim writes the file at once, without waiting for a tick, so other processes can follow
    // at their next look.
    EXPECT_EQ(pl::readOwnerFile(rig.ownerFile()).id, secondId);

    // Claiming again changes nothing and tells nobody.
    link->claim(second);
    EXPECT_TRUE(first.takeChanges().empty());
    EXPECT_TRUE(second.takeChanges().empty());
}

TEST(Ownership, OnlyTheOwnerHearsTheDevice)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient first, second;
    link->addClient(first);
    link->addClient(second);
    // The counts are checked straight after delivery without waiting, so the message has to reach
    // the client within this call.
    ASSERT_TRUE(rig.ports->deliver(pot(10)));
    EXPECT_EQ(first.messageCount, 1);
    EXPECT_EQ(second.messageCount, 0);
    EXPECT_EQ(first.getLastMessage().getControllerValue(), 10);

    link->claim(second);
    rig.ports->deliver(pot(20));
    // Still the one message from before the claim: the old owner is cut off as soon as the claim
    // returns.
    EXPECT_EQ(first.messageCount, 1);
    EXPECT_EQ(second.messageCount, 1);

    // What is not the controller's own never reaches a client.
    rig.ports->deliver(juce::MidiMessage::noteOn(15, 60, (juce::uint8)100));
    rig.ports->deliver(juce::MidiMessage::controllerEvent(14, 70, 1));
    EXPECT_EQ(second.messageCount, 1);
}

// With first, second and third registered and second as owner, removing second leaves first and
// third. The later entry, third, takes over, not the oldest.
TEST(Ownership, RemovingTheOwnerHandsTheControllerOn)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient first, second, third;
    link->addClient(first);
    link->addClient(second);
    const auto thirdId = link->addClient(third);
    link->claim(second);

    link->removeClient(second);
    // The last remaining entry becomes primary and takes the controller.
    EXPECT_EQ(link->getPrimary(), &third);
    EXPECT_EQ(link->getOwner(), &third);
    EXPECT_EQ(pl::readOwnerFile(rig.ownerFile()).id, thirdId);
    // A removed client has no id any more, so an empty string also serves as the sign that it is
    // not registered.
    EXPECT_TRUE(link->getClientId(second).isEmpty());

    // Set only once removal has returned, since a message before that point would be legitimate.
    // From here on, the recorder counts any call as late.
    second.removed = true;
    rig.ports->deliver(pot(1));
    EXPECT_EQ(second.messagesAfterRemoval, 0);
    EXPECT_EQ(third.messageCount, 1);
}

TEST(Ownership, RemovingAClientThatDoesNotOwnLeavesTheOwner)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient first, second;
    link->addClient(first);
    link->addClient(second);
    first.takeChanges();
    link->removeClient(second);
    EXPECT_EQ(link->getOwner(), &first);
    // Neither a loss nor a repeated gain is reported, so the owner does not notice that a follower
    // left.
    EXPECT_TRUE(first.takeChanges().empty());
}

TEST(Ownership, TheLastClientLeavingDeletesTheFile)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient only;
    link->addClient(only);
    // Without this, the check below would also pass if the file had never been written.
    ASSERT_TRUE(rig.ownerFile().existsAsFile());
    link->removeClient(only);
    EXPECT_FALSE(rig.ownerFile().exists());
    EXPECT_EQ(link->getOwner(), nullptr);
    EXPECT_EQ(link->getPrimary(), nullptr);
}

TEST(Ownership, TheLastClientLeavesAnotherProcesssFileAlone)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient only;
    link->addClient(only);
    // Another process claimed between two ticks.
    ASSERT_TRUE(pl::writeOwnerFile(rig.ownerFile(), "elsewhere", rig.now(), "Kestrune"));
    // No tick has run since the other process wrote, so the link still regards itself as owner. It
    // has to look at the file's id before deleting, or it would remove the other owner's claim.
    link->removeClient(only);
    EXPECT_EQ(pl::readOwnerFile(rig.ownerFile()).id, "elsewhere");
}

// The file is renewed once it is a second old, well inside the 3000 ms limit: at 900 ms the tick
// leaves it alone, at 900 + 300 = 1200 ms it writes the new time.
TEST(Ownership, TheOwnerRewritesTheFileOnceASecondHasPassed)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient only;
    link->addClient(only);
    const double written = rig.now();

    rig.advance(900);
    link->tick();
    EXPECT_DOUBLE_EQ(pl::readOwnerFile(rig.ownerFile()).time, written);
    rig.advance(300);
    link->tick();
    EXPECT_DOUBLE_EQ(pl::readOwnerFile(rig.ownerFile()).time, rig.now());
}

TEST(Ownership, AnotherProcesssFreshFileIsFollowedUntilItGoesStale)
{
    LinkRig rig;
    // Written before any client registers, so registration finds a fresh foreign owner and must
    // follow instead of taking over.
    ASSERT_TRUE(pl::writeOwnerFile(rig.ownerFile(), "k1", rig.now(), "Kestrune"));
    const auto link = rig.makeLink();
    RecordingClient only;
    link->addClient(only);
    EXPECT_EQ(link->getOwner(), nullptr);
    EXPECT_EQ(link->getOtherOwnerName(), "Kestrune");
    // The client never owned, so following another process brings no notice.
    EXPECT_TRUE(only.takeChanges().empty());

    rig.advance(2999);
    link->tick();
    EXPECT_EQ(link->getOwner(), nullptr);
    EXPECT_EQ(pl::readOwnerFile(rig.ownerFile()).id, "k1");

    // 2999 + 1 = 3000 ms is the first age that is no longer fresh, so this tick takes the
    // controller and replaces the file.
    rig.advance(1);
    link->tick();
    expectOwnsHere(*link, only, rig);
}

TEST(Ownership, AClaimTakesTheControllerFromAnotherProcessAndATickGivesItBack)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient only;
    link->addClient(only);
    ASSERT_EQ(only.takeChanges(), std::vector<bool>{true});

    // Another process claims: we yield on the next tick and show its name.
    ASSERT_TRUE(pl::writeOwnerFile(rig.ownerFile(), "k1", rig.now(), "Kestrune"));
    // Both records carry the same time, as the clock has not moved. The foreign id alone makes the
    // link yield, not a newer time.
    link->tick();
    EXPECT_EQ(link->getOwner(), nullptr);
    EXPECT_EQ(only.takeChanges(), std::vector<bool>{false});
    EXPECT_EQ(link->getOtherOwnerName(), "Kestrune");

    // The other record is still fresh, but an explicit claim does not wait for it to go stale.
    link->claim(only);
    expectOwnsHere(*link, only, rig);
}

TEST(Ownership, AFileNamingAnotherOfOurInstancesIsHandedToThePrimary)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient first, second;
    const auto firstId = link->addClient(first);
    const auto secondId = link->addClient(second);
    // Makes second the primary as well as the owner, which decides the outcome below.
    link->claim(second);
    // A stale view of this process, as an earlier write might leave it.
    ASSERT_TRUE(pl::writeOwnerFile(rig.ownerFile(), firstId, rig.now(), "Pumicelight"));
    // The id belongs to this process, so there is no other owner to yield to. The file is
    // corrected to name second at once, although no time has passed and no renewal is due.
    link->tick();
    EXPECT_EQ(link->getOwner(), &second);
    EXPECT_EQ(pl::readOwnerFile(rig.ownerFile()).id, secondId);
}

TEST(Ownership, WithoutAnyClientNothingIsWritten)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    link->tick();
    // Asked for directly as well as through the tick: with no client, there is no id to write, so
    // both must leave the folder empty.
    link->arbitrate(true);
    EXPECT_FALSE(rig.ownerFile().exists());
    EXPECT_EQ(link->getOwner(), nullptr);
}

TEST(Ownership, AClientNotRegisteredCannotClaim)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient registered, stranger;
    link->addClient(registered);
    // Ignored entirely: neither owner nor primary moves, and the stranger is not called back.
    link->claim(stranger);
    EXPECT_EQ(link->getOwner(), &registered);
    EXPECT_EQ(link->getPrimary(), &registered);
    EXPECT_TRUE(stranger.takeChanges().empty());
}

} // namespace
