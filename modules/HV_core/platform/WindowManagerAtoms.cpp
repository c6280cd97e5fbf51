/*
 * Interns a fixed list of window-manager names over a connection opened and closed within the one
 * call, so that later lookups which accept only existing atoms find them.
 */
#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <iterator>

namespace hv
{
    void WindowManagerAtoms::create()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        // The window-manager conventions' names the framework asks for only if they exist. Atoms stay
        // with the server after this connection closes.
        const char* names[] = { "WM_PROTOCOLS",
                                "WM_TAKE_FOCUS",
                                "WM_DELETE_WINDOW",
                                "WM_CHANGE_STATE",
                                "WM_STATE",
                                "_NET_WM_PING",
                                "_NET_WM_WINDOW_TYPE",
                                "_NET_WM_WINDOW_TYPE_NORMAL",
                                "_NET_WM_WINDOW_TYPE_COMBO",
                                "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN",
                                "_NET_WM_STATE_FULLSCREEN",
                                "_NET_WM_STATE_SKIP_TASKBAR",
                                "_NET_WM_STATE_ABOVE",
                                "_NET_WM_ALLOWED_ACTIONS",
                                "_NET_WM_ACTION_RESIZE",
                                "_NET_WM_ACTION_FULLSCREEN",
                                "_NET_WM_ACTION_MINIMIZE",
                                "_NET_WM_ACTION_CLOSE",
                                "_NET_FRAME_EXTENTS",
                                "_MOTIF_WM_HINTS" };

        // Has one slot per name because XInternAtoms writes an atom for each; the values go
        // unused, as creating the atoms is the purpose.
        Atom atoms[std::size (names)] {};
        // False for only_if_exists makes the server create the names it lacks and return the
        // others unchanged, so a repeated call adds nothing. The cast only satisfies Xlib's
        // non-const signature.
        XInternAtoms (display, const_cast<char**> (names), (int)std::size (names), False, atoms);
        XCloseDisplay (display);
    }
} // namespace hv
