#pragma once

namespace hv
{
    /** The names a window gives the window manager (its protocols, type, state, and whether it wants a
        frame) are atoms of the X server. The framework looks most of them up only if they exist, so on
        a display where no window manager has run yet it leaves them out of its windows: a window
        manager that starts later then frames the window a second time around its own title bar, and
        its close button kills the program instead of asking it to quit. Creating them first, as every
        window manager does, gives the windows their full description. */
    namespace WindowManagerAtoms
    {
        /** Creates the atoms on the display of DISPLAY; does nothing without one. Call before the
            framework first opens the display. */
        void create();
    } // namespace WindowManagerAtoms
} // namespace hv
