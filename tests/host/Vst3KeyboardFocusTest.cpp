// The built bundle's editor in a host's window, clicked through the X server: the plug-in must leave
// the keyboard with the host, whose Space (start and stop in a DAW) keeps working after the click.
#include "HostedPlugin.h"
#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

namespace
{
    /** A stand-in of the desktop's file dialog, first on the PATH the plug-in's framework searches:
        for a native browser it runs "zenity". Each run is noted; it then waits for the test's answer
        and gives it, or ends as Cancel does when the answer is empty. Only the first browser a process
        opens decides whether the framework uses the desktop's dialog, so this must be in place before
        the plug-in opens one. */
    class FakeFileDialog
    {
    public:
        FakeFileDialog()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("file-dialog-", "", false))
            , oldPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
        {
            folder.createDirectory();
            const auto script = folder.getChildFile ("zenity");
            script.replaceWithText ("#!/bin/sh\n"
                                    "dir=$(dirname \"$0\")\n"
                                    "echo open >> \"$dir/calls\"\n"
                                    "while [ ! -e \"$dir/answer\" ]; do sleep 0.05; done\n"
                                    "answer=$(cat \"$dir/answer\")\n"
                                    "rm -f \"$dir/answer\"\n"
                                    "echo closed >> \"$dir/calls\"\n"
                                    "[ -n \"$answer\" ] || exit 1\n"
                                    "echo \"$answer\"\n",
                                    false,
                                    false,
                                    "\n");
            script.setExecutePermission (true);
            setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        }

        ~FakeFileDialog()
        {
            setenv ("PATH", oldPath.toRawUTF8(), 1);
            answer ({});
            juce::Thread::sleep (300);
            folder.deleteRecursively();
        }

        int opened() const { return count ("open"); }
        int closed() const { return count ("closed"); }

        /** The file the user picks, or none for Cancel. */
        void answer (const juce::String& path)
        {
            const auto pending = folder.getChildFile ("answer.new");
            pending.replaceWithText (path, false, false, "\n");
            pending.moveFileTo (folder.getChildFile ("answer"));
        }

    private:
        int count (const juce::String& line) const
        {
            juce::StringArray lines;
            lines.addLines (folder.getChildFile ("calls").loadFileAsString());
            return lines.indexOf (line) < 0 ? 0 : (int)std::count (lines.begin(), lines.end(), line);
        }

        juce::File folder;
        juce::String oldPath;
    };

    /** The host's window the face sits in: it takes the keyboard as after the user worked in it, and
        counts the Space presses its keyboard heard. */
    struct KeyboardHost
    {
        virtual ~KeyboardHost() = default;
        /** Runs the host's and the plug-in's events for a while. */
        virtual void pump (int milliseconds) = 0;
        virtual void takeKeyboard() = 0;
        virtual int spaces() const = 0;
        /** The face's top left on the screen. */
        virtual juce::Point<int> faceOrigin() const = 0;
    };

    /** The framework's own host window holding the view, given the keyboard directly. */
    struct FrameworkHost : KeyboardHost
    {
        FrameworkHost (juce::AudioProcessorEditor& v, juce::Point<int> at)
            : view (v)
            , window (v, at)
        {
        }
        ~FrameworkHost() override { window.removeChildComponent (&view); }

        void pump (int milliseconds) override
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }
        void takeKeyboard() override { window.grabKeyboardFocus(); }
        int spaces() const override { return window.spaces; }
        juce::Point<int> faceOrigin() const override { return view.getScreenPosition(); }

        juce::AudioProcessorEditor& view;
        HostWindow window;
    };

    /** A toolkit's top-level holding the view, given the keyboard as a window manager gives it: the
        top-level first, the toolkit's focus window on WM_TAKE_FOCUS. */
    struct ToolkitHost : KeyboardHost
    {
        ToolkitHost (juce::AudioProcessorEditor& v, juce::Point<int> at)
            : view (v)
            , window ({ at.x, at.y, 900, 641 })
            , origin (at)
        {
            view.setTopLeftPosition (0, 0);
            view.addToDesktop (0, (void*)window.topLevel);
            view.setVisible (true);
        }
        ~ToolkitHost() override { view.removeFromDesktop(); }

        void pump (int milliseconds) override
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
            do
            {
                window.serve();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            } while (juce::Time::getMillisecondCounter() < end);
        }
        void takeKeyboard() override { host::setInputFocus (window.topLevel); }
        int spaces() const override { return window.spaces; }
        juce::Point<int> faceOrigin() const override { return origin; }

        juce::AudioProcessorEditor& view;
        ToolkitWindow window;
        juce::Point<int> origin;
    };

    /** Share of the pixels of two pictures of one area whose colours differ clearly. */
    double changedShare (const juce::Image& a, const juce::Image& b)
    {
        if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
            return 1.0;
        int changed = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                        + std::abs (p.getBlue() - q.getBlue())
                    > 48)
                    ++changed;
            }
        return (double)changed / (double)(a.getWidth() * a.getHeight());
    }

    std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());
        return values;
    }
} // namespace

// The keyboard goes back to the host after every click; a menu the click opened, or the browser its
// item opened, must not go with it (the framework closes its menus when its process loses the
// keyboard), and no click may fall through to the control under a menu that went. With the host's
// window given the keyboard directly, and as a window manager gives it to a toolkit's window.
class Vst3KeyboardHandBack : public ::testing::TestWithParam<bool>
{
};

TEST_P (Vst3KeyboardHandBack, TheCabinetMenuAndItsBrowserOpenEveryTimeAndTheHostKeepsItsSpace)
{
    FakeFileDialog fileDialog;
    auto opened = host::openProductEditor();
    ASSERT_NE (opened.view, nullptr);
    auto& view = opened.view;
    host::ignoreXErrors();
    {
        const juce::Point<int> at { 100, 80 };
        std::unique_ptr<KeyboardHost> host;
        if (GetParam())
            host = std::make_unique<ToolkitHost> (*view, at);
        else
            host = std::make_unique<FrameworkHost> (*view, at);

        const auto serveUntil = [&] (const std::function<bool()>& condition, int timeoutMs = 10000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
            while (!condition())
            {
                if (juce::Time::getMillisecondCounter() > end)
                    return false;
                host->pump (20);
            }
            return true;
        };
        ASSERT_TRUE (serveUntil ([&] { return view->getWidth() == 900 && view->isShowing(); }));
        host->pump (1000);
        host->takeKeyboard();
        host->pump (300);

        // Face points at 900 x 641, from the face's layout: the cabinet button, the menu's "Load IR..."
        // row, and inside the area the menu covers; the pointer rests on the title between clicks.
        const auto origin = host->faceOrigin();
        const auto point = [&] (float x, float y)
        { return origin + juce::Point<int> ((int)(x * 900), (int)(y * 641)); };
        const auto cabinetButton = point (0.902f, 0.968f), loadIr = point (0.6f, 0.837f), rest = point (0.5f, 0.15f);
        const auto menuArea = juce::Rectangle<int> (point (0.58f, 0.77f), point (0.9f, 0.9f));

        const auto closedMenu = host::captureScreenArea (menuArea);
        ASSERT_TRUE (closedMenu.isValid());
        const auto menuShows = [&] { return changedShare (host::captureScreenArea (menuArea), closedMenu) > 0.3; };
        const auto before = parameterValues (*opened.plugin);

        for (int i = 0; i < 20; ++i)
        {
            SCOPED_TRACE ("try " + std::to_string (i + 1));
            ASSERT_TRUE (host::clickAt (cabinetButton, rest)) << "no XTest on this display";
            ASSERT_TRUE (serveUntil (menuShows)) << "the cabinet button opened no menu";
            // The framework closes a menu of a process that lost the keyboard within a few ticks.
            host->pump (600);
            ASSERT_TRUE (menuShows()) << "the menu closed by itself";

            ASSERT_TRUE (host::movePointer (loadIr));
            host->pump (300);
            ASSERT_TRUE (host::clickAt (loadIr, rest));
            ASSERT_TRUE (serveUntil ([&] { return fileDialog.opened() == i + 1; }))
                << "\"Load IR...\" opened no browser";
            EXPECT_TRUE (serveUntil ([&] { return !menuShows(); })) << "the menu stayed over the browser";

            host->pump (300);
            fileDialog.answer ({});
            ASSERT_TRUE (serveUntil ([&] { return fileDialog.closed() == i + 1; }));
            host->pump (300);
        }

        EXPECT_EQ (parameterValues (*opened.plugin), before) << "a click changed a control";

        const auto spaces = host->spaces();
        ASSERT_TRUE (host::pressKey (spaceKeySymbol));
        EXPECT_TRUE (serveUntil ([&] { return host->spaces() == spaces + 1; })) << "the host's Space went elsewhere";
    }
    view.reset();
}

INSTANTIATE_TEST_SUITE_P (HostWindows,
                          Vst3KeyboardHandBack,
                          ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) {
                              return info.param ? "ToolkitTopLevelGivenTheKeyboardAsAWindowManagerDoes"
                                                : "FrameworkWindowGivenTheKeyboard";
                          });
