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

// A host that opens its window at a few pixels, or at none, before it settles: the face keeps its
// smallest size and the host is asked for that, never for a size of nothing (which an X server
// refuses with an error that ends a GTK host).
TEST_F (ToneDialFaceFit, AWindowTooSmallForAnyFaceAsksForTheSmallestFace)
{
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (300, 40) })
    {
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
        auto& e = makeEditor (900);
        {
            HostWindowStandIn window (e);
            window.setSize (size.x, size.y);
            EXPECT_GE (e.getWidth(), 500);
            EXPECT_GE (e.getHeight(), 356);

            pumpMessages (300);
            for (const auto& request : window.requests)
            {
                EXPECT_GE (request.x, 500);
                EXPECT_GE (request.y, 356);
            }
        }
        editor.reset();
    }
}
