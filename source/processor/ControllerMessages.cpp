#include "processor/ControllerMessages.h"

namespace pl
{
namespace
{
// The controller's manufacturer and device bytes at the start of its SysEx.
constexpr juce::uint8 kSysExId[] = {0x7D, 0x51, 0x56};
// The controller talks on MIDI channel 15 (status 0xBE).
constexpr int kControllerChannel = 15;
} // namespace

bool isControllerMessage(const juce::MidiMessage& message)
{
    if (message.isSysEx())
    {
        // At least six bytes in all, F0 and F7 included.
        const auto* data = message.getSysExData();
        return message.getRawDataSize() >= 6 && message.getSysExDataSize() >= 3 && data[0] == kSysExId[0] &&
               data[1] == kSysExId[1] && data[2] == kSysExId[2];
    }
    if (message.isController() && message.getChannel() == kControllerChannel)
    {
        const int number = message.getControllerNumber();
        return (number >= 2 && number <= 26) || (number >= 70 && number <= 99);
    }
    return false;
}

} // namespace pl
