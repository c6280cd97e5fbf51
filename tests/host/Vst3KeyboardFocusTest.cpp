// The built bundle's editor in a host's window, clicked through the X server: the plug-in must leave
// the keyboard with the host, whose Space (start and stop in a DAW) keeps working after the click.
#include "HostedPlugin.h"
#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    constexpr unsigned long spaceKeySymbol = 0x20; // XK_space

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return true;
    }

    /** A DAW's plug-in window: it holds the view, takes the keyboard and counts the Space presses it
        gets, as a DAW's transport would. */
    class HostWindow : public juce::Component
    {
    public:
        HostWindow (juce::AudioProcessorEditor& view, juce::Point<int> topLeft)
        {
            setWantsKeyboardFocus (true);
            addAndMakeVisible (view);
            setBounds (juce::Rectangle<int> (view.getWidth(), view.getHeight()).withPosition (topLeft));
            addToDesktop (0);
            setVisible (true);
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (!key.isKeyCode (juce::KeyPress::spaceKey))
                return false;
            ++spaces;
            return true;
        }

        int spaces = 0;
    };
} // namespace

// After the framework's classes: Xlib's macros (KeyPress) would clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    /** A toolkit's top-level window, as GTK makes one: it asks for WM_TAKE_FOCUS and answers it by
        passing the keyboard to a 1x1 focus window of its own, where its shortcuts listen. */
    class ToolkitWindow
    {
    public:
        explicit ToolkitWindow (juce::Rectangle<int> area)
            : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;
            const auto root = DefaultRootWindow (display);
            topLevel = XCreateSimpleWindow (display,
                                            root,
                                            area.getX(),
                                            area.getY(),
                                            (unsigned)area.getWidth(),
                                            (unsigned)area.getHeight(),
                                            0,
                                            0,
                                            0);
            focusWindow = XCreateSimpleWindow (display, topLevel, -1, -1, 1, 1, 0, 0, 0);
            XSelectInput (display, focusWindow, KeyPressMask);
            takeFocus = XInternAtom (display, "WM_TAKE_FOCUS", False);
            XSetWMProtocols (display, topLevel, &takeFocus, 1);
            XMapWindow (display, focusWindow);
            XMapWindow (display, topLevel);
            XSync (display, False);
        }

        ~ToolkitWindow()
        {
            if (display == nullptr)
                return;
            XDestroyWindow (display, topLevel);
            XCloseDisplay (display);
        }

        /** Answers the window manager's messages and counts the Space presses its focus window got. */
        void serve()
        {
            while (display != nullptr && XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == takeFocus)
                    XSetInputFocus (display, focusWindow, RevertToParent, (Time)event.xclient.data.l[1]);
                else if (event.type == KeyPress && XLookupKeysym (&event.xkey, 0) == spaceKeySymbol)
                    ++spaces;
            }
            XFlush (display);
        }

        Display* display;
        ::Window topLevel = 0, focusWindow = 0;
        Atom takeFocus = 0;
        int spaces = 0;
    };
} // namespace

TEST (Vst3KeyboardFocus, AClickOnTheFaceLeavesTheHostsSpaceWorking)
{
    auto opened = host::openProductEditor();
    ASSERT_NE (opened.view, nullptr);
    auto& view = opened.view;
    host::ignoreXErrors();
    {
        HostWindow window (*view, { 100, 80 });
        ASSERT_TRUE (pumpUntil ([&] { return view->getWidth() == 900 && view->isShowing(); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

        // The host's window takes the keyboard (the framework's host passes it to a focus window of
        // its own inside it), and its Space works.
        window.grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                host::pressKey (spaceKeySymbol);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
                return window.spaces > 0;
            }))
            << "no XTest on this display, or the host's window never got the keyboard";
        const auto hostFocus = host::inputFocus();

        // Face points at 900 x 641: the gain knob's and the power switch's centres.
        const struct
        {
            const char* name;
            juce::Point<int> at;
        } controls[] = { { "gain knob", { 740, 428 } }, { "power switch", { 218, 415 } } };

        for (const auto& c : controls)
        {
            SCOPED_TRACE (c.name);
            ASSERT_TRUE (host::clickAt (view->getScreenPosition() + c.at, { 10, 10 })) << "no XTest on this display";
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
            EXPECT_EQ (host::inputFocus(), hostFocus) << "the plug-in took the keyboard";

            const auto before = window.spaces;
            ASSERT_TRUE (host::pressKey (spaceKeySymbol));
            EXPECT_TRUE (pumpUntil ([&] { return window.spaces == before + 1; })) << "the host's Space went elsewhere";
        }

        window.removeChildComponent (view.get());
    }
    view.reset();
}

TEST (Vst3KeyboardFocus, AClickWhileTheHostsBareTopLevelHasTheKeyboardLetsItsToolkitPlaceIt)
{
    auto opened = host::openProductEditor();
    ASSERT_NE (opened.view, nullptr);
    auto& view = opened.view;
    host::ignoreXErrors();
    {
        ToolkitWindow window ({ 100, 80, 900, 641 });
        ASSERT_NE (window.display, nullptr);
        view->setTopLeftPosition (0, 0);
        view->addToDesktop (0, (void*)window.topLevel);
        view->setVisible (true);
        const auto serveFor = [&] (int ms)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)ms;
            while (juce::Time::getMillisecondCounter() < end)
            {
                window.serve();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }
        };
        ASSERT_TRUE (pumpUntil ([&] { return view->getWidth() == 900 && view->isShowing(); }));
        serveFor (1000);

        // A window manager activating the window gives the bare top-level the keyboard first.
        host::setInputFocus (window.topLevel);
        ASSERT_TRUE (host::clickAt (juce::Point<int> (100, 80) + juce::Point<int> (740, 428), { 10, 10 }))
            << "no XTest on this display";
        serveFor (1000);
        EXPECT_EQ (host::inputFocus(), window.focusWindow) << "the keyboard is not where the host's toolkit keeps it";

        ASSERT_TRUE (host::pressKey (spaceKeySymbol));
        serveFor (500);
        EXPECT_EQ (window.spaces, 1) << "the host's Space went elsewhere";
        view->removeFromDesktop();
    }
    view.reset();
}
