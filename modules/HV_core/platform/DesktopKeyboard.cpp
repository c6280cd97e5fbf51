#include "DesktopKeyboard.h"

#include <X11/Xlib.h>

namespace hv
{
    namespace
    {
        // A window that went away between two calls must not end the program.
        int ignoreError (Display*, XErrorEvent*)
        {
            return 0;
        }

        bool isInside (Display* display, Window window, Window container)
        {
            for (auto w = window; w != 0;)
            {
                if (w == container)
                    return true;

                Window root = 0, parent = 0;
                Window* children = nullptr;
                unsigned int count = 0;
                if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
                    return false;
                if (children != nullptr)
                    XFree (children);
                w = parent == root ? 0 : parent;
            }

            return false;
        }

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
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        const auto previousHandler = XSetErrorHandler (ignoreError);
        const auto own = (Window)ownWindow;

        Window focused = 0;
        int revertTo = 0;
        XGetInputFocus (display, &focused, &revertTo);
        if (focused == PointerRoot)
            focused = windowUnderPointer (display);

        const auto elsewhere =
            focused != None && focused != DefaultRootWindow (display) && !isInside (display, focused, own);

        XSync (display, False);
        XSetErrorHandler (previousHandler);
        XCloseDisplay (display);
        return elsewhere;
    }
} // namespace hv
