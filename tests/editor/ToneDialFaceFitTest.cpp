// The face in a host's window of any size, as a window manager sets it without asking the editor
// first: the face takes the largest size on the aspect inside the window, centred, every control
// inside the window, the rest in the face's background; and the host is asked once to take the face's
// size.
#include "../support/PictureChecks.h"
#include "ToneDialEditorFixture.h"

using namespace testing_support;

namespace
{
    using ToneDialFaceFit = ToneDialEditorFixture;

    const juce::Colour windowColour { juce::Colours::magenta };

    /** Stands in for a host's plug-in window: it gives the view its whole area whenever it is
        resized and, like the framework's own wrapper, takes no notice of bounds the view sets while
        it does so. A later change of the view's bounds is a request for that size, which the window
        follows or not. */
    class HostWindowStandIn : public juce::Component
    {
    public:
        explicit HostWindowStandIn (juce::Component& viewToHold)
            : view (viewToHold)
        {
            addAndMakeVisible (view);
        }

        void paint (juce::Graphics& g) override { g.fillAll (windowColour); }

        void resized() override
        {
            const juce::ScopedValueSetter<bool> resizing (resizingView, true);
            view.setBounds (getLocalBounds());
        }

        void childBoundsChanged (juce::Component*) override
        {
            if (resizingView)
                return;
            requests.push_back ({ view.getWidth(), view.getHeight() });
            if (followsRequests)
                setSize (view.getWidth(), view.getHeight());
            else
                resized(); // the window keeps its size and says so again
        }

        juce::Component& view;
        bool followsRequests = false;
        std::vector<juce::Point<int>> requests;

    private:
        bool resizingView = false;
    };

    struct WindowCase
    {
        int width, height;
        juce::Rectangle<int> face; // in the window
    };

    // 1200 x 675: the height limits the face, 0.713 x 948 = 675.9 (949 would need 676).
    const WindowCase windowCases[] = {
        { 1200, 675, { 126, 0, 948, 675 } }, { 1050, 825, { 0, 38, 1050, 748 } },  { 1000, 900, { 0, 93, 1000, 713 } },
        { 509, 362, { 0, 0, 509, 362 } },    { 1600, 1141, { 0, 0, 1600, 1140 } },
    };
} // namespace

TEST_F (ToneDialFaceFit, FaceFillsAnyWindowCentredWithEveryControlInsideAndTheBandInTheBackground)
{
    for (const auto& c : windowCases)
    {
        const auto name = juce::String (c.width) + "x" + juce::String (c.height);
        SCOPED_TRACE (name);
        auto& e = makeEditor (900);
        {
            HostWindowStandIn window (e);
            window.setSize (c.width, c.height);

            EXPECT_EQ (e.getBounds(), c.face);
            EXPECT_TRUE (visibleDescendantsInside (window));
            EXPECT_TRUE (shownInside (window,
                                      window.getLocalBounds(),
                                      { &e.mainKnob,
                                        &e.inputFader,
                                        &e.outputFader,
                                        &e.cabMenuButton,
                                        &e.menuButton,
                                        &e.tunerButton,
                                        e.powerButton.get() }));

            const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
            EXPECT_TRUE (saveArtefact (picture, "face_in_window_" + name + ".png"));
            EXPECT_TRUE (pictureNotBlank (picture, c.face));
            // Nothing of the window's own colour shows: the band is the face's background.
            EXPECT_EQ (pixelsOfColour (picture, {}, windowColour, 8), 0);
            for (const auto& band :
                 { juce::Rectangle<int> (0, 0, c.width, c.face.getY()),
                   juce::Rectangle<int> (0, 0, c.face.getX(), c.height),
                   juce::Rectangle<int> (0, c.face.getBottom(), c.width, c.height - c.face.getBottom()) })
                if (!band.isEmpty())
                    EXPECT_EQ (averageColour (picture, band), e.faceSurroundColour) << band.toString();
        }
        editor.reset();
    }
}

TEST_F (ToneDialFaceFit, HostIsAskedOnceToTakeTheFaceSize)
{
    for (const auto follows : { true, false })
    {
        SCOPED_TRACE (follows ? "window follows" : "window keeps its size");
        auto& e = makeEditor (900);
        {
            HostWindowStandIn window (e);
            window.followsRequests = follows;
            window.setSize (1200, 675);

            if (follows)
            {
                ASSERT_TRUE (pumpMessagesUntil ([&] { return window.getWidth() == 948; }));
                EXPECT_EQ (window.getHeight(), 675);
                EXPECT_EQ (e.getBounds(), window.getLocalBounds());
            }
            else
            {
                ASSERT_TRUE (pumpMessagesUntil ([&] { return !window.requests.empty(); }));
                EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (126, 0, 948, 675));
            }
            // A window that keeps its size is not asked again and again.
            pumpMessages (300);
            ASSERT_EQ (window.requests.size(), 1u);
            EXPECT_EQ (window.requests.front(), juce::Point<int> (948, 675));
        }
        editor.reset();
    }
}

// A window manager that gives the same size again after the window took the face's size (700 x 700,
// then another size, then 700 x 700 once more): each time the window is asked for the face, so it
// never keeps a band it need not have.
TEST_F (ToneDialFaceFit, ASizeGivenAgainAfterTheWindowTookTheFaceIsAskedForAgain)
{
    auto& e = makeEditor (900);
    {
        HostWindowStandIn window (e);
        window.followsRequests = true;
        for (const auto& size :
             { juce::Point<int> (1200, 675), juce::Point<int> (509, 362), juce::Point<int> (1200, 675) })
        {
            SCOPED_TRACE (size.toString());
            window.setSize (size.x, size.y);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return e.getBounds() == window.getLocalBounds(); }))
                << "the window kept " << window.getBounds().toString() << " around the face "
                << e.getBounds().toString();
        }
        EXPECT_EQ (window.getBounds().withZeroOrigin(), juce::Rectangle<int> (948, 675));
    }
    editor.reset();
}

// A host whose window gives a few pixels, or none, on its way to a size (Ardour's window gives its
// view 1 x 1 while it resizes itself): the face keeps the size it had and the host is asked for that,
// never for a size of nothing (which an X server refuses with an error that ends a GTK host), nor for
// the smallest face, which would shrink the window for good.
TEST_F (ToneDialFaceFit, AWindowTooSmallForAnyFaceKeepsTheFaceAndIsAskedForIt)
{
    // Too narrow, too low, or both; a width of 0 gets no layout at all.
    for (const auto size : { juce::Point<int> (1, 1),
                             juce::Point<int> (300, 40),
                             juce::Point<int> (1600, 300),
                             juce::Point<int> (400, 900) })
    {
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
        auto& e = makeEditor (900);
        {
            HostWindowStandIn window (e);
            window.setSize (900, 641);
            window.setSize (size.x, size.y);
            EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), juce::Point<int> (900, 641));

            pumpMessages (300);
            for (const auto& request : window.requests)
                EXPECT_EQ (request, juce::Point<int> (900, 641));
        }
        editor.reset();
    }
}

namespace
{
    /** The widest face of the size rule (height (int)(0.713 x width)) inside a window. */
    juce::Point<int> fittedFace (int width, int height)
    {
        auto w = width;
        while ((int)(0.713f * (float)w) > height)
            --w;
        return { w, (int)(0.713f * (float)w) };
    }
} // namespace

// A host whose window first gives a view it has just attached less room than the view reported
// (Ardour sizes its window to the view's size with its own button bar inside): the face keeps the size
// it opened with, stored or default, and the window is asked for that; later sizes are fitted as ever.
TEST_F (ToneDialFaceFit, AWindowThatOpensShortOfTheViewIsAskedForTheSizeTheFaceOpenedWith)
{
    auto environment = hv::HostEnvironment::current();
    environment.hostOpensViewSmaller = [] { return true; };
    hv::HostEnvironment::overrideForTests (environment);
    // The window goes on the desktop, where the framework names atoms no window manager has made.
    ignoreXErrors();

    struct Case
    {
        int storedWidth;
        juce::Point<int> firstRoom;
    };
    // The bar Ardour keeps above the view is 34 px; without a window manager the first room can be
    // almost nothing.
    for (const auto& c : { Case { 900, { 900, 607 } }, Case { 1200, { 1200, 821 } }, Case { 900, { 1, 1 } } })
    {
        const auto opening = juce::Point<int> (c.storedWidth, (int)(0.713f * (float)c.storedWidth));
        SCOPED_TRACE (juce::String (c.storedWidth) + " given " + c.firstRoom.toString());
        auto& e = makeEditor (c.storedWidth);
        ASSERT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), opening);
        {
            HostWindowStandIn window (e);
            window.followsRequests = true;
            window.setSize (opening.x, opening.y);
            window.addToDesktop (0);
            window.setVisible (true);

            window.setSize (c.firstRoom.x, c.firstRoom.y);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return !window.requests.empty(); }));
            EXPECT_EQ (window.requests.front(), opening);
            EXPECT_EQ (juce::Point<int> (window.getWidth(), window.getHeight()), opening);
            EXPECT_EQ (e.getBounds(), window.getLocalBounds());

            // The user then makes the window smaller: the face fits it, and the window is asked for
            // the face's size.
            window.setSize (700, 600);
            const auto face = fittedFace (700, 600);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return window.getHeight() == face.y; }));
            EXPECT_EQ (window.requests.back(), face);
            EXPECT_EQ (e.getBounds(), window.getLocalBounds());
            window.removeFromDesktop();
        }
        editor.reset();
    }
}

namespace
{
    bool buttonHeld = false;
}

// A window manager's drag of the host's window gives the view one size after another while the button
// is held: asking the window for the face's size during the drag makes it jump under the pointer. The
// face follows each size, and the window is asked once, for the face that fits where the drag ended.
TEST_F (ToneDialFaceFit, SizesGivenDuringADragAreAskedForOnlyWhereItEnds)
{
    auto environment = hv::HostEnvironment::current();
    environment.mouseButtonHeld = [] { return buttonHeld; };
    hv::HostEnvironment::overrideForTests (environment);

    auto& e = makeEditor (900);
    {
        HostWindowStandIn window (e);
        window.followsRequests = true;
        window.setSize (900, 641);

        buttonHeld = true;
        for (const auto size :
             { juce::Point<int> (1100, 700), juce::Point<int> (1050, 760), juce::Point<int> (1000, 650) })
        {
            window.setSize (size.x, size.y);
            EXPECT_EQ (e.getWidth(), fittedFace (size.x, size.y).x);
            pumpMessages (150);
        }
        EXPECT_TRUE (window.requests.empty()) << "asked during the drag";

        buttonHeld = false;
        const auto face = fittedFace (1000, 650);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !window.requests.empty(); }));
        pumpMessages (300);
        ASSERT_EQ (window.requests.size(), 1u);
        EXPECT_EQ (window.requests.front(), face);
        EXPECT_EQ (juce::Point<int> (window.getWidth(), window.getHeight()), face);
    }
    editor.reset();
}
