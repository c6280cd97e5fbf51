/*
 * Holds one lazily opened X display connection; a failed open stays null, so the next get() tries
 * again.
 */
#include "XConnection.h"

#include <X11/Xlib.h>

namespace hv
{
    XConnection::~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (static_cast<Display*> (display));
    }

    void* XConnection::get()
    {
        if (display == nullptr)
            display = XOpenDisplay (nullptr);

        return display;
    }
} // namespace hv
