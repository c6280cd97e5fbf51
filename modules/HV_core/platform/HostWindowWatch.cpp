#include "HostWindowWatch.h"

#include "XWindowTree.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace hv
{
    namespace
    {
        /** The ICCCM state a window manager gave a top-level window; WithdrawnState when none. */
        long wmStateOf (Display* display, Window window)
        {
            const auto wmState = XInternAtom (display, "WM_STATE", False);
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (
                    display, window, wmState, 0, 1, False, wmState, &type, &format, &count, &after, &data)
                != Success)
                return WithdrawnState;

            auto state = (long)WithdrawnState;
            if (data != nullptr && format == 32 && count > 0)
                state = reinterpret_cast<long*> (data)[0];
            if (data != nullptr)
                XFree (data);
            return state;
        }

        /** Whether the window manager hid the host's top-level that holds `own` (minimised, or on
            another desktop); false without a window manager, which never marks a window. */
        bool isIconic (Display* display, Window own)
        {
            for (auto w = xtree::parentOf (display, own); w != 0; w = xtree::parentOf (display, w))
                if (wmStateOf (display, w) == IconicState)
                    return true;

            return false;
        }
    } // namespace

    bool HostWindowWatch::shownAgain (void* ownWindow)
    {
        if (ownWindow == nullptr)
            return false;

        auto* d = static_cast<Display*> (display.get());
        if (d == nullptr)
            return false;

        const xtree::IgnoredErrors ignored (d);
        const auto own = (Window)ownWindow;
        auto shown = false;

        if (xtree::isViewable (d, own))
        {
            shown = hidden;
            hidden = false;
        }
        else if (!isIconic (d, own))
        {
            hidden = true;
        }

        return shown;
    }
} // namespace hv
