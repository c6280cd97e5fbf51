// The product's face as a DAW shows it: the built bundle's editor embedded in a host window on the
// X display, captured from the screen (the host cannot snapshot the plug-in's own X window) and
// clicked with real pointer events. The in-process pictures it compares against are written first by
// the product editor's suite (a ctest fixture).
#include "HostedPlugin.h"
#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace
{
    constexpr double aspect = 0.713; // editor height over width

    const juce::File artefactFolder { TONEDIAL_ARTEFACT_DIR };

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** A bare top-level window that holds the plug-in's view and follows its size, as a DAW's plug-in
        window does. */
    class HostWindow : public juce::Component, private juce::ComponentListener
    {
    public:
        HostWindow (juce::AudioProcessorEditor& viewToHold, juce::Point<int> topLeft)
            : view (viewToHold)
        {
            setOpaque (true);
            addAndMakeVisible (view);
            view.addComponentListener (this);
            setBounds (juce::Rectangle<int> (view.getWidth(), view.getHeight()).withPosition (topLeft));
            addToDesktop (0);
            setVisible (true);
        }

        ~HostWindow() override { view.removeComponentListener (this); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }

    private:
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                setSize (view.getWidth(), view.getHeight());
        }

        juce::AudioProcessorEditor& view;
    };

    bool isUniform (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                if (colours.insert (image.getPixelAt (x, y).getARGB()).second && colours.size() > 64)
                    return false;
        return true;
    }

    /** The share of the pixels of an area that differ by more than a little in some channel. */
    double differingShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
    {
        if (a.getBounds() != b.getBounds() || area.isEmpty())
            return 1.0;
        int differing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                    || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                    ++differing;
            }
        }
        return (double)differing / (double)(area.getWidth() * area.getHeight());
    }

    /** A canvas rectangle of the face (2430 × 1733 design pixels) at the given editor size. */
    juce::Rectangle<int> canvasArea (juce::Rectangle<int> r, int width, int height)
    {
        return { r.getX() * width / 2430,
                 r.getY() * height / 1733,
                 r.getWidth() * width / 2430,
                 r.getHeight() * height / 1733 };
    }

    /** The centre of the panel switch, in the editor. */
    juce::Point<int> panelSwitchCentre (int width, int height)
    {
        const auto w = 0.078 * width;
        return { juce::roundToInt (0.4869 * width + 0.5 * w), juce::roundToInt (0.356 * height + 0.5 * 0.2962963 * w) };
    }

    void save (const juce::Image& image, const juce::String& name)
    {
        artefactFolder.createDirectory();
        const auto file = artefactFolder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out))
            << file.getFullPathName();
    }

    juce::Image inProcessPicture (const juce::String& name)
    {
        return juce::ImageFileFormat::loadFrom (artefactFolder.getChildFile (name));
    }
} // namespace

TEST (Vst3Screenshot, FaceOnTheDesktopMatchesTheInProcessPicturesInBothPanelStates)
{
    auto opened = host::openProductEditor();
    ASSERT_NE (opened.view, nullptr);
    auto& plugin = opened.plugin;
    auto& view = opened.view;
    host::ignoreXErrors();
    const juce::Point<int> origin { 100, 80 };
    const juce::Point<int> awayFromTheWindow { 10, 10 };
    {
        HostWindow window (*view, origin);
        pump (1500);
        EXPECT_EQ (view->getWidth(), 900);
        EXPECT_EQ (view->getHeight(), 641);

        struct Capture
        {
            juce::String name;
            juce::Image picture;
        };
        std::vector<Capture> captures;
        // Captures until the face looks as in process (a busy machine paints late, and a click comes
        // through the server); the last capture either way.
        const auto capture = [&] (const juce::String& name)
        {
            const auto reference = inProcessPicture ("inprocess_" + name + ".png");
            const auto end = juce::Time::getMillisecondCounter() + 20000;
            juce::Image picture;
            do
            {
                pump (200);
                picture = host::captureScreenArea (view->getScreenBounds());
            } while (reference.isValid() && juce::Time::getMillisecondCounter() < end
                     && !(picture.isValid() && differingShare (picture, reference, picture.getBounds(), 16) < 0.01));
            ASSERT_TRUE (picture.isValid()) << name;
            save (picture, "host_" + name + ".png");
            captures.push_back ({ name, picture });
        };
        const auto clickPanelSwitch = [&]
        {
            const auto target = view->getScreenPosition() + panelSwitchCentre (view->getWidth(), view->getHeight());
            ASSERT_TRUE (host::clickAt (target, awayFromTheWindow)) << "no XTest on this display";
        };

        capture ("face_900_closed");
        clickPanelSwitch();
        capture ("face_900_open");

        // The host asks for 1600 x 1140. The plug-in's constrainer carries the aspect 1 / 0.713, and
        // JUCE's wrapper fits the width to the height and rounds up: 1140 / 0.713 = 1598.9 gives
        // 1599 x 1140, which keeps the size rule (height (int)(0.713 x width)) and is where the
        // in-process pictures of this size are made.
        view->setSize (1600, 1140);
        pump (500);
        EXPECT_EQ (view->getWidth(), 1599);
        EXPECT_EQ (view->getHeight(), 1140);
        EXPECT_EQ (view->getHeight(), (int)(aspect * view->getWidth()));
        capture ("face_1600_open");
        clickPanelSwitch();
        capture ("face_1600_closed");
        ASSERT_EQ (captures.size(), 4u);

        for (const auto& c : captures)
        {
            SCOPED_TRACE (c.name.toStdString());
            EXPECT_FALSE (isUniform (c.picture));

            const auto reference = inProcessPicture ("inprocess_" + c.name + ".png");
            ASSERT_TRUE (reference.isValid()) << "the product editor suite writes the in-process pictures first";
            ASSERT_EQ (reference.getBounds(), c.picture.getBounds());
            // The same drawing code on the same pixels: only the delay lamp, which blinks with the delay
            // time, may be caught in another phase.
            EXPECT_LT (differingShare (c.picture, reference, c.picture.getBounds(), 16), 0.01);
        }

        for (auto [closed, open] : { std::pair { 0, 1 }, std::pair { 3, 2 } })
        {
            const auto& a = captures[(size_t)closed].picture;
            const auto& b = captures[(size_t)open].picture;
            SCOPED_TRACE (captures[(size_t)closed].name.toStdString());
            const auto panel = canvasArea ({ 246, 684, 2184, 874 }, a.getWidth(), a.getHeight());
            EXPECT_GT (differingShare (a, b, panel, 2), 0.3);
        }

        // A request far off the aspect settles, in one go, at a legal size of the aspect.
        view->setSize (1600, 900);
        pump (500);
        const auto width = view->getWidth();
        EXPECT_GE (width, 500);
        EXPECT_LE (width, 5000);
        EXPECT_EQ (view->getHeight(), (int)(aspect * width)) << "width " << width;
        EXPECT_EQ (window.getHeight(), view->getHeight());
    }
    view.reset();
    plugin->releaseResources();
}

// After the framework's classes: Xlib's macros (KeyPress) would clash with their names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    /** The host's own calls on its windows, through a connection of the test's: a window's children,
        unmapping and mapping, and the ICCCM state a window manager gives a top-level window. */
    class HostSide
    {
    public:
        HostSide()
            : display (XOpenDisplay (nullptr))
        {
        }

        ~HostSide()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        bool isOpen() const { return display != nullptr; }

        /** The children of a window, bottom first. */
        std::vector<Window> childrenOf (Window window)
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return {};
            std::vector<Window> list (children, children + count);
            if (children != nullptr)
                XFree (children);
            return list;
        }

        /** The host's window that holds a plug-in's view: the child of the top-level that has a window
            inside it (beside it the framework keeps a 1 x 1 window for the keys), or 0. */
        Window holderOfView (Window topLevel)
        {
            for (const auto child : childrenOf (topLevel))
                if (!childrenOf (child).empty())
                    return child;
            return 0;
        }

        void setMapped (Window window, bool mapped)
        {
            if (mapped)
                XMapWindow (display, window);
            else
                XUnmapWindow (display, window);
            XSync (display, False);
        }

        /** What a window manager does to a window it minimises (IconicState, then unmapped) or
            restores (mapped, then NormalState). */
        void setIconic (Window topLevel, bool iconic)
        {
            if (!iconic)
                setMapped (topLevel, true);
            const auto wmState = XInternAtom (display, "WM_STATE", False);
            long state[2] = { iconic ? IconicState : NormalState, 0 };
            XChangeProperty (
                display, topLevel, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*> (state), 2);
            XSync (display, False);
            if (iconic)
                setMapped (topLevel, false);
        }

    private:
        Display* display;
    };
} // namespace

TEST (Vst3Screenshot, TheAdvancedPanelIsClosedWhenTheHostShowsItsKeptViewAgain)
{
    // Ardour keeps the plug-in's view when its window is closed: it hides the window, or the widget
    // that holds the view, and shows them again when the user reopens the window. A window minimised
    // by a window manager was not closed.
    auto opened = host::openProductEditor();
    ASSERT_NE (opened.view, nullptr);
    auto& view = opened.view;
    host::ignoreXErrors();
    HostSide hostSide;
    ASSERT_TRUE (hostSide.isOpen());
    const juce::Point<int> awayFromTheWindow { 10, 10 };
    {
        HostWindow window (*view, { 100, 80 });
        const auto topLevel = (Window)window.getWindowHandle();

        const auto captureUntil = [&] (const std::function<bool (const juce::Image&)>& done)
        {
            const auto end = juce::Time::getMillisecondCounter() + 20000;
            juce::Image picture;
            do
            {
                pump (200);
                picture = host::captureScreenArea (view->getScreenBounds());
            } while (juce::Time::getMillisecondCounter() < end && !(picture.isValid() && done (picture)));
            return picture;
        };

        // The face painted and still: two captures in a row agree.
        juce::Image previous;
        const auto closed = captureUntil (
            [&] (const juce::Image& p)
            {
                const auto still = previous.isValid() && differingShare (p, previous, p.getBounds(), 16) < 0.001;
                previous = p;
                return still && !isUniform (p);
            });
        ASSERT_TRUE (closed.isValid());
        const auto holder = hostSide.holderOfView (topLevel);
        ASSERT_NE (holder, 0u);
        const auto panel = canvasArea ({ 246, 684, 2184, 874 }, closed.getWidth(), closed.getHeight());
        const std::function<bool (const juce::Image&)> isOpen = [&] (const juce::Image& p)
        { return differingShare (p, closed, panel, 2) > 0.3; };
        const std::function<bool (const juce::Image&)> isClosed = [&] (const juce::Image& p)
        { return differingShare (p, closed, p.getBounds(), 16) < 0.01; };

        const auto openPanel = [&]
        {
            // One click on the switch, only when the panel is closed: a second would close it again.
            if (isOpen (host::captureScreenArea (view->getScreenBounds())))
                return;
            const auto target = view->getScreenPosition() + panelSwitchCentre (view->getWidth(), view->getHeight());
            ASSERT_TRUE (host::clickAt (target, awayFromTheWindow)) << "no XTest on this display";
            EXPECT_TRUE (isOpen (captureUntil (isOpen))) << "the panel did not open";
        };

        struct Case
        {
            const char* name;
            std::function<void (bool shown)> show;
            bool closes;
        };
        const Case cases[] = {
            { "the host hides its window", [&] (bool shown) { hostSide.setMapped (topLevel, shown); }, true },
            { "the host hides the widget that holds the view",
              [&] (bool shown) { hostSide.setMapped (holder, shown); },
              true },
            { "a window manager minimises the window and restores it",
              [&] (bool shown) { hostSide.setIconic (topLevel, !shown); },
              false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto index = (int)(&c - cases);
            openPanel();
            c.show (false);
            // The editor's timer, ten times a second and more, sees the window gone meanwhile.
            pump (2000);
            c.show (true);

            const auto after = captureUntil (c.closes ? isClosed : isOpen);
            save (after, "host_shown_again_" + juce::String (index) + (c.closes ? "_closed.png" : "_open.png"));
            if (c.closes)
            {
                EXPECT_TRUE (isClosed (after)) << "the panel stayed open";
            }
            else
            {
                // Still open once the editor's timer has seen the window back.
                pump (1000);
                EXPECT_TRUE (isOpen (host::captureScreenArea (view->getScreenBounds()))) << "the panel closed";
            }
        }
    }
    view.reset();
    opened.plugin->releaseResources();
}
