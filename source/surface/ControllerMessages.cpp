#include "surface/ControllerMessages.h"

namespace pl
{

bool isControllerMessage(const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();
    if (message.isSysEx())
    {
        // At least six bytes in all, F0 and F7 included: the id and a command.
        const auto* data = message.getSysExData();
        return size >= 6 && message.getSysExDataSize() >= 3 && data[0] == kControllerSysExId[0] &&
               data[1] == kControllerSysExId[1] && data[2] == kControllerSysExId[2];
    }
    // A control change cut short carries no controller number to go by.
    if (size >= 3 && message.isController() && message.getChannel() == kControllerChannel)
    {
        const int number = message.getControllerNumber();
        return (number >= kFirstButtonController && number <= kEncoderPushController) ||
               (number >= kFirstPotController && number < kFirstPotController + kNumPots);
    }
    return false;
}

} // namespace pl
