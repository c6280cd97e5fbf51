#pragma once

#include "XConnection.h"

namespace hv
{
    /** Keeps the keyboard with the host of a plug-in editor.

        The framework's X11 window gives the plug-in's own window the keyboard focus on every button
        press, before any component sees the click, so after one click on a knob the host's Space and
        shortcuts go to the plug-in instead. The editor notes which window has the keyboard while the
        pointer moves over it (noteFocus) and, after a click, hands the keyboard back to that window
        when its own window took it (giveBack). Without a display both do nothing. Message thread. */
    class HostKeyboard
    {
    public:
        /** Notes the window that has the keyboard now, unless it is `ownWindow` (the editor's native
            window handle), a window inside it, or nobody's (the root). */
        void noteFocus (void* ownWindow);

        /** When `ownWindow` or a window inside it has the keyboard, or nobody has it (a popup window of
            ours that had it has gone, and the server passed it to the root), gives it back to the
            window noted last while it still shows inside the host's top-level window (the one the
            window manager marked, else the outermost), else to that top-level as a window manager
            would: through WM_TAKE_FOCUS when it asks for that, so its toolkit picks its own focus
            window. A keyboard another program holds stays there. */
        void giveBack (void* ownWindow);

    private:
        XConnection display;
        unsigned long noted = 0;
    };
} // namespace hv
