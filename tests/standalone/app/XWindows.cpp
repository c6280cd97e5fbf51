/*
 * Asks the X server directly which windows exist, how they are stacked, titled, focused or
 * minimised, and sends it synthetic key and wheel input. Every query or action works over its own
 * short-lived connection, closed on return; window ids are server-wide, so an id from one call can
 * be passed to the next. OtherProgramWindow instead keeps its connection for as long as its window
 * lives. When no display can be opened, the functions answer false, 0 or an empty list, which
 * callers cannot tell from a genuine negative. Functions that inspect windows which may vanish
 * swap in a process-wide error handler and put the former one back before returning.
 */
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace app_test
{
    namespace
    {
        struct DisplayCloser
        {
            // unique_ptr skips the deleter for null, so a failed XOpenDisplay needs no special
            // case.
            void operator() (Display* display) const { XCloseDisplay (display); }
        };
        using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

        // Stands in for Xlib's default handler, which ends the process on a protocol error such as
        // BadWindow. With it installed, the failing call just reports failure through its return
        // value. The handler applies to every connection in the process, so it should stay in
        // place only briefly.
        int ignoreErrors (Display*, XErrorEvent*)
        {
            return 0;
        }

        /** A property of 32-bit items (windows, states) of a window, or nothing when it is missing. */
        std::vector<unsigned long> windowListProperty (Display* display, Window window, const char* name, Atom type)
        {
            std::vector<unsigned long> result;
            Atom actualType = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;

            // The length is counted in 32-bit units, so at most 4096 items are read. A property of
            // another type still succeeds but with a count of 0, which gives an empty result just
            // like a missing one.
            if (XGetWindowProperty (display,
                                    window,
                                    XInternAtom (display, name, False),
                                    0,
                                    4096,
                                    False,
                                    type,
                                    &actualType,
                                    &format,
                                    &count,
                                    &remaining,
                                    &data)
                    == Success
                && data != nullptr)
            {
                if (format == 32)
                {
                    // Xlib hands 32-bit items over as longs.
                    const auto* items = reinterpret_cast<const unsigned long*> (data);
                    // Copied out before XFree releases the buffer. Where long has 8 bytes, two
                    // items fill 16 bytes here although the format says 32 bits.
                    result.assign (items, items + count);
                }
                XFree (data);
            }
            return result;
        }

        // An unnamed or vanished window gives an empty string. The length is passed along because
        // nitems counts the bytes of the value.
        juce::String titleOf (Display* display, Window window)
        {
            juce::String title;
            XTextProperty name {};
            if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
            {
                title = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int)name.nitems);
                XFree (name.value);
            }
            return title;
        }
    } // namespace

    // Looks only at direct children of the root, so a window that a window manager has put inside
    // a frame is not listed itself; its frame is. XQueryTree reports children from bottom to top,
    // and the result keeps that order.
    std::vector<TopLevelWindow> viewableTopLevelWindows()
    {
        std::vector<TopLevelWindow> result;
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return result;

        // Windows may go while they are looked at.
        auto* previous = XSetErrorHandler (ignoreErrors);

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes {};
                // A zero return means the window went after XQueryTree listed it; it is skipped
                // like an unmapped one.
                if (XGetWindowAttributes (display.get(), children[i], &attributes) == 0
                    || attributes.map_state != IsViewable)
                    continue;

                TopLevelWindow w;
                w.id = children[i];
                // Position is relative to the parent, which is the root here, so these are screen
                // coordinates.
                w.area = { attributes.x, attributes.y, attributes.width, attributes.height };

                // JUCE names its windows in UTF8_STRING, which XFetchName does not return.
                w.title = titleOf (display.get(), children[i]);
                result.push_back (w);
            }
            if (children != nullptr)
                XFree (children);
        }

        // Errors arrive asynchronously. The round trip brings in those still under way while
        // ignoreErrors is installed; restoring first could let one reach the former handler.
        XSync (display.get(), False);
        XSetErrorHandler (previous);
        return result;
    }

    // Titles must match exactly, and all windows sharing one are returned.
    std::vector<TopLevelWindow> windowsTitled (const juce::String& title)
    {
        std::vector<TopLevelWindow> result;
        for (auto& w : viewableTopLevelWindows())
            if (w.title == title)
                result.push_back (w);
        return result;
    }

    // Only the keycode is sent, with no modifiers: a keysym for a capital letter presses the same
    // key as the small one. True means the events were sent, not that a window handled them.
    bool pressKey (unsigned long keysym)
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return false;

        // Zero means that no key of the current layout produces the keysym.
        const auto code = XKeysymToKeycode (display.get(), (KeySym)keysym);
        if (code == 0)
            return false;

        XTestFakeKeyEvent (display.get(), code, True, CurrentTime);
        XTestFakeKeyEvent (display.get(), code, False, CurrentTime);
        XFlush (display.get());
        return true;
    }

    bool scrollAt (juce::Point<int> position, int notches)
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return false;

        // Wheel events go to the window under the pointer, so the pointer has to be there first.
        XTestFakeMotionEvent (display.get(), DefaultScreen (display.get()), position.x, position.y, CurrentTime);
        XSync (display.get(), False);
        // X reports the wheel as buttons 4 (up) and 5 (down).
        const auto button = notches > 0 ? 4u : 5u;
        for (int i = 0; i < std::abs (notches); ++i)
        {
            XTestFakeButtonEvent (display.get(), button, True, CurrentTime);
            XTestFakeButtonEvent (display.get(), button, False, CurrentTime);
            XSync (display.get(), False);
        }
        return true;
    }

    bool windowManagerRuns()
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return false;

        // The property outlives a manager that ended; the window it names does not.
        const auto check = windowListProperty (
            display.get(), DefaultRootWindow (display.get()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (check.empty())
            return false;

        // Asking about a destroyed window raises BadWindow, which is the expected answer when the
        // manager has ended.
        auto* previous = XSetErrorHandler (ignoreErrors);
        XWindowAttributes attributes {};
        const auto exists = XGetWindowAttributes (display.get(), (Window)check.front(), &attributes) != 0;
        XSync (display.get(), False);
        XSetErrorHandler (previous);
        return exists;
    }

    // The list is kept on the root by the window manager, from bottom to top, and holds client
    // windows rather than their frames. Without such a manager it is empty.
    std::vector<unsigned long> managedStacking()
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return {};
        return windowListProperty (
            display.get(), DefaultRootWindow (display.get()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    }

    std::vector<unsigned long> managedWindowsTitled (const juce::String& title)
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return {};

        // A listed window may be destroyed before its title is read; it then has an empty title
        // instead of ending the process.
        auto* previous = XSetErrorHandler (ignoreErrors);
        std::vector<unsigned long> result;
        for (auto w : windowListProperty (
                 display.get(), DefaultRootWindow (display.get()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
            if (titleOf (display.get(), (Window)w) == title)
                result.push_back (w);
        XSync (display.get(), False);
        XSetErrorHandler (previous);
        return result;
    }

    unsigned long activeWindow()
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return 0;
        const auto active =
            windowListProperty (display.get(), DefaultRootWindow (display.get()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        // The property may also hold 0 itself when no window is active.
        return active.empty() ? 0 : active.front();
    }

    bool isMinimised (unsigned long window)
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return false;

        auto* previous = XSetErrorHandler (ignoreErrors);
        const auto wmState = XInternAtom (display.get(), "WM_STATE", False);
        // WM_STATE is both the name and the type of the property. Its first item is the state, so
        // a window that is withdrawn and has no such property counts as not minimised.
        const auto state = windowListProperty (display.get(), (Window)window, "WM_STATE", wmState);
        XSync (display.get(), False);
        XSetErrorHandler (previous);
        return !state.empty() && state.front() == IconicState;
    }

    // XIconifyWindow only sends a request to the root for the window manager to act on. True means
    // it was sent; isMinimised tells whether it has taken effect.
    bool minimise (unsigned long window)
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return false;

        const auto sent = XIconifyWindow (display.get(), (Window)window, DefaultScreen (display.get())) != 0;
        XFlush (display.get());
        return sent;
    }

    std::vector<unsigned long> frameExtents (unsigned long window)
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return {};

        auto* previous = XSetErrorHandler (ignoreErrors);
        // The four items come in the order left, right, top, bottom; the list is empty when the
        // property is not set.
        const auto extents = windowListProperty (display.get(), (Window)window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        XSync (display.get(), False);
        XSetErrorHandler (previous);
        return extents;
    }

    bool takesProtocol (unsigned long window, const char* protocol)
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return false;

        auto* previous = XSetErrorHandler (ignoreErrors);
        Atom* protocols = nullptr;
        int count = 0;
        auto found = false;
        if (XGetWMProtocols (display.get(), (Window)window, &protocols, &count) != 0)
        {
            const auto wanted = XInternAtom (display.get(), protocol, False);
            // An atom is the same number for every client of the server, so comparing values is
            // enough.
            found = std::find (protocols, protocols + count, wanted) != protocols + count;
            XFree (protocols);
        }
        XSync (display.get(), False);
        XSetErrorHandler (previous);
        return found;
    }

    // The separate connection makes the server treat this window as belonging to another client
    // than the rest of the process.
    OtherProgramWindow::OtherProgramWindow (juce::Rectangle<int> area)
        : display (XOpenDisplay (nullptr))
    {
        auto* d = static_cast<Display*> (display);
        if (d == nullptr)
            return;

        window = XCreateSimpleWindow (d,
                                      DefaultRootWindow (d),
                                      area.getX(),
                                      area.getY(),
                                      (unsigned)area.getWidth(),
                                      (unsigned)area.getHeight(),
                                      0,
                                      0,
                                      0xffffff);
        XMapWindow (d, window);
        XSync (d, False);

        // Mapping is done once the server says the window shows; only then does it take the keyboard.
        for (int tries = 0; tries < 200; ++tries)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (d, window, &attributes) != 0 && attributes.map_state == IsViewable)
                break;
            juce::Thread::sleep (10);
        }
        XSetInputFocus (d, window, RevertToParent, CurrentTime);
        // Ensures the server has handled the focus request before the constructor returns.
        XSync (d, False);
    }

    OtherProgramWindow::~OtherProgramWindow()
    {
        if (auto* d = static_cast<Display*> (display))
        {
            // The window goes before the connection it was created on; with a null display there
            // is neither.
            XDestroyWindow (d, window);
            XCloseDisplay (d);
        }
    }

    unsigned long keyboardFocus()
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return 0;

        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display.get(), &focused, &revert);
        // Besides a window id this can be the special values None (0) or PointerRoot (1).
        return focused;
    }
} // namespace app_test
