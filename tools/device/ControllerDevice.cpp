/*
 * Models the device end of the link in two halves. Incoming messages go through receive to
 * receiveSysEx, which unpacks a display row into its frame, counts a heartbeat, or counts the
 * message as ignored. The outgoing half is static functions that build messages from their
 * arguments alone and leave frames and counters untouched.
 */
#include "device/ControllerDevice.h"

#include <algorithm>

namespace pl
{

void unpackRow(const std::uint8_t* packed, std::uint8_t* row) noexcept
{
    // Each group is a byte of top bits, then up to seven bytes of low bits, which keeps SysEx data
    // below 0x80. A row makes 18 full groups and one of two: 18 x 8 + 3 = 147 bytes.
    for (int start = 0; start < kRowBytes; start += kRowGroupSize)
    {
        const int count = std::min(kRowGroupSize, kRowBytes - start);
        const std::uint8_t topBits = packed[0];
        // Bit k of the first byte belongs to byte k of the group: 0x05 sets the top bit of bytes 0
        // and 2.
        for (int k = 0; k < count; ++k)
            row[start + k] = (std::uint8_t)(packed[1 + k] | (((topBits >> k) & 1) << 7));
        packed += 1 + count;
    }
}

ControllerDevice::Received ControllerDevice::receive(const juce::MidiMessage& message)
{
    if (!message.isSysEx())
    {
        ++ignored;
        return Received::ignored;
    }
    return receiveSysEx(message.getSysExData(), message.getSysExDataSize());
}

ControllerDevice::Received ControllerDevice::receiveSysEx(const std::uint8_t* data, int size)
{
    // Null and size are tested first, because the id comparison and data[3] read without a check
    // of their own.
    const bool ours = data != nullptr && size >= kControllerSysExHeaderSize &&
                      std::equal(std::begin(kControllerSysExId), std::end(kControllerSysExId), data) &&
                      std::none_of(data, data + size, [](std::uint8_t b) { return b >= 0x80; });
    if (ours && data[3] == kHeartbeatCommand && size == kControllerSysExHeaderSize)
    {
        ++heartbeats;
        return Received::heartbeat;
    }
    // Size and isValidRow are tested before the write, as display and page index straight into
    // frames; page 3 starts at byte 384.
    if (ours && data[3] == kDisplayRowCommand && size == kDisplayRowMessageSize &&
        isValidRow(data[4], data[5]))
    {
        unpackRow(data + 6, frames[data[4]].data() + data[5] * kRowBytes);
        ++rows;
        return Received::row;
    }
    ++ignored;
    return Received::ignored;
}

juce::MidiMessage ControllerDevice::pot(int pot, int value)
{
    return juce::MidiMessage::controllerEvent(kControllerChannel,
                                              kFirstPotController + std::clamp(pot, 0, kNumPots - 1),
                                              std::clamp(value, 0, 127));
}

juce::MidiMessage ControllerDevice::button(int number, bool pressed)
{
    return juce::MidiMessage::controllerEvent(
        kControllerChannel, std::clamp(number, kFirstButtonController, kLastButtonController),
        pressed ? 127 : 0);
}

juce::MidiMessage ControllerDevice::encoderTurn(int steps)
{
    // 64 means no movement and forward counts down from it: +1 sends 63, +63 sends 1, -63 sends
    // 127.
    return juce::MidiMessage::controllerEvent(kControllerChannel, kEncoderTurnController,
                                              64 - std::clamp(steps, -63, 63));
}

juce::MidiMessage ControllerDevice::encoderClick()
{
    return juce::MidiMessage::controllerEvent(kControllerChannel, kEncoderPushController, 127);
}

juce::MidiMessage ControllerDevice::potPositions(const std::vector<int>& values)
{
    std::vector<std::uint8_t> data(std::begin(kControllerSysExId), std::end(kControllerSysExId));
    data.push_back(kPotPositionsCommand);
    // Values past the thirtieth are dropped; an empty list still makes a message of id and
    // command.
    for (std::size_t i = 0; i < values.size() && i < (std::size_t)kNumPots; ++i)
        data.push_back((std::uint8_t)std::clamp(values[i], 0, 127));
    return juce::MidiMessage::createSysExMessage(data.data(), (int)data.size());
}

juce::MidiMessage ControllerDevice::redrawRequest()
{
    const std::uint8_t data[] = {kControllerSysExId[0], kControllerSysExId[1], kControllerSysExId[2],
                                 kRedrawRequestCommand};
    return juce::MidiMessage::createSysExMessage(data, (int)sizeof(data));
}

} // namespace pl
