// The built bundle's view held as Ardour 7.3 holds it on Linux, call for call: its plug-in window gets
// the view's size read before attaching as its default size (its button bar inside it), and the size
// read right after attaching as its least size (a GTK size request, which the window manager keeps to);
// each size the window is given reaches the view through onSize alone; a size the view asks for
// resizes the window, bar included, and is passed on through onSize. The plug-in knows Ardour by its
// program's name, as the framework knows every host: this test runs as ardour_stand_in_tests.
#include "HostFrame.h"
#include "RawVst3Plugin.h"
#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
    using namespace Steinberg;
    using host::raw::HostFrame;
    using host::raw::RawModule;
    using host::raw::RawPlugin;
    using host::raw::TestHostApplication;

    constexpr int barHeight = 34;    // Ardour's buttons above the view
    constexpr float aspect = 0.713f; // face height over width

    juce::Point<int> sizeOf (const ViewRect& rect)
    {
        return { rect.getWidth(), rect.getHeight() };
    }

    juce::Point<int> viewSize (IPlugView& view)
    {
        ViewRect rect;
        return view.getSize (&rect) == kResultTrue ? sizeOf (rect) : juce::Point<int>();
    }

    /** The widest face of the size rule (height (int)(0.713 x width)) inside an area. */
    juce::Point<int> fittedFace (int width, int height)
    {
        auto w = width;
        while ((int)(aspect * (float)w) > height)
            --w;
        return { w, (int)(aspect * (float)w) };
    }

    /** The view's part of Ardour's plug-in window, below the bar: the window the view is attached to. */
    class ViewArea : public juce::Component
    {
    public:
        explicit ViewArea (juce::Rectangle<int> bounds)
        {
            setOpaque (true);
            setBounds (bounds);
            addToDesktop (0);
            setVisible (true);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
    };

    /** Ardour's plug-in window around the view: its default size, its least size, and what it does
        with the sizes it gets and the sizes the view asks for. */
    struct ArdourWindow
    {
        ArdourWindow (IPlugView& v, HostFrame& f)
            : view (v)
            , frame (f)
            , defaultSize (viewSize (v))
        {
            frame.onResizeView = [this] (IPlugView*, ViewRect size)
            {
                requests.push_back (sizeOf (size));
                resizeTopLevel (size.getWidth(), size.getHeight() + barHeight, false);
                return view.onSize (&size);
            };
        }

        ~ArdourWindow() { frame.onResizeView = nullptr; }

        /** The window is realized: the view is attached, its size read as the least size, and the window
            shown at its default size, or at the least size when that is larger. */
        bool attach()
        {
            area = std::make_unique<ViewArea> (
                juce::Rectangle<int> (100, 80 + barHeight, defaultSize.x, defaultSize.y - barHeight));
            frame.pump (200);
            if (view.attached (area->getWindowHandle(), kPlatformTypeX11EmbedWindowID) != kResultTrue)
                return false;
            leastSize = viewSize (view);
            resizeTopLevel (defaultSize.x, defaultSize.y, true);

            // The window's socket takes the view's window in at its own passing allocation of 1 x 1,
            // then gives it the socket's size.
            frame.pump (300);
            host::resizeChildWindows ((unsigned long)area->getWindowHandle(), 1, 1);
            frame.pump (300);
            host::resizeChildWindows ((unsigned long)area->getWindowHandle(), area->getWidth(), area->getHeight());
            return true;
        }

        /** The top-level gets a size, kept at least as large as the size request and the bar; the view
            is told its part when the window allocates it. */
        void resizeTopLevel (int width, int height, bool allocate)
        {
            area->setSize (std::max (width, leastSize.x), std::max (height, leastSize.y + barHeight) - barHeight);
            if (allocate && viewSize (view) != areaSize() && view.canResize() == kResultTrue)
            {
                ViewRect rect (0, 0, area->getWidth(), area->getHeight());
                view.onSize (&rect);
            }
        }

        juce::Point<int> areaSize() const { return { area->getWidth(), area->getHeight() }; }

        IPlugView& view;
        HostFrame& frame;
        const juce::Point<int> defaultSize;
        juce::Point<int> leastSize;
        std::unique_ptr<ViewArea> area;
        std::vector<juce::Point<int>> requests;
    };

    bool runsAsArdour()
    {
        return juce::File::getSpecialLocation (juce::File::hostApplicationPath)
            .getFileName()
            .containsIgnoreCase ("ardour");
    }
} // namespace

TEST (Vst3ArdourWindow, OpensAtItsSizeAndTheWindowManagerAndTheCornerTakeItToAnyFaceSize)
{
    if (!runsAsArdour())
        GTEST_SKIP() << "the plug-in knows Ardour by the program's name: run as ardour_stand_in_tests";

    RawModule module;
    ASSERT_NE (module.factory, nullptr) << host::bundlePath();
    TestHostApplication hostContext ("Ardour");
    RawPlugin plugin (*module.factory, hostContext);
    ASSERT_TRUE (plugin.isValid());

    auto* view = plugin.controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    HostFrame frame;
    view->setFrame (&frame);

    host::ignoreXErrors();
    {
        ArdourWindow window (*view, frame);
        ASSERT_EQ (window.defaultSize, juce::Point<int> (900, 641));
        ASSERT_TRUE (window.attach());
        EXPECT_EQ (window.leastSize, juce::Point<int> (500, 356)) << "the window can be made no smaller than this";

        // It opens at the view's own size, though its default size holds the bar as well.
        EXPECT_TRUE (frame.pumpUntil ([&] { return window.areaSize() == juce::Point<int> (900, 641); }))
            << "opened at " << window.areaSize().toString();
        frame.pump (500);
        EXPECT_EQ (window.areaSize(), juce::Point<int> (900, 641));
        EXPECT_EQ (viewSize (*view), juce::Point<int> (900, 641));

        // The window manager takes the window down as far as it lets it: the smallest face.
        window.resizeTopLevel (300, 200, true);
        frame.pump (500);
        EXPECT_EQ (window.areaSize(), juce::Point<int> (500, 356));
        EXPECT_EQ (viewSize (*view), juce::Point<int> (500, 356));

        // A drag by the window manager, button held, through sizes off the face's proportions: the
        // window is asked for nothing until it ends, then for the face that fits where it ended.
        ASSERT_TRUE (host::movePointer ({ 3000, 2000 }));
        ASSERT_TRUE (host::setButton (true));
        const auto askedBefore = window.requests.size();
        for (const auto size :
             { juce::Point<int> (800, 700), juce::Point<int> (1000, 640), juce::Point<int> (1100, 760) })
        {
            window.resizeTopLevel (size.x, size.y + barHeight, true);
            frame.pump (150);
        }
        EXPECT_EQ (window.requests.size(), askedBefore) << "asked for a size while the window was dragged";
        ASSERT_TRUE (host::setButton (false));
        const auto face = fittedFace (1100, 760);
        EXPECT_TRUE (frame.pumpUntil ([&] { return window.areaSize() == face; })) << window.areaSize().toString();
        frame.pump (300);
        EXPECT_EQ (viewSize (*view), face);

        // The face's corner, dragged in and then far in: each time the window ends on the face, the
        // second time on the smallest one the corner gives.
        struct Drag
        {
            juce::Point<int> inwards;
            bool toTheSmallest;
        };
        for (const auto& drag : { Drag { { 300, 200 }, false }, Drag { { 1000, 1000 }, true } })
        {
            SCOPED_TRACE ("corner dragged in by " + drag.inwards.toString().toStdString());
            const auto start = viewSize (*view);
            const auto corner = window.area->getScreenPosition() + start - juce::Point<int> (5, 5);
            ASSERT_TRUE (host::movePointer (corner));
            frame.pump (200);
            ASSERT_TRUE (host::setButton (true));
            for (int step = 1; step <= 10; ++step)
            {
                host::movePointer (corner - drag.inwards * step / 10);
                frame.pump (60);
            }
            ASSERT_TRUE (host::setButton (false));
            ASSERT_TRUE (host::movePointer ({ 3000, 2000 }));
            frame.pump (800);

            const auto now = viewSize (*view);
            EXPECT_EQ (now.y, (int)(aspect * (float)now.x)) << now.toString() << " is off the face's proportions";
            EXPECT_EQ (window.areaSize(), now);
            // The corner keeps the aspect from the height, so its least size rounds to a pixel wider.
            if (drag.toTheSmallest)
                EXPECT_LE (now.x, 501) << "the corner stopped short of the smallest face";
            else
                EXPECT_LT (now.x, start.x - drag.inwards.x / 2) << "the corner did not take the face in";
        }

        view->removed();
        frame.pump (200);
    }
    view->setFrame (nullptr);
    view->release();
}
