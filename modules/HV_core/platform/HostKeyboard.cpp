#include "HostKeyboard.h"

#include "XWindowTree.h"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace hv
{
    namespace
    {
        /** The window that has the keyboard, or 0 when nobody has it: none, the pointer's window, or
            the root, where the server puts it when the window that had it goes. */
        Window focusedWindow (Display* display)
        {
            Window focused = 0;
            int revertTo = 0;
            XGetInputFocus (display, &focused, &revertTo);
            return focused == PointerRoot || focused == DefaultRootWindow (display) ? 0 : focused;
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

            for (auto w = xtree::parentOf (display, own); w != 0; w = xtree::parentOf (display, w))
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
    } // namespace

    void HostKeyboard::noteFocus (void* ownWindow)
    {
        if (ownWindow == nullptr)
            return;

        auto* d = static_cast<Display*> (display.get());
        if (d == nullptr)
            return;

        const xtree::IgnoredErrors ignored (d);
        const auto focused = focusedWindow (d);

        if (focused != 0 && !xtree::isInside (d, focused, (Window)ownWindow))
            noted = focused;
    }

    void HostKeyboard::giveBack (void* ownWindow)
    {
        if (ownWindow == nullptr)
            return;

        auto* d = static_cast<Display*> (display.get());
        if (d == nullptr)
            return;

        const xtree::IgnoredErrors ignored (d);
        const auto own = (Window)ownWindow;
        const auto focused = focusedWindow (d);

        if (focused == 0 || xtree::isInside (d, focused, own))
        {
            const auto client = clientOf (d, own);

            // The noted window when it is one of the host's inside its top-level; the top-level itself
            // is not where a toolkit listens for keys.
            if (noted != 0 && noted != client && xtree::isViewable (d, noted) && xtree::isInside (d, noted, client))
                XSetInputFocus (d, noted, RevertToParent, CurrentTime);
            else if (client != 0)
                focusClient (d, client);
        }
    }
} // namespace hv
