#include "XWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace app_test
{
    namespace
    {
        struct DisplayCloser
        {
            void operator() (Display* display) const { XCloseDisplay (display); }
        };
        using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

        int ignoreErrors (Display*, XErrorEvent*)
        {
            return 0;
        }
    } // namespace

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
                if (XGetWindowAttributes (display.get(), children[i], &attributes) == 0
                    || attributes.map_state != IsViewable)
                    continue;

                TopLevelWindow w;
                w.id = children[i];
                w.area = { attributes.x, attributes.y, attributes.width, attributes.height };

                // JUCE names its windows in UTF8_STRING, which XFetchName does not return.
                XTextProperty name {};
                if (XGetWMName (display.get(), children[i], &name) != 0 && name.value != nullptr)
                {
                    w.title = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int)name.nitems);
                    XFree (name.value);
                }
                result.push_back (w);
            }
            if (children != nullptr)
                XFree (children);
        }

        XSync (display.get(), False);
        XSetErrorHandler (previous);
        return result;
    }

    std::vector<TopLevelWindow> windowsTitled (const juce::String& title)
    {
        std::vector<TopLevelWindow> result;
        for (auto& w : viewableTopLevelWindows())
            if (w.title == title)
                result.push_back (w);
        return result;
    }

    bool pressKey (unsigned long keysym)
    {
        DisplayPtr display (XOpenDisplay (nullptr));
        if (display == nullptr)
            return false;

        const auto code = XKeysymToKeycode (display.get(), (KeySym)keysym);
        if (code == 0)
            return false;

        XTestFakeKeyEvent (display.get(), code, True, CurrentTime);
        XTestFakeKeyEvent (display.get(), code, False, CurrentTime);
        XFlush (display.get());
        return true;
    }
} // namespace app_test
