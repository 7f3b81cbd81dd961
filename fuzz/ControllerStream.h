#pragma once

// The input formats of the controller targets, shared with the seed
// generator so that seeds are real sessions with the controller.
//
// fuzz_controller_midi: commands until the input ends: a message from the
// device through the link's ports, the same through the host's MIDI, a pass
// of the surface's loop after some milliseconds, the device pulled out or
// plugged in, or the message thread's queue run.
//
// fuzz_surface_script: the controls of the public surface interface, waits
// on the surface's thread, and patch loads and state restores from the
// message thread, until the input ends.
//
// fuzz_owner_file: a few bytes saying how the instances arbitrate, then the
// owner file's bytes (with stand-ins for the instances' ids and times).

#include "FuzzSupport.h"

#include "device/ControllerDevice.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace pl::fuzz::controller
{

inline constexpr int kMaxRaw = 600; // any bytes, a long SysEx among them
inline constexpr int kMaxSysExData = 300;
inline constexpr int kMaxStepMs = 2000;

enum Command : int
{
    kFromDevice = 0,
    kFromHost = 1,
    kStep = 2,
    kPlug = 3,
    kDispatch = 4,
    kNumCommands = 5
};

enum MessageKind : int
{
    kRaw = 0,         // length, then that many bytes as one message
    kOurSysEx = 1,    // F0 7D 51 56, a command, data of any bytes, F7 or not
    kChannel15 = 2,   // a control change on the controller's channel
    kDeviceModel = 3, // what the device model makes: pot, button, encoder, positions, redraw
    kNumKinds = 4
};

enum DeviceControl : int
{
    kPot = 0,
    kButton = 1,
    kTurn = 2,
    kClick = 3,
    kPositions = 4,
    kRedraw = 5,
    kNumControls = 6
};

// Reads one message's bytes, as they arrive in a port.
inline std::vector<std::uint8_t> readMessage(ByteReader& in)
{
    std::vector<std::uint8_t> bytes;
    switch (in.range(0, kNumKinds - 1))
    {
        case kRaw:
            bytes = in.bytes((size_t)in.range(1, kMaxRaw));
            break;
        case kOurSysEx:
        {
            bytes = {0xf0, kControllerSysExId[0], kControllerSysExId[1], kControllerSysExId[2], in.u8()};
            const auto data = in.bytes((size_t)in.range(0, kMaxSysExData));
            bytes.insert(bytes.end(), data.begin(), data.end());
            if (in.u8() < 224) bytes.push_back(0xf7);
            break;
        }
        case kChannel15:
            bytes = {0xbe, (std::uint8_t)(in.u8() & 0x7f), (std::uint8_t)(in.u8() & 0x7f)};
            break;
        default:
        {
            juce::MidiMessage m;
            switch (in.range(0, kNumControls - 1))
            {
                case kPot:
                    m = ControllerDevice::pot(in.u8(), in.u8());
                    break;
                case kButton:
                    m = ControllerDevice::button(in.u8(), (in.u8() & 1) != 0);
                    break;
                case kTurn:
                    m = ControllerDevice::encoderTurn((int)(std::int8_t)in.u8());
                    break;
                case kClick:
                    m = ControllerDevice::encoderClick();
                    break;
                case kPositions:
                {
                    std::vector<int> values;
                    for (int n = in.range(0, 40); n > 0; --n)
                        values.push_back(in.u8());
                    m = ControllerDevice::potPositions(values);
                    break;
                }
                default:
                    m = ControllerDevice::redrawRequest();
                    break;
            }
            bytes.assign(m.getRawData(), m.getRawData() + m.getRawDataSize());
            break;
        }
    }
    if (bytes.empty()) bytes.push_back(0xf8); // a port never delivers nothing
    return bytes;
}

// The writing side, for the seeds: a message the device model made.
inline void writeDeviceMessage(ByteWriter& out, DeviceControl control, int a = 0, int b = 0)
{
    out.range(0, kNumKinds - 1, kDeviceModel);
    out.range(0, kNumControls - 1, control);
    if (control == kPot || control == kButton)
    {
        out.u8(a);
        out.u8(b);
    }
    if (control == kTurn) out.u8(a & 0xff);
}

namespace script
{

enum Op : int
{
    kPotOp = 0,     // pot, value
    kButtonOp = 1,  // number, down
    kEncoderOp = 2, // steps
    kClickOp = 3,
    kGuiPotOp = 4,    // pot, any float, gesture
    kWaitOp = 5,      // ms, then one pass of the surface's thread
    kLoadOp = 6,      // category, index
    kRestoreOp = 7,   // a state kept earlier, or bytes
    kKeepStateOp = 8, // keeps the processor's state for a later restore
    kPageOp = 9,      // selectPage, setBank or setTakeover
    kDeviceOp = 10,   // a message from the device, on this thread
    kDispatchOp = 11, // runs the message thread's queue
    kNumOps = 12
};

inline constexpr int kMaxWaitMs = 5000;
inline constexpr int kKeptStates = 4;
inline constexpr int kMaxStateBytes = 2048;

} // namespace script

namespace owner
{

// Stand-ins the target replaces in the file's bytes before writing it: the
// id of instance 0 and 1 of this process, the link's time now and 5 s ago.
inline constexpr const char* kId0 = "@ID0@";
inline constexpr const char* kId1 = "@ID1@";
inline constexpr const char* kNow = "@NOW@";
inline constexpr const char* kOld = "@OLD@";

enum FileKind : int
{
    kRegular = 0, // the bytes, possibly repeated to several MiB
    kFolder = 1,  // a folder under the file's name
    kPipe = 2,    // a named pipe nobody writes to
    kLink = 3,    // a symbolic link to an endless device
    kMissing = 4,
    kNumFileKinds = 5
};

inline constexpr int kMaxClients = 3;
inline constexpr int kMaxRounds = 6;
inline constexpr int kMaxRepeatMiB = 8;

} // namespace owner

} // namespace pl::fuzz::controller
