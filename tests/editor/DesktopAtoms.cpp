// A bare virtual display has no window manager, so the atoms a desktop
// announces (window types, allowed actions, the WM protocols) do not exist
// there, and the framework, which only looks those atoms up, would hand
// the X server a window property named by atom 0 and be stopped by Xlib's
// default error handler. Interning them first gives the test windows the
// desktop they expect. The connection stays open for the program's life,
// so the server keeps the atoms.

#include <X11/Xlib.h>

namespace pl::test
{

void prepareDesktopAtoms()
{
    static Display* display = nullptr;
    if (display != nullptr) return;
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const char* names[] = {"KWM_WIN_DECORATION",
                           "WM_CHANGE_STATE",
                           "WM_DELETE_WINDOW",
                           "WM_PROTOCOLS",
                           "WM_STATE",
                           "WM_TAKE_FOCUS",
                           "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                           "_MOTIF_WM_HINTS",
                           "_NET_FRAME_EXTENTS",
                           "_NET_WM_ALLOWED_ACTIONS",
                           "_NET_WM_PING",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_FULLSCREEN",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_COMBO",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WORKAREA",
                           "_WIN_HINTS"};
    for (const char* name : names)
        XInternAtom(display, name, False);
    XSync(display, False);
}

} // namespace pl::test

namespace
{

// The framework looks the atoms up once, when its display connection opens
// (the test environment's set-up): intern them before that, at start-up.
[[maybe_unused]] const bool prepared = (pl::test::prepareDesktopAtoms(), true);

} // namespace
