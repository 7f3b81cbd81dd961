#pragma once

// What the on-screen replica of the controller needs from the rest of the
// program, as two small interfaces, so the widgets neither know the surface
// nor the processor: the editor adapts its surface and processor to them
// (each call is one forwarding line), and the tests drive the widgets with
// fakes.
//
// Every call comes from the message thread.

#include "surface/ControllerLayout.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace pl
{

// The frames the surface draws for the sixteen displays and publishes after
// each pass: display 15 is the main display (128 x 64, 1024 bytes), the
// others are 128 x 32 (512 bytes). A frame is in the displays' page format:
// byte page * 128 + x, bit n is row 8 * page + n, a set bit is lit.
//
// Over a surface that hands out all sixteen frames in one copy
// (Surface::copyFrames and getFrameCounter), the adapter keeps that copy and
// takes a new one when the counter has moved since:
//
//     std::uint64_t frameCounter() const noexcept override { return surface.getFrameCounter(); }
//     void copyFrame(int display, std::uint8_t* to, std::size_t bytes) const override
//     {
//         if (const auto now = surface.getFrameCounter(); !copied || now != copiedAt)
//             surface.copyFrames(all), copiedAt = now, copied = true;
//         std::memcpy(to, all[(size_t) display].data(), bytes);
//     }
//
// (A publication between reading the counter and copying only means the copy
// is newer than its counter says; the next look copies again.)
class ReplicaFrames
{
public:
    virtual ~ReplicaFrames() = default;

    // Incremented after every publication; unchanged means no frame changed.
    virtual std::uint64_t frameCounter() const noexcept = 0;

    // Copies the first `bytes` bytes (at most 1024) of a display's published
    // frame, under the lock that guards the publication. display is 0-15.
    virtual void copyFrame(int display, std::uint8_t* destination, std::size_t bytes) const = 0;
};

// The controls' side: the surface's state a knob shows and the operations
// the knobs, buttons and encoder drive, the same ones the hardware drives.
class ReplicaControls
{
public:
    virtual ~ReplicaControls() = default;

    // Surface state.
    virtual int potTarget(int pot) const = 0;   // a parameter index, or a special target (ControllerLayout.h)
    virtual float potNorm(int pot) const = 0;   // the position the pot's value corresponds to, 0-1
    virtual int potPosition(int pot) const = 0; // the physical pot's last position 0-127, -1 unknown
    virtual int takeoverMode() const = 0;       // 0 JUMP, 1 SCALE, 2 PICKUP
    virtual int currentPage() const = 0;        // index into pl::pages()

    // The current patch.
    virtual juce::String patchName() const = 0;
    virtual int patchCategory() const = 0;               // 0-16
    virtual juce::String macroName(int macro) const = 0; // macro 0-9

    // Parameters, by table position, in plain values.
    virtual float parameterValue(int parameter) const = 0;
    virtual void setParameterValue(int parameter, float plainValue) = 0;
    virtual void beginGesture(int parameter) = 0;
    virtual void endGesture(int parameter) = 0;

    // Surface operations.
    virtual void claim() = 0; // make this instance the one that owns the controller
    virtual void guiSetPot(int pot, float normalised, bool gesture) = 0;
    virtual void encoder(int steps) = 0;
    virtual void encoderClick() = 0;
    virtual void button(int number, bool down) = 0;
};

} // namespace pl
