#pragma once

#include "XConnection.h"

namespace hv
{
    /** Tells a plug-in editor when the host shows its window again.

        Some hosts (Ardour) keep the plug-in's view when the user closes its window: they only hide
        the window that holds it, and show it again, view and all, when the user opens it next time.
        The plug-in is told nothing. Polled with the editor's native window handle on the editor's
        timer, this answers true once each time that window can be seen again after the host hid it.
        A window the window manager minimised or keeps on another desktop (ICCCM's iconic state) was
        not closed, and its return is not counted. Without a display it answers false. Message thread. */
    class HostWindowWatch
    {
    public:
        /** True when `ownWindow` shows now and the host had hidden it since the last call. */
        bool shownAgain (void* ownWindow);

    private:
        XConnection display;
        bool hidden = false;
    };
} // namespace hv
