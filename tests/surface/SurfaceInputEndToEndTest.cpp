// The controller's input end to end: messages sent by the in-process device
// through the link, the host's MIDI carrying the controller while the link's
// ports are closed, and the takeover mode kept in the settings file across a
// restart.

#include "InputRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using pl::test::InputRig;
using Device = pl::ControllerDevice;
namespace pid = pl::pid;

// Compares one display in two sets of frames, byte for byte, over the full frame size. One changed
// pixel is enough to make it true.
bool framesDiffer(const pl::Surface::Frames& a, const pl::Surface::Frames& b, int display)
{
    return std::memcmp(a[(size_t)display].data(), b[(size_t)display].data(), pl::Surface::kFrameBytes) != 0;
}

// Runs one 33 ms round before copying, so the frames include all that was changed since the last
// round. Both sides of a comparison should come from here.
pl::Surface::Frames framesAfterStep(InputRig& rig)
{
    rig.step(33.0);
    pl::Surface::Frames frames;
    rig.surface().copyFrames(frames);
    return frames;
}

TEST(SurfaceEndToEnd, DeviceControlsChangeParametersAndScreens)
{
    InputRig rig;
    ASSERT_TRUE(rig.surface().isOwner());
    auto& ports = *rig.linkRig.ports;
    // With JUMP the parameter equals the pot's position after a single message, so the exact value
    // can be checked.
    rig.surface().setTakeover(pl::kTakeoverJump);
    rig.surface().selectPage(7); // FILTER 1, pot 3 is f1_reso
    const auto before = framesAfterStep(rig);

    ASSERT_TRUE(ports.deliver(Device::pot(3, 100)));
    // Checked before the next step: the parameter is set while the message is being delivered, and
    // only the drawing waits for the round.
    EXPECT_NEAR(rig.norm(pid::f1_reso), 100.0f / 127.0f, 1.0e-4f);
    auto after = framesAfterStep(rig);
    EXPECT_TRUE(framesDiffer(before, after, 3)) << "pot 3's display shows the new value";
    EXPECT_FALSE(framesDiffer(before, after, 13)) << "the category display is as it was";

    // A section button moves the page display, MENU the main display.
    ASSERT_TRUE(ports.deliver(Device::button(2 + 8, true)));
    EXPECT_EQ(rig.surface().getSection(), 8);
    // Press and release are both sent, as from a real button. The release must not close the menu
    // the press has opened.
    ASSERT_TRUE(ports.deliver(Device::button(16, true)));
    ASSERT_TRUE(ports.deliver(Device::button(16, false)));
    EXPECT_EQ(rig.surface().getMode(), pl::kModeMenu);
    const auto menu = framesAfterStep(rig);
    EXPECT_TRUE(framesDiffer(after, menu, 0));
    EXPECT_TRUE(framesDiffer(after, menu, pl::kMainDisplay));

    // The encoder: two steps down the menu, a click on RANDOMIZE.
    ASSERT_TRUE(ports.deliver(Device::encoderTurn(2)));
    EXPECT_EQ(rig.view().menuCursor, 2);
    const auto state = rig.processor->parameters.copyState();
    ASSERT_TRUE(ports.deliver(Device::encoderClick()));
    rig.dispatch();
    EXPECT_FALSE(state.isEquivalentTo(rig.processor->parameters.copyState()));
    EXPECT_EQ(rig.surface().getMode(), pl::kModeMenu);

    // What the surface sent reaches the device as drawn.
    for (int k = 0; k < 40; ++k)
        rig.step(33.0);
    // Counted over all displays, so a failure tells how many are wrong. The forty rounds before
    // this, 1320 ms, give the link time to send what was drawn.
    int differing = 0;
    pl::Surface::Frames published;
    rig.surface().copyFrames(published);
    // Only as many bytes as the device has for each display are compared, since that can differ
    // from the size of a published frame.
    ports.withDevice(
        [&](Device& device)
        {
            for (int d = 0; d < pl::kNumDisplays; ++d)
                if (std::memcmp(device.frame(d), published[(size_t)d].data(), (size_t)device.frameBytes(d)) !=
                    0)
                    ++differing;
        });
    EXPECT_EQ(differing, 0);
}

TEST(SurfaceEndToEnd, ThePotDumpSetsPositionsOnly)
{
    InputRig rig;
    const auto state = rig.processor->parameters.copyState();
    // The first thirty values run from 0 to 116 in steps of 4, all different, so a position stored
    // under the wrong pot would show. The remainder keeps every value below 128, the range of a
    // MIDI data byte.
    std::vector<int> positions;
    for (int p = 0; p < 35; ++p) // more than the thirty pots: the rest is ignored
        positions.push_back((p * 4) % 128);
    ASSERT_TRUE(rig.linkRig.ports->deliver(Device::potPositions(positions)));
    for (int p = 0; p < pl::kNumPots; ++p)
        EXPECT_EQ(rig.surface().potRecord(p).position.load(), positions[(size_t)p]) << p;
    EXPECT_TRUE(state.isEquivalentTo(rig.processor->parameters.copyState()));
    EXPECT_EQ(rig.surface().getPage(), 0) << "not even the page pot acts";
    // Pots 13 and 14 were given 52 and 56. Turned by hand, these would have started a preview.
    EXPECT_EQ(rig.view().browseIndex, -1);
}

// The same messages are sent through the host in both rounds. With the link's input closed they
// must work the surface; with it open they must be left alone, or each move of the controller
// would count twice. In neither case may they reach the voices.
TEST(SurfaceEndToEnd, TheHostsControllerMessagesDriveTheSurfaceOnlyWithThePortsClosedAndNeverSound)
{
    for (const bool portsOpen : {false, true})
    {
        SCOPED_TRACE(portsOpen ? "ports open" : "ports closed");
        InputRig rig;
        if (!portsOpen)
        {
            // Unplugging alone is not enough to rely on: the rescan lets the link find out, and
            // the ASSERT confirms that its input is closed.
            rig.linkRig.ports->unplug();
            rig.link->rescan();
            ASSERT_FALSE(rig.link->isInputOpen());
        }
        rig.surface().setTakeover(pl::kTakeoverJump);
        rig.surface().selectPage(7);
        rig.processor->prepareToPlay(48000.0, 256);
        const float reso = rig.value(pid::f1_reso);

        // JUCE leaves a new buffer's samples unset, so the silence measured below must have been
        // written by the processor.
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        // The control that moves pot 3, which is f1_reso on this page; 120 should arrive as 120 /
        // 127.
        midi.addEvent(juce::MidiMessage::controllerEvent(pl::kControllerChannel, 73, 120), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(pl::kControllerChannel, 16, 127), 10); // MENU
        rig.processor->processBlock(buffer, midi);
        rig.step(33.0); // the surface thread's round acts on what the audio thread queued
        // Eight more blocks of 256 samples, about 43 ms at 48 kHz, give a voice started by mistake
        // time to be heard.
        for (int b = 0; b < 8; ++b)
        {
            juce::MidiBuffer none;
            rig.processor->processBlock(buffer, none);
        }
        EXPECT_EQ(rig.processor->engine.display.activeVoices.load(), 0) << "no note";
        EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
        if (portsOpen)
        {
            EXPECT_FLOAT_EQ(rig.value(pid::f1_reso), reso) << "the link reads the device itself";
            EXPECT_EQ(rig.surface().getMode(), pl::kModeHome);
        }
        else
        {
            EXPECT_NEAR(rig.norm(pid::f1_reso), 120.0f / 127.0f, 1.0e-4f);
            EXPECT_EQ(rig.surface().getMode(), pl::kModeMenu);
        }
    }
}

TEST(SurfaceEndToEnd, ForeignMessagesAreIgnored)
{
    InputRig rig;
    const auto state = rig.processor->parameters.copyState();
    auto& surface = rig.surface();
    surface.handleMessage(juce::MidiMessage::controllerEvent(1, 73, 100));  // another channel
    surface.handleMessage(juce::MidiMessage::controllerEvent(15, 69, 100)); // no such control
    surface.handleMessage(juce::MidiMessage::noteOn(15, 60, (juce::uint8)100));
    // These arrays hold only the body, as createSysExMessage adds the start and end bytes. This
    // one begins with a different maker's byte; the other begins like the surface's own but stops
    // after three bytes.
    const juce::uint8 otherMaker[] = {0x43, 0x10, 0x4c, 0x11, 5, 5};
    surface.handleMessage(juce::MidiMessage::createSysExMessage(otherMaker, (int)sizeof(otherMaker)));
    const juce::uint8 shortOurs[] = {0x7D, 0x51, 0x56};
    surface.handleMessage(juce::MidiMessage::createSysExMessage(shortOurs, (int)sizeof(shortOurs)));
    EXPECT_TRUE(state.isEquivalentTo(rig.processor->parameters.copyState()));
    // -1 stands for a pot not heard from yet, so it shows that no message was taken as a move, not
    // even one to position 0.
    for (int p = 0; p < pl::kNumPots; ++p)
        EXPECT_EQ(surface.potRecord(p).position.load(), -1);
    EXPECT_EQ(surface.getMode(), pl::kModeHome);
    EXPECT_EQ(rig.view().lastPot, -1);
}

TEST(SurfaceEndToEnd, TheTakeoverModeSurvivesARestart)
{
    // The rig stays for its settings folder; only its processor goes.
    InputRig rig;
    EXPECT_EQ(rig.surface().getTakeover(), pl::kTakeoverScale) << "no settings file: SCALE";
    // A second key, written first, to show that storing the takeover mode does not rewrite the
    // file without it.
    pl::Settings::get().set("highQuality", "0");
    rig.surface().setTakeover(pl::kTakeoverPickup);
    rig.processor.reset();
    EXPECT_EQ(pl::Settings::get().getString("takeover", {}), "2");
    EXPECT_EQ(pl::Settings::get().getString("highQuality", {}), "0") << "other keys kept";

    // A new instance, built by hand so that it reads the same settings file.
    juce::ScopedJuceInitialiser_GUI juceLifetime;
    pl::test::TempFolder folder;
    pl::PatchLibrary library{folder.get(), pl::test::rigBank};
    pl::test::LinkRig linkRig;
    // Each call builds a new processor, which reads the settings as it starts. The library and
    // link are held by reference and must outlive it; the temporaries below are gone at the end of
    // their statement. The clock stands still at 1000 ms.
    auto make = [&]
    {
        return std::make_unique<pl::PumicelightProcessor>(
            library, pl::SurfaceSetup{linkRig.makeLink(), [] { return 1000.0; }, false});
    };
    EXPECT_EQ(make()->getSurface().getTakeover(), pl::kTakeoverPickup);

    struct Content
    {
        const char* text;
        int mode;
    };
    // A number outside the range is brought to the nearest mode: 9 becomes PICKUP, the highest,
    // and -2 becomes JUMP, the lowest. A file that is cut off, isn't XML or has another root
    // element counts as no settings at all and gives SCALE.
    for (const auto& c : {Content{"<PumicelightSettings takeover=\"0\"/>", pl::kTakeoverJump},
                          Content{"<PumicelightSettings takeover=\"9\"/>", pl::kTakeoverPickup},
                          Content{"<PumicelightSettings takeover=\"-2\"/>", pl::kTakeoverJump},
                          Content{"<PumicelightSettings takeo", pl::kTakeoverScale},
                          Content{"\x01\x02 not xml at all", pl::kTakeoverScale},
                          Content{"<OtherRoot takeover=\"2\"/>", pl::kTakeoverScale}})
    {
        SCOPED_TRACE(c.text);
        // Replaces the file behind the settings object's back, so the new processor must get its
        // mode from the disk and not from a value kept in memory.
        ASSERT_TRUE(pl::Settings::get().file().replaceWithText(c.text));
        EXPECT_EQ(make()->getSurface().getTakeover(), c.mode);
    }
}

} // namespace
