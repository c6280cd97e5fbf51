// Which picture the power switch, the panel switch and the lamps show, and where.
#include "kit/BackgroundLedOn.h"
#include "kit/BypassLed.h"
#include "kit/FadeableBypassButton.h"
#include "kit/PanelSwitchButton.h"
#include "kit/PedalLampIndicator.h"
#include "kit/TonedialAssets.h"
#include "resources/BinaryData.h"
#include "theme/TonedialColors.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace hv;

namespace
{
    // Paints the component at scale 1, one image pixel per local pixel. It works without a window,
    // so the tests can set a field and take a new picture at once, with no repaint in between.
    juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    juce::Image blank (int w, int h)
    {
        return juce::Image (juce::Image::ARGB, w, h, true);
    }

    /** An image of that size with the drawing done on it. */
    juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& draw)
    {
        auto image = blank (w, h);
        juce::Graphics g (image);
        // The reference pictures are scaled at high quality; a lower setting would give other edge
        // pixels and count as mismatches against the components.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        draw (g);
        return image;
    }

    // The image need not be cleared when it is made, since clear then fills every pixel with the
    // colour.
    juce::Image solid (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    /** Pixels that differ by more than rounding, compared premultiplied as drawn. */
    int mismatches (const juce::Image& a, const juce::Image& b)
    {
        // Images of different size give -1, which fails both a check for 0 and a check for more
        // than 100. It passes a check for "not 0", so such a check needs an equality check beside
        // it.
        if (a.getBounds() != b.getBounds())
            return -1;
        // The limit holds for each channel by itself: 128 against 130 is equal, 128 against 131
        // counts. A pixel counts once however many of its channels differ.
        constexpr int tolerance = 2;
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                // getPixelAt gives a colour with the alpha divided out, which in a nearly
                // transparent pixel turns a rounding step into a large difference. getPixelARGB
                // multiplies the alpha back in, so such pixels compare by what is visible.
                const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
                if (std::abs (p.getAlpha() - q.getAlpha()) > tolerance || std::abs (p.getRed() - q.getRed()) > tolerance
                    || std::abs (p.getGreen() - q.getGreen()) > tolerance
                    || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                    ++count;
            }
        return count;
    }

    // Empty means within the tolerance of mismatches: a pixel with an alpha of 2 still passes as
    // nothing drawn.
    bool isEmpty (const juce::Image& image)
    {
        return mismatches (image, blank (image.getWidth(), image.getHeight())) == 0;
    }

    // The cache hands out a shared image for the same data, so the result is for reading; drawing
    // on it would change it for its other users.
    juce::Image resource (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }
} // namespace

//==============================================================================
TEST (FadeableBypassButton, CrossFadeLayersOnBothDrawingPaths)
{
    // Half size of the pictures, so the source path scales them.
    constexpr int w = 164, h = 218;
    // The order here is fixed by the enum below, and the copies put into the button's list follow
    // it too. Moving one entry means changing all of them.
    const juce::Image pictures[] = {
        getTonedialAsset ("BypassButtonOn"),
        getTonedialAsset ("BypassButtonOff"),
        resource (BinaryData::PowerSwitchOffOn_png, BinaryData::PowerSwitchOffOn_pngSize),
        resource (BinaryData::PowerSwitchOnOff_png, BinaryData::PowerSwitchOnOff_pngSize),
    };
    enum
    {
        on,
        off,
        offToOn,
        onToOff
    };
    // An invalid picture draws nothing, and an expected image built from it would be blank, so the
    // test stops here instead.
    for (const auto& p : pictures)
        ASSERT_TRUE (p.isValid());

    // state chooses the pair of pictures and fadeAlpha the weight of the upper one.
    struct Case
    {
        bool state;
        float fadeAlpha;
        int lower, upper; // the upper layer lies over the lower one at fadeAlpha
    };
    // While on, the on picture lies over the on-to-off one; while off, the off-to-on picture lies
    // over the off one. At 0.5 an opaque upper pixel gives half its colour and leaves half of the
    // lower one.
    const Case cases[] = {
        { true, 0.0f, onToOff, on },   // only the on-to-off picture
        { true, 1.0f, onToOff, on },   // the on picture over it
        { true, 0.5f, onToOff, on },   // between
        { false, 0.0f, off, offToOn }, // only the off picture
        { false, 1.0f, off, offToOn },
    };

    for (const bool resampledPath : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (resampledPath ? "resampled" : "source") + (c.state ? ", on" : ", off")
                          + ", fadeAlpha " + juce::String (c.fadeAlpha));
            FadeableBypassButton<TonedialColors> button;
            button.setFloatBounds ({ 0.0f, 0.0f, (float)w, (float)h });
            button.setToggleState (c.state, juce::dontSendNotification);
            // Setting the value by hand, after the state, holds the fade at a fixed point, so no
            // timer has to run.
            button.fadeAlpha = c.fadeAlpha;

            // Draws one picture, chosen by its enum index, in the way the path under test does.
            // The lambdas capture by reference, so they are good for this pass of the loop, in
            // which the button and the pictures live.
            std::function<void (juce::Graphics&, int)> drawLayer;
            if (resampledPath)
            {
                // Copies at the size on screen, as the rescaling pass makes them.
                for (int i = 0; i < 4; ++i)
                    button.getResampledImages().add (
                        new juce::Image (pictures[i].rescaled (w, h, juce::Graphics::highResamplingQuality)));
                // Both settings are needed for the copies to be shown; CopiesOnlyOnceReady below
                // covers the state between them.
                button.setUseSourceImages (false);
                button.setResampledImagesReady (true);
                // The copies already have the size of the button, so they go in pixel for pixel
                // with no second scaling.
                drawLayer = [&] (juce::Graphics& g, int i) { g.drawImageAt (*button.getResampledImages()[i], 0, 0); };
            }
            else
            {
                drawLayer = [&] (juce::Graphics& g, int i) {
                    g.drawImage (pictures[i], { 0.0f, 0.0f, (float)w, (float)h }, juce::RectanglePlacement::yTop);
                };
            }

            const auto expected = drawn (w,
                                         h,
                                         [&] (juce::Graphics& g)
                                         {
                                             // The lower layer goes in at full opacity. setOpacity
                                             // has to come after it, or both layers would fade and
                                             // the background would show through.
                                             drawLayer (g, c.lower);
                                             g.setOpacity (c.fadeAlpha);
                                             drawLayer (g, c.upper);
                                         });
            // The same path without its upper layer, to tell whether the upper layer had an
            // effect.
            const auto lowerOnly = drawn (w, h, [&] (juce::Graphics& g) { drawLayer (g, c.lower); });
            const auto shown = snapshot (button);

            EXPECT_EQ (mismatches (shown, expected), 0);
            // At 0 the upper layer must leave no trace. Above 0 more than 100 pixels must change,
            // so that a few rounding differences do not pass for a visible layer.
            if (c.fadeAlpha == 0.0f)
                EXPECT_EQ (mismatches (shown, lowerOnly), 0);
            else
                EXPECT_GT (mismatches (shown, lowerOnly), 100) << "the upper layer must show";
        }
}

TEST (FadeableBypassButton, CopiesOnlyOnceReady)
{
    FadeableBypassButton<TonedialColors> button;
    button.setFloatBounds ({ 0.0f, 0.0f, 82.0f, 109.0f });
    // All four copies are the same opaque red, so the result does not depend on the toggle state
    // or on fadeAlpha: red over red stays red.
    for (int i = 0; i < 4; ++i)
        button.getResampledImages().add (new juce::Image (solid (82, 109, juce::Colours::red)));
    // Choosing the copies is not enough by itself: the ready flag is still unset here, and the
    // check below expects the source pictures.
    button.setUseSourceImages (false);

    // Until the copies are ready the source pictures show, scaled.
    const auto beforeReady = snapshot (button);
    EXPECT_FALSE (isEmpty (beforeReady));
    EXPECT_NE (beforeReady.getPixelAt (1, 1).getARGB(), juce::Colours::red.getARGB());

    button.setResampledImagesReady (true);
    // An exact comparison works because a solid copy of the button's own size is drawn without
    // scaling or blending.
    EXPECT_EQ (snapshot (button).getPixelAt (1, 1).getARGB(), juce::Colours::red.getARGB());
}

//==============================================================================
TEST (PanelSwitchButton, PictureFollowsStateAndHover)
{
    constexpr int w = 190, h = 56;
    struct Case
    {
        bool on, hovered;
        const char* data;
        int size;
        const char* name;
    };
    // The two flags give four combinations, each with its own picture, so hover has to be told
    // apart both when on and when off.
    const Case cases[] = {
        { false,
          false,
          BinaryData::Background_change2_png,
          BinaryData::Background_change2_pngSize,
          "Background_change2" },
        { false,
          true,
          BinaryData::Background_change2_hover_png,
          BinaryData::Background_change2_hover_pngSize,
          "Background_change2_hover" },
        { true, false, BinaryData::Background_change_png, BinaryData::Background_change_pngSize, "Background_change" },
        { true,
          true,
          BinaryData::Background_change_hover_png,
          BinaryData::Background_change_hover_pngSize,
          "Background_change_hover" },
    };

    // One button serves all rows, so each row has to set both the toggle state and the hover
    // state; whatever it left out would carry over from the row before.
    PanelSwitchButton button;
    EXPECT_EQ (button.getName(), "PanelSwitchButton");
    EXPECT_EQ (button.getButtonText(), "PanelSwitchButton");
    button.setVisible (true); // the framework only takes a hover state on a visible button
    button.setFloatBounds ({ 0.0f, 0.0f, (float)w, (float)h });

    // Each picture must differ from the other three for the table to mean anything.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        button.setToggleState (c.on, juce::dontSendNotification);
        // The hover state is set directly, as no real pointer is over the button.
        button.setState (c.hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
        const auto shown = snapshot (button);
        // Each of the four states is held against all four pictures: 4 comparisons must match and
        // 12 must differ. Two equal pictures would fail in both of their rows.
        for (const auto& other : cases)
        {
            const auto expected = drawn (w,
                                         h,
                                         [&] (juce::Graphics& g)
                                         {
                                             g.drawImage (resource (other.data, other.size),
                                                          { 0.0f, 0.0f, (float)w, (float)h },
                                                          juce::RectanglePlacement::yTop);
                                         });
            // Rows are told apart by address, which works because both loops go by reference. With
            // copies every pair would count as different.
            if (&other == &c)
                EXPECT_EQ (mismatches (shown, expected), 0);
            else
                EXPECT_NE (mismatches (shown, expected), 0) << "looks like " << other.name;
        }
    }
}

//==============================================================================
TEST (BypassLed, DrawsTheChosenFrameOnlyAndNothingOutsideTheFrames)
{
    BypassLed led;
    led.setFloatBounds ({ 0.0f, 0.0f, 20.0f, 20.0f });

    // This product's lamp frames are empty resources: nothing to draw at any index.
    ASSERT_EQ (led.getSourceImages().size(), 3);
    // The lamp's own field is the loop counter, so it stands at 3 afterwards; the later rows set
    // it again before each picture.
    for (led.imageIndex = 0; led.imageIndex < 3; ++led.imageIndex)
        EXPECT_TRUE (isEmpty (snapshot (led))) << "frame " << led.imageIndex;

    // With real frames the index picks one; past the end or below there is nothing, no wrap, no clamp.
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    // Assigning through the pointer replaces the image in place, so the list keeps its length of
    // 3.
    for (int i = 0; i < 3; ++i)
        *led.getSourceImages()[i] = solid (20, 20, colours[i]);

    struct Case
    {
        int index;
        juce::Colour expected;
    };
    // Index 3 would show red if it wrapped and blue if it were clamped; -1 would show blue or red.
    // Expecting transparent rules out both.
    const Case cases[] = { { 0, juce::Colours::red },
                           { 2, juce::Colours::blue },
                           { 3, juce::Colours::transparentBlack },
                           { -1, juce::Colours::transparentBlack } };
    for (const auto& c : cases)
    {
        led.imageIndex = c.index;
        EXPECT_EQ (snapshot (led).getPixelAt (10, 10).getARGB(), c.expected.getARGB()) << "index " << c.index;
    }
}

TEST (BypassLed, ClicksReachTheComponentBelow)
{
    // The parent is declared before the lamp, so the lamp is destroyed first and leaves its parent
    // while that still exists.
    juce::Component parent, below;
    parent.setBounds (0, 0, 200, 200);
    parent.setVisible (true); // only a visible component finds what lies under a point
    below.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (below);

    BypassLed led;
    parent.addAndMakeVisible (led);
    led.setFloatBounds ({ 50.0f, 50.0f, 40.0f, 40.0f });

    // The lamp was added last and lies in front, covering 50 to 90 both ways, so the point 70, 70
    // is its middle. The component below can be found there just because the lamp refuses the hit.
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> { 70, 70 }), &below);
    // The same point in the lamp's own coordinates: 70 - 50 = 20.
    EXPECT_FALSE (led.hitTest (20, 20));
}

//==============================================================================
TEST (BackgroundLedOn, ShowsTheGlowNeverEnlarged)
{
    // No toggle or index is set: the glow has a single picture and shows it as soon as it has an
    // area.
    BackgroundLedOn glow;
    ASSERT_EQ (glow.getSourceImages().size(), 1);
    const auto picture = *glow.getSourceImages()[0];
    ASSERT_TRUE (picture.isValid());
    // The source has to keep the width of the asset; the reduction happens when it is drawn.
    EXPECT_EQ (picture.getWidth(), getTonedialAsset ("background_LED_On").getWidth());

    // Reduced into a smaller area, centred.
    glow.setFloatBounds ({ 0.0f, 0.0f, 1215.0f, 400.0f });
    // The width limits the size: 1215 wide gives a height of 1215 × 447 / 2430 = 223.5. Centred in
    // 400 that leaves 88.25 above and below, so the top edge falls between pixels.
    const auto reduced = drawn (1215,
                                400,
                                [&] (juce::Graphics& g)
                                {
                                    g.drawImage (picture,
                                                 juce::Rectangle<float> (0.0f, 0.0f, 1215.0f, 400.0f)
                                                     .withSizeKeepingCentre (1215.0f, 1215.0f * 447.0f / 2430.0f));
                                });
    EXPECT_EQ (mismatches (snapshot (glow), reduced), 0);
}

//==============================================================================
TEST (PedalLampIndicator, OnAndOffPicturesCentredAndOnlyReduced)
{
    const auto on = getTonedialAsset ("Pedal2LampOn");
    const auto off = getTonedialAsset ("Pedal2LampOff");
    ASSERT_TRUE (on.isValid());
    ASSERT_TRUE (off.isValid());
    // The size of the on picture is used to place both pictures: (400 - 180) / 2 = 110 from the
    // left and (300 - 178) / 2 = 61 from the top.
    const int pw = on.getWidth(), ph = on.getHeight(); // 180 × 178

    // In a larger area the picture keeps its size and sits in the middle.
    const auto atNativeSize = [&] (const juce::Image& picture)
    { return drawn (400, 300, [&] (juce::Graphics& g) { g.drawImageAt (picture, (400 - pw) / 2, (300 - ph) / 2); }); };

    // The first flag says whether there is an off picture, the second whether the lamp can be
    // clicked.
    PedalLampIndicator lamp (true, false, "Pedal2LampOn", "Pedal2LampOff");
    lamp.setFloatBounds ({ 0.0f, 0.0f, 400.0f, 300.0f });
    lamp.isOn = true;
    EXPECT_EQ (mismatches (snapshot (lamp), atNativeSize (on)), 0);
    lamp.isOn = false;
    EXPECT_EQ (mismatches (snapshot (lamp), atNativeSize (off)), 0);

    // In a smaller area it is reduced to fit.
    lamp.setFloatBounds ({ 0.0f, 0.0f, 90.0f, 89.0f });
    lamp.isOn = true;
    const auto reduced = drawn (90, 89, [&] (juce::Graphics& g) { g.drawImage (on, { 0.0f, 0.0f, 90.0f, 89.0f }); });
    EXPECT_EQ (mismatches (snapshot (lamp), reduced), 0);
}

TEST (PedalLampIndicator, WithoutOffPictureDrawsNothingWhileOffAndNeverLoadsIt)
{
    // Whatever earlier tests left in the cache and no longer hold goes, so a load would show.
    juce::ImageCache::releaseUnusedImages();
    // This has to be the very key under which the asset loader stores the picture. With another
    // string the lookups would find nothing, whether or not the picture was loaded.
    const auto offCacheKey = juce::String ("Pedal2LampOff@tonedial_assets").hashCode64();
    // If something still holds the picture, it stays in the cache and the later check could not
    // tell who loaded it, so the test ends here.
    ASSERT_FALSE (juce::ImageCache::getFromHashCode (offCacheKey).isValid());

    PedalLampIndicator lamp (false, false, "Pedal2LampOn", "Pedal2LampOff");
    lamp.setFloatBounds ({ 0.0f, 0.0f, 180.0f, 178.0f });

    EXPECT_TRUE (lamp.offImage.isNull());
    // The name of the off picture was passed in all the same; the first flag alone has to keep it
    // from being loaded.
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (offCacheKey).isValid());
    EXPECT_TRUE (isEmpty (snapshot (lamp)));
    lamp.isOn = true;
    // Shows that the empty picture above comes from the off state and not from a lamp that cannot
    // draw.
    EXPECT_FALSE (isEmpty (snapshot (lamp)));
}

TEST (PedalLampIndicator, PressCallsOnClickOnlyWhenClickable)
{
    for (const bool clickable : { false, true })
    {
        PedalLampIndicator lamp (true, clickable, "PedalLampOn", "PedalLampOff");
        // The parent is declared after the lamp and so goes first; a juce::Component lets go of
        // its children without deleting them.
        juce::Component parent;
        parent.setBounds (0, 0, 100, 100);
        parent.addAndMakeVisible (lamp);
        lamp.setFloatBounds ({ 0.0f, 0.0f, 100.0f, 100.0f });
        int clicks = 0;
        lamp.onClick = [&clicks] { ++clicks; };

        const juce::Point<float> at { 50.0f, 50.0f };
        const auto now = juce::Time::getCurrentTime();
        // A press with no release: the lamp has to call onClick on mouse down, unlike a
        // juce::Button with its default setting. Press point and current point are the same, with
        // one click and no drag.
        lamp.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(),
                          at,
                          juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                          juce::MouseInputSource::defaultPressure,
                          juce::MouseInputSource::defaultOrientation,
                          juce::MouseInputSource::defaultRotation,
                          juce::MouseInputSource::defaultTiltX,
                          juce::MouseInputSource::defaultTiltY,
                          &lamp,
                          &lamp,
                          now,
                          at,
                          now,
                          1,
                          false });
        EXPECT_EQ (clicks, clickable ? 1 : 0) << (clickable ? "clickable" : "not clickable");
    }
}
