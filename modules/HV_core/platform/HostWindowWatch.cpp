#include "HostWindowWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hv
{
    namespace
    {
        Display* asDisplay (void* display)
        {
            return static_cast<Display*> (display);
        }

        /** The parent of a window, or 0 at the root or on an error. */
        Window parentOf (Display* display, Window window)
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return 0;

            if (children != nullptr)
                XFree (children);

            return parent == root ? 0 : parent;
        }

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
            for (auto w = parentOf (display, own); w != 0; w = parentOf (display, w))
                if (wmStateOf (display, w) == IconicState)
                    return true;

            return false;
        }

        bool isViewable (Display* display, Window window)
        {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
        }

        // A window that went away between two calls must not end the program.
        int ignoreError (Display*, XErrorEvent*)
        {
            return 0;
        }
    } // namespace

    HostWindowWatch::~HostWindowWatch()
    {
        if (display != nullptr)
            XCloseDisplay (asDisplay (display));
    }

    bool HostWindowWatch::connect()
    {
        // A connection of our own: the framework's is not reachable.
        if (display == nullptr)
            display = XOpenDisplay (nullptr);

        return display != nullptr;
    }

    bool HostWindowWatch::shownAgain (void* ownWindow)
    {
        if (ownWindow == nullptr || !connect())
            return false;

        auto* d = asDisplay (display);
        const auto previousHandler = XSetErrorHandler (ignoreError);
        const auto own = (Window)ownWindow;
        auto shown = false;

        if (isViewable (d, own))
        {
            shown = hidden;
            hidden = false;
        }
        else if (!isIconic (d, own))
        {
            hidden = true;
        }

        XSync (d, False);
        XSetErrorHandler (previousHandler);
        return shown;
    }
} // namespace hv
