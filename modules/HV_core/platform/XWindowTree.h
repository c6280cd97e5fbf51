#pragma once

#include <X11/Xlib.h>

// Walks of the X server's window tree shared by the platform's X code. Include only in .cpp files:
// Xlib's macros clash with the framework's names.
namespace hv::xtree
{
    /** The parent of a window, or 0 at the root or on an error. */
    Window parentOf (Display* display, Window window);

    /** Whether `window` is `container` or lies inside it. */
    bool isInside (Display* display, Window window, Window container);

    bool isViewable (Display* display, Window window);

    /** While it lives, X errors on `display` (a window that went away between two calls) are
        ignored instead of ending the program; it waits for the server's answers before it goes. */
    class IgnoredErrors
    {
    public:
        explicit IgnoredErrors (Display* display);
        ~IgnoredErrors();
        IgnoredErrors (const IgnoredErrors&) = delete;
        IgnoredErrors& operator= (const IgnoredErrors&) = delete;

    private:
        Display* display;
        int (*previous) (Display*, XErrorEvent*);
    };
} // namespace hv::xtree
