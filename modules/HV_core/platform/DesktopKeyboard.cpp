/*
 * Asks the X server for the focused window on each call, keeping nothing between calls, and
 * answers true only if that window is neither the root nor inside the caller's own.
 */
#include "DesktopKeyboard.h"

#include "XConnection.h"
#include "XWindowTree.h"

namespace hv
{
    namespace
    {
        Window windowUnderPointer (Display* display)
        {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int mask = 0;
            XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask);
            return child;
        }
    } // namespace

    bool DesktopKeyboard::isHeldElsewhere (void* ownWindow)
    {
        XConnection connection;
        auto* display = static_cast<Display*> (connection.get());
        if (display == nullptr)
            return false;

        const xtree::IgnoredErrors ignored (display);
        const auto own = (Window)ownWindow;

        Window focused = 0;
        int revertTo = 0;
        XGetInputFocus (display, &focused, &revertTo);
        // PointerRoot is a marker, not a window, so it must be resolved before the tests below.
        // Over the bare root the pointer has no child window, which gives None and so false.
        if (focused == PointerRoot)
            focused = windowUnderPointer (display);

        return focused != None && focused != DefaultRootWindow (display) && !xtree::isInside (display, focused, own);
    }
} // namespace hv
