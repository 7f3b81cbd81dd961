// Which messages count as the controller's own, and the device model's
// messages in both directions.

#include "device/ControllerDevice.h"
#include "surface/ControllerMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Builds a message from the literal bytes of a table row. The constructor copies them, so the
// vector passed by value may die when this returns. Nothing here completes or corrects the bytes,
// which lets a test pass in messages cut short.
juce::MidiMessage raw(std::vector<std::uint8_t> bytes)
{
    return juce::MidiMessage(bytes.data(), (int)bytes.size());
}

// Walks every channel and controller number, so a range that is one too wide or too narrow at
// either end shows up. JUCE counts channels from 1, so channel 15 is status byte 0xBE (0xB0 + 14).
TEST(ControllerMessage, ControlChangesCountOnChannel15ForTheDevicesControllersOnly)
{
    for (int channel = 1; channel <= 16; ++channel)
        for (int number = 0; number < 128; ++number)
        {
            // Buttons 2-24, encoder turn 25 and push 26, pots 70-99.
            const bool expected =
                channel == 15 && ((number >= 2 && number <= 26) || (number >= 70 && number <= 99));
            // The value stays at 64 throughout; only channel and number are varied here.
            EXPECT_EQ(pl::isControllerMessage(juce::MidiMessage::controllerEvent(channel, number, 64)),
                      expected)
                << "channel " << channel << " controller " << number;
        }
}

TEST(ControllerMessage, OnlyWholeSysExWithTheDeviceIdAndACommandCounts)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool controller;
    };
    // The shortest SysEx that counts has six bytes: 0xF0, the three id bytes 0x7D 0x51 0x56, one
    // command byte and 0xF7. The command need not be a known one, as the 0x33 row shows. The rows
    // ending on channel 15 carry other message types, or a control change without all its bytes,
    // so the channel alone is not enough.
    const Case cases[] = {
        {"redraw request", {0xF0, 0x7D, 0x51, 0x56, 0x10, 0xF7}, true},
        {"pot positions", {0xF0, 0x7D, 0x51, 0x56, 0x11, 1, 2, 3, 0xF7}, true},
        {"unknown command", {0xF0, 0x7D, 0x51, 0x56, 0x33, 0xF7}, true},
        {"id without command", {0xF0, 0x7D, 0x51, 0x56, 0xF7}, false},
        {"two id bytes", {0xF0, 0x7D, 0x51, 0xF7}, false},
        {"one id byte", {0xF0, 0x7D, 0xF7}, false},
        {"empty", {0xF0, 0xF7}, false},
        {"other family", {0xF0, 0x7D, 0x51, 0x57, 0x10, 0xF7}, false},
        {"other maker", {0xF0, 0x43, 0x51, 0x56, 0x10, 0xF7}, false},
        {"universal", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, false},
        {"control change cut short", {0xBE, 70}, false},
        {"status byte alone", {0xBE}, false},
        {"program change on 15", {0xCE, 5}, false},
        {"note on 15", {0x9E, 70, 100}, false},
        {"pitch bend on 15", {0xEE, 0, 64}, false},
        {"poly pressure on 15", {0xAE, 70, 64}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pl::isControllerMessage(raw(c.bytes)), c.controller) << c.what;
}

TEST(ControllerMessage, TheDeviceSendsWhatTheProtocolSays)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        std::vector<std::uint8_t> bytes;
    };
    // Pot n is controller 70 + n, so pot 3 gives 73 and pot 29 gives 99, the last one accepted.
    // Buttons use their own number, with 127 for down and 0 for up. Encoder turns are sent
    // relative to 64 and fall going forward: 64 - 1 = 63, 64 - 2 = 62, and one step back is 65.
    const Case cases[] = {
        {"pot 3 to 64", pl::ControllerDevice::pot(3, 64), {0xBE, 73, 64}},
        {"pot 29 to 127", pl::ControllerDevice::pot(29, 127), {0xBE, 99, 127}},
        {"button 11 down", pl::ControllerDevice::button(11, true), {0xBE, 11, 127}},
        {"button 11 up", pl::ControllerDevice::button(11, false), {0xBE, 11, 0}},
        {"encoder one forward", pl::ControllerDevice::encoderTurn(1), {0xBE, 25, 63}},
        {"encoder one back", pl::ControllerDevice::encoderTurn(-1), {0xBE, 25, 65}},
        {"encoder two forward", pl::ControllerDevice::encoderTurn(2), {0xBE, 25, 62}},
        {"click", pl::ControllerDevice::encoderClick(), {0xBE, 26, 127}},
        {"redraw", pl::ControllerDevice::redrawRequest(), {0xF0, 0x7D, 0x51, 0x56, 0x10, 0xF7}},
        {"five pots",
         pl::ControllerDevice::potPositions({0, 1, 64, 126, 127}),
         {0xF0, 0x7D, 0x51, 0x56, 0x11, 0, 1, 64, 126, 127, 0xF7}},
    };
    for (const auto& c : cases)
    {
        const auto* data = c.message.getRawData();
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + c.message.getRawDataSize()), c.bytes) << c.what;
        // Ties the device model to the link's filter: whatever the model sends must also be
        // recognised as the controller's own.
        EXPECT_TRUE(pl::isControllerMessage(c.message)) << c.what;
    }
}

TEST(ControllerMessage, TheDeviceSendsThirtyPotsAtMost)
{
    // Forty positions go in and thirty come out; the rest are dropped. The size leaves out 0xF0
    // and 0xF7, so it is three id bytes, one command and thirty values, 34 in all.
    const auto message = pl::ControllerDevice::potPositions(std::vector<int>(40, 5));
    EXPECT_EQ(message.getSysExDataSize(), 4 + 30);
}

TEST(ControllerMessage, TheDeviceTakesOnlyWholeRowsAndHeartbeats)
{
    // A whole row for display 2, page 1: id, command 0x01, display at index 4, page at index 5,
    // then 147 data bytes, 153 in total. There is no 0xF0 or 0xF7, because receiveSysEx takes only
    // what lies between them.
    std::vector<std::uint8_t> row = {0x7D, 0x51, 0x56, 0x01, 2, 1};
    row.resize(6 + 147, 0x7F);
    // Each call changes a fresh copy of the row, so every case differs from a valid one in a
    // single respect and cases cannot affect each other.
    const auto with = [&](auto change)
    {
        auto bytes = row;
        change(bytes);
        return bytes;
    };
    using Received = pl::ControllerDevice::Received;
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> data;
        Received expected;
    };
    // A row must have its exact length, a display and page in range, and data bytes below 0x80. A
    // heartbeat is exactly four bytes. The empty case passes a size of 0 and possibly a null
    // pointer, so the size has to be checked before any byte is read.
    const Case cases[] = {
        {"whole row", row, Received::row},
        {"heartbeat", {0x7D, 0x51, 0x56, 0x02}, Received::heartbeat},
        {"heartbeat with a tail", {0x7D, 0x51, 0x56, 0x02, 0}, Received::ignored},
        {"row a byte short", with([](auto& b) { b.pop_back(); }), Received::ignored},
        {"row a byte long", with([](auto& b) { b.push_back(0); }), Received::ignored},
        {"row without data", {0x7D, 0x51, 0x56, 0x01, 2, 1}, Received::ignored},
        {"display 16", with([](auto& b) { b[4] = 16; }), Received::ignored},
        {"page 4 of a small display", with([](auto& b) { b[5] = 4; }), Received::ignored},
        {"a byte with its top bit", with([](auto& b) { b[100] = 0x80; }), Received::ignored},
        {"other family", with([](auto& b) { b[2] = 0x57; }), Received::ignored},
        {"id alone", {0x7D, 0x51, 0x56}, Received::ignored},
        {"one byte", {0x7D}, Received::ignored},
        {"nothing", {}, Received::ignored},
    };
    for (const auto& c : cases)
    {
        // A new device for each case, so its frame starts blank and an earlier row cannot hide or
        // fake a write.
        pl::ControllerDevice device;
        EXPECT_EQ(device.receiveSysEx(c.data.data(), (int)c.data.size()), c.expected) << c.what;
        // Being reported as ignored is not enough: a refused row must also leave display 2
        // untouched, with none of its 0x7F bytes copied before the refusal.
        if (c.expected != Received::row)
        {
            const auto* frame = device.frame(2);
            EXPECT_TRUE(std::all_of(frame, frame + device.frameBytes(2), [](auto b) { return b == 0; }))
                << c.what;
        }
    }
    // Control changes travel from the controller to the link, so the device ignores one sent back
    // to it, even with a pot's number.
    pl::ControllerDevice device;
    EXPECT_EQ(device.receive(juce::MidiMessage::controllerEvent(15, 70, 3)), Received::ignored);
}

} // namespace
