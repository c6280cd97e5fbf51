#include "HostKeyboard.h"

#include <algorithm>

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

        bool isInside (Display* display, Window window, Window container)
        {
            for (auto w = window; w != 0; w = parentOf (display, w))
                if (w == container)
                    return true;

            return false;
        }

        /** The window that has the keyboard, or 0 when nobody has it: none, the pointer's window, or
            the root, where the server puts it when the window that had it goes. */
        Window focusedWindow (Display* display)
        {
            Window focused = 0;
            int revertTo = 0;
            XGetInputFocus (display, &focused, &revertTo);
            return focused == PointerRoot || focused == DefaultRootWindow (display) ? 0 : focused;
        }

        bool isViewable (Display* display, Window window)
        {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
        }

        bool hasProperty (Display* display, Window window, Atom property)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (
                    display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data)
                != Success)
                return false;

            if (data != nullptr)
                XFree (data);

            return type != None;
        }

        /** The host's top-level window that holds `own`: the one a window manager marked with WM_STATE,
            else (no window manager) the outermost one. */
        Window clientOf (Display* display, Window own)
        {
            const auto wmState = XInternAtom (display, "WM_STATE", False);
            Window outermost = 0;

            for (auto w = parentOf (display, own); w != 0; w = parentOf (display, w))
            {
                if (hasProperty (display, w, wmState))
                    return w;

                outermost = w;
            }

            return outermost;
        }

        bool takesFocusItself (Display* display, Window client, Atom takeFocus)
        {
            Atom* protocols = nullptr;
            int count = 0;

            if (XGetWMProtocols (display, client, &protocols, &count) == 0)
                return false;

            const auto found = std::find (protocols, protocols + count, takeFocus) != protocols + count;
            XFree (protocols);
            return found;
        }

        /** Gives the keyboard to a host top-level as a window manager does: a toolkit that asks for
            WM_TAKE_FOCUS passes it on to its own focus window, which its shortcuts listen on. */
        void focusClient (Display* display, Window client)
        {
            const auto takeFocus = XInternAtom (display, "WM_TAKE_FOCUS", False);

            if (!takesFocusItself (display, client, takeFocus))
            {
                XSetInputFocus (display, client, RevertToParent, CurrentTime);
                return;
            }

            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = client;
            event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long)takeFocus;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, client, False, NoEventMask, &event);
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

        if (focused == 0 || isInside (d, focused, own))
        {
            const auto client = clientOf (d, own);

            // The noted window when it is one of the host's inside its top-level; the top-level itself
            // is not where a toolkit listens for keys.
            if (noted != 0 && noted != client && isViewable (d, noted) && isInside (d, noted, client))
                XSetInputFocus (d, noted, RevertToParent, CurrentTime);
            else if (client != 0)
                focusClient (d, client);
        }

        XSync (d, False);
        XSetErrorHandler (previousHandler);
    }
} // namespace hv
