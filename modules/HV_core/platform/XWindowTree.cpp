/*
 * Asks the X server afresh on each call, with isInside climbing through parentOf until it meets
 * the container or runs out of parents. The guard class swaps Xlib's error handler, which is one
 * per process, so nested guards must end in reverse order.
 */
#include "XWindowTree.h"

namespace hv::xtree
{
    namespace
    {
        int ignoreError (Display*, XErrorEvent*)
        {
            return 0;
        }
    } // namespace

    Window parentOf (Display* display, Window window)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        // Reporting the root as 0 ends a climb at the outermost window below it.
        return parent == root ? 0 : parent;
    }

    bool isInside (Display* display, Window window, Window container)
    {
        for (auto w = window; w != 0; w = parentOf (display, w))
            if (w == container)
                return true;

        return false;
    }

    bool isViewable (Display* display, Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    IgnoredErrors::IgnoredErrors (Display* d)
        : display (d)
        , previous (XSetErrorHandler (ignoreError))
    {
    }

    IgnoredErrors::~IgnoredErrors()
    {
        // Errors arrive late, so pending ones must be drained before the previous handler returns.
        XSync (display, False);
        XSetErrorHandler (previous);
    }
} // namespace hv::xtree
