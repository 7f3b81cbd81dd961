// The framework's windows on a bare X server (a virtual display with no
// window manager) ask for atoms that only a window manager would have made,
// and stop on a BadAtom error when one is missing. Making them on a
// connection of our own, before the framework opens its connection, gives
// the windows the desktop they expect; the connection stays open for the
// program's life, so the server keeps the atoms.

#include <X11/Xlib.h>

namespace
{

bool makeWindowManagerAtoms()
{
    static Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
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
    return true;
}

[[maybe_unused]] const bool made = makeWindowManagerAtoms();

} // namespace
