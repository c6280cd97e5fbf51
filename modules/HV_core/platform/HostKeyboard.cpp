#include "HostKeyboard.h"

#include <X11/Xlib.h>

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

        bool isInside (Display* display, Window window, Window container)
        {
            for (auto w = window; w != 0; w = parentOf (display, w))
                if (w == container)
                    return true;

            return false;
        }

        Window focusedWindow (Display* display)
        {
            Window focused = 0;
            int revertTo = 0;
            XGetInputFocus (display, &focused, &revertTo);
            return focused == PointerRoot ? 0 : focused;
        }

        bool isViewable (Display* display, Window window)
        {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
        }

        // A window that went away between the two calls must not end the program.
        int ignoreError (Display*, XErrorEvent*)
        {
            return 0;
        }
    } // namespace

    HostKeyboard::~HostKeyboard()
    {
        if (display != nullptr)
            XCloseDisplay (asDisplay (display));
    }

    bool HostKeyboard::connect()
    {
        // A connection of our own: the framework's is not reachable, and focus is the server's anyway.
        if (display == nullptr)
            display = XOpenDisplay (nullptr);

        return display != nullptr;
    }

    void HostKeyboard::noteFocus (void* ownWindow)
    {
        if (ownWindow == nullptr || !connect())
            return;

        auto* d = asDisplay (display);
        const auto previousHandler = XSetErrorHandler (ignoreError);
        const auto focused = focusedWindow (d);

        if (focused != 0 && !isInside (d, focused, (Window)ownWindow))
            noted = focused;

        XSync (d, False);
        XSetErrorHandler (previousHandler);
    }

    void HostKeyboard::giveBack (void* ownWindow)
    {
        if (ownWindow == nullptr || !connect())
            return;

        auto* d = asDisplay (display);
        const auto previousHandler = XSetErrorHandler (ignoreError);
        const auto own = (Window)ownWindow;
        const auto focused = focusedWindow (d);

        if (focused != 0 && isInside (d, focused, own))
        {
            auto target = noted != 0 && isViewable (d, noted) ? (Window)noted : 0;

            // Nothing noted: the top-level window that holds ours, the host's plug-in window.
            if (target == 0)
                for (auto w = parentOf (d, own); w != 0; w = parentOf (d, w))
                    target = w;

            if (target != 0)
                XSetInputFocus (d, target, RevertToParent, CurrentTime);
        }

        XSync (d, False);
        XSetErrorHandler (previousHandler);
    }
} // namespace hv
