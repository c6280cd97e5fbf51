// The fader: where its handle sits and which handle it shows.
#include "kit/HorizontalFader.h"
#include "kit/TonedialAssets.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    constexpr int faderWidth = 400, faderHeight = 40;

    /** The handle image alone, stretched over an h × h square at the origin. */
    juce::Image handleAt (const juce::Image& handle, int side)
    {
        juce::Image image (juce::Image::ARGB, side, side, true);
        juce::Graphics g (image);
        g.drawImage (handle, { 0.0f, 0.0f, (float)side, (float)side }, juce::RectanglePlacement::stretchToFit);
        return image;
    }

    /** Equal but for rounding: the resampler's sums come out a step apart in different clip regions.
        Compared premultiplied, as drawn, so a faint pixel's colour does not weigh more than its alpha. */
    bool closeTo (juce::Colour a, juce::Colour b)
    {
        constexpr int tolerance = 2;
        const auto p = a.getPixelARGB(), q = b.getPixelARGB();
        return std::abs (p.getAlpha() - q.getAlpha()) <= tolerance && std::abs (p.getRed() - q.getRed()) <= tolerance
               && std::abs (p.getGreen() - q.getGreen()) <= tolerance
               && std::abs (p.getBlue() - q.getBlue()) <= tolerance;
    }

    /** Counts the pixels where the snapshot differs from `square` placed at x and nothing elsewhere. */
    int mismatches (const juce::Image& snapshot, const juce::Image& square, int x)
    {
        int count = 0;
        for (int py = 0; py < snapshot.getHeight(); ++py)
            for (int px = 0; px < snapshot.getWidth(); ++px)
            {
                const auto inside = px >= x && px < x + square.getWidth() && py < square.getHeight();
                const auto expected = inside ? square.getPixelAt (px - x, py) : juce::Colours::transparentBlack;
                if (!closeTo (snapshot.getPixelAt (px, py), expected))
                    ++count;
            }
        return count;
    }
} // namespace

TEST (HorizontalFader, HandleRunsFromTheLeftEdgeToTheRightEdge)
{
    HorizontalFader fader;
    fader.setRange (0.0, 1.0);
    fader.setFloatBounds ({ 0.0f, 0.0f, (float)faderWidth, (float)faderHeight });
    ASSERT_TRUE (fader.handleImage.isValid());
    const auto handle = handleAt (fader.handleImage, faderHeight);

    struct Case
    {
        double value;
        int handleX;
    };
    // At 0 the square handle starts at the left edge; at 1 it ends on the right edge (x + h = w).
    const Case cases[] = { { 0.0, 0 }, { 1.0, faderWidth - faderHeight }, { 0.5, (faderWidth - faderHeight) / 2 } };
    for (const auto& c : cases)
    {
        fader.setValue (c.value, juce::dontSendNotification);
        const auto snapshot = fader.createComponentSnapshot (fader.getLocalBounds());
        EXPECT_EQ (mismatches (snapshot, handle, c.handleX), 0) << "value " << c.value;
    }
}

TEST (HorizontalFader, HoverHandleWhileThePointerIsOverIt)
{
    // The fader can only know the pointer is over it from the desktop's mouse source, so put it in a
    // window and move the main mouse through that window's peer.
    testing_support::ignoreXErrors();
    juce::Component window;
    window.setBounds (3000, 2000, 500, 100);
    HorizontalFader fader;
    fader.setRange (0.0, 1.0);
    fader.setValue (0.0, juce::dontSendNotification);
    window.addAndMakeVisible (fader);
    fader.setFloatBounds ({ 50.0f, 30.0f, (float)faderWidth, (float)faderHeight });
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto moveMouseTo = [peer] (juce::Point<float> p)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                p,
                                {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    ASSERT_TRUE (fader.hoverHandleImage.isValid());
    const auto plain = handleAt (fader.handleImage, faderHeight);
    const auto hover = handleAt (fader.hoverHandleImage, faderHeight);
    ASSERT_GT (mismatches (plain, hover, 0), 0) << "the two handles must differ for this test to mean anything";

    struct Case
    {
        const char* where;
        juce::Point<float> pointer;
        bool hovered;
    };
    const Case cases[] = {
        { "over the handle", { 70.0f, 50.0f }, true },
        { "over the track, away from the handle", { 400.0f, 50.0f }, true },
        { "beside the fader", { 10.0f, 10.0f }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        moveMouseTo (c.pointer);
        EXPECT_EQ (fader.isMouseOverOrDragging(), c.hovered);
        const auto snapshot = fader.createComponentSnapshot (fader.getLocalBounds());
        EXPECT_EQ (mismatches (snapshot, c.hovered ? hover : plain, 0), 0);
    }

    // Leave the mouse outside every test window.
    moveMouseTo ({ -10.0f, -10.0f });
    window.removeFromDesktop();
}
