#pragma once

// The controller's buttons, its encoder and the main display's menu: what
// each press, turn and click does to the surface's state (page, bank, mode,
// browsing, overlays), to the parameters and to the patch, whose operations
// it posts to the message thread.
//
// It works through the surface's public calls, as a tool could.
//
// Threads: the device's input arrives on the MIDI input thread, the
// editor's replica on the message thread, controller messages routed
// through the host on the surface thread. Every call writes only atomics,
// the overlay (under its lock) or parameters through the host, and posts
// patch operations; menuCursor and saveOverwrite may be read from any thread.

#include "surface/SurfaceHost.h"

#include <atomic>

namespace pl
{

class Surface;

class SurfaceControls
{
public:
    SurfaceControls(Surface& surface, SurfaceHost& host) : surface(surface), host(host) {}

    void encoder(int steps); // positive: clockwise
    void encoderClick();
    void button(int number, bool down); // buttons 2-24

    int menuCursor() const noexcept { return cursor.load(); }
    int saveOverwrite() const noexcept { return overwriteChoice.load(); }

private:
    void browseBy(int steps, double timeMs);
    void menuClick(double timeMs);
    void stepSection(int section);
    void buttonPressed(int number, double timeMs);
    void buttonReleased(int number, double timeMs);

    Surface& surface;
    SurfaceHost& host;
    std::atomic<int> cursor{0}, overwriteChoice{0};
    // When MUTATE and UNDO went down (surface clock), -1 when not held.
    std::atomic<double> mutatePressed{-1.0}, undoPressed{-1.0};
};

} // namespace pl
