// The tuner's pictures keep their contract with the window that stretches them into place: the
// background has an LED socket under every LED rectangle, the strips light up frame by frame,
// the arrow and the note letter stand under the middle LED.
#include "resources/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The window's layout, in fractions of its width W (its height is 0.301693 W): the display
    // area takes the background, the LED area sits inside it.
    constexpr double contentAspect = 0.301693;
    constexpr double displayWidth = 0.9776728;
    // Heights are fractions of W as well, not of the window's height, so this comes to about
    // 0.2662.
    constexpr double displayHeight = 0.27228808 * displayWidth;
    constexpr double displayX = 0.5 - displayWidth / 2;
    // 0.083 is a fraction of the window's height; the factor contentAspect turns it into a
    // fraction of W.
    constexpr double displayY = 0.083 * contentAspect;
    constexpr int backgroundWidth = 1600;
    constexpr int backgroundHeight = 436;

    struct LedArt
    {
        const char* resource;
        // Size of one frame; the strip in the resource is four of these high.
        int frameWidth, frameHeight;
        double x, y, w, h; // rectangle in the LED area, fractions
    };

    // Left to right. The arrow and note tests take leds[10] as the middle LED, so an entry added
    // or removed before it moves their target.
    const LedArt leds[] = {
        { "Led_n10_100x77px_png", 100, 77, 0.093, 0.614, 0.043, 0.114 },
        { "Led_n9_107x72px_png", 107, 72, 0.129, 0.58, 0.046, 0.107 },
        { "Led_n8_110x71px_png", 110, 71, 0.168, 0.55, 0.047, 0.105 },
        { "Led_n7_110x68px_png", 110, 68, 0.207, 0.526, 0.047, 0.101 },
        { "Led_n6_108x66px_png", 108, 66, 0.246, 0.507, 0.046, 0.098 },
        { "Led_n5_108x65px_png", 108, 65, 0.285, 0.489, 0.046, 0.097 },
        { "Led_n4_108x63px_png", 108, 63, 0.324, 0.477, 0.046, 0.094 },
        { "Led_n3_104x61px_png", 104, 61, 0.364, 0.468, 0.044, 0.091 },
        { "Led_n2_105x59px_png", 105, 59, 0.403, 0.462, 0.045, 0.088 },
        { "Led_n1_105x58px_png", 105, 58, 0.442, 0.459, 0.045, 0.086 },
        { "Led_0_104x56px_png", 104, 56, 0.481, 0.459, 0.044, 0.083 },
        { "Led_1_105x58px_png", 105, 58, 0.52, 0.459, 0.045, 0.086 },
        { "Led_2_104x59px_png", 104, 59, 0.559, 0.462, 0.044, 0.088 },
        { "Led_3_105x61px_png", 105, 61, 0.598, 0.468, 0.045, 0.091 },
        { "Led_4_105x63px_png", 105, 63, 0.637, 0.477, 0.045, 0.094 },
        { "Led_5_108x65px_png", 108, 65, 0.675, 0.489, 0.046, 0.097 },
        { "Led_6_108x66px_png", 108, 66, 0.714, 0.507, 0.046, 0.098 },
        { "Led_7_105x68px_png", 105, 68, 0.753, 0.526, 0.045, 0.101 },
        { "Led_8_109x71px_png", 109, 71, 0.791, 0.55, 0.046, 0.105 },
        { "Led_9_109x72px_png", 109, 72, 0.83, 0.58, 0.046, 0.107 },
        { "Led_10_100x77px_png", 100, 77, 0.87, 0.611, 0.043, 0.114 },
    };

    const char* const noteResources[] = {
        "E_png",      "F_png", "Fsharp_png", "G_png",      "Gsharp_png", "A_png",
        "Asharp_png", "B_png", "C_png",      "Csharp_png", "D_png",      "Dsharp_png"
    };

    /** A rectangle in fractions of W -> pixels of the background stretched over the display area. */
    juce::Rectangle<float> toBackground (double x, double y, double w, double h)
    {
        // The two scales are nearly equal, about 1636.5 and 1637.8 pixels per W, so the background
        // is hardly distorted. The display's origin is subtracted from positions but not from
        // sizes.
        const double sx = backgroundWidth / displayWidth, sy = backgroundHeight / displayHeight;
        return { (float)((x - displayX) * sx), (float)((y - displayY) * sy), (float)(w * sx), (float)(h * sy) };
    }

    // Insets the display area by 0.011 W at the sides and 0.037 of the window's height above and
    // below, then places the LED's fractions in what remains. The middle LED gets its centre at
    // 0.481 + 0.044 / 2 = 0.503 of that area, which is about column 804.7 of the background, not
    // 800.
    juce::Rectangle<float> ledRect (const LedArt& led)
    {
        const double lx = displayX + 0.011, ly = displayY + 0.037 * contentAspect;
        const double lw = displayWidth - 0.022, lh = displayHeight - 0.074 * contentAspect;
        return toBackground (lx + led.x * lw, ly + led.y * lh, led.w * lw, led.h * lh);
    }

    juce::Rectangle<float> arrowRect()
    {
        // The factor 1.143 below is the picture's own aspect, 64 / 56, so the arrow is not
        // distorted. It covers about 39 × 45 background pixels.
        const double w = 0.024;
        return toBackground (0.5 - w / 2, 0.5872 * contentAspect, w, 1.143 * w);
    }

    juce::Rectangle<float> noteRect()
    {
        // 1.481 is the aspect of the 160 × 108 note pictures. The rectangle starts three tenths of
        // its width left of the window's middle, which puts the letter near the middle and leaves
        // the right part for a sharp sign.
        const double h = 0.155 * contentAspect, w = 1.481 * h;
        return toBackground (0.5 - 0.3 * w, 0.755 * contentAspect - h / 2, w, h);
    }

    juce::Image load (const char* resource)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (resource, size);
        // An unknown name or data that does not decode gives an invalid image with no width or
        // height, which the callers' assertions on validity or size catch.
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t)size) : juce::Image();
    }

    double luma (juce::Colour c)
    {
        // Rec. 709 weights on the stored 0 to 255 values. They add up to 1, so white gives 255 and
        // pure red about 54.
        return 0.2126 * c.getRed() + 0.7152 * c.getGreen() + 0.0722 * c.getBlue();
    }

    /** Mean light a picture adds over black: luma weighted by coverage, per pixel. */
    double meanLight (const juce::Image& image)
    {
        double sum = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // A white pixel at half coverage counts as about 128, a transparent one as nothing
                // whatever its colour.
                sum += luma (c) * c.getFloatAlpha();
            }
        // Transparent pixels count in the divisor, so results compare fairly only between pictures
        // of the same size. The image must have pixels.
        return sum / (image.getWidth() * image.getHeight());
    }

    juce::Image frame (const juce::Image& strip, const LedArt& led, int k)
    {
        // Frames count from the top: frame 3 of Led_n9_107x72px_png starts at row 216.
        return strip.getClippedImage ({ 0, k * led.frameHeight, led.frameWidth, led.frameHeight });
    }

    /** The background with one picture stretched into a rectangle, as the window paints it. */
    juce::Image drawnOver (const juce::Image& background, const juce::Image& picture, juce::Rectangle<float> r)
    {
        auto canvas = background.convertedToFormat (juce::Image::ARGB);
        juce::Graphics g (canvas);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Scaling comes before the move; the other way round the offset would be scaled too. The
        // rectangle keeps its fractions, so a picture may start between two pixels, as the middle
        // LED does at about column 770.3.
        g.drawImageTransformed (picture,
                                juce::AffineTransform::scale (r.getWidth() / (float)picture.getWidth(),
                                                              r.getHeight() / (float)picture.getHeight())
                                    .translated (r.getX(), r.getY()));
        return canvas;
    }

    // Mean change per colour channel in steps of 0 to 255, alpha left out. A picture that differs
    // by 3 in red alone gives 1.0. The area must not be empty.
    double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        double sum = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                       + std::abs (p.getBlue() - q.getBlue());
            }
        return sum / (3.0 * area.getWidth() * area.getHeight());
    }

    /** First and last column (inclusive) of the leftmost run of columns holding solid ink. */
    juce::Range<int> firstInkRun (const juce::Image& image)
    {
        // Alpha above 128 counts as solid, so a soft fringe or shadow does not widen the letter.
        auto inked = [&] (int x)
        {
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    return true;
            return false;
        };
        int x = 0;
        while (x < image.getWidth() && !inked (x))
            ++x;
        const int start = x;
        while (x < image.getWidth() && inked (x))
            ++x;
        // The loop ends one column past the run, hence x - 1. Without ink, start is the image's
        // width and the end would lie before it; juce::Range then makes itself empty, which the
        // caller asserts against.
        return { start, x - 1 };
    }

    // Uses the same alpha limit as firstInkRun and leaves the given column out. With the end of
    // the first run as the column it finds a second, separate shape; a sharp touching its letter
    // would belong to the first run and not be found.
    bool hasInkRightOf (const juce::Image& image, int column)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = column + 1; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    return true;
        return false;
    }

    class TunerArt : public ::testing::Test
    {
    protected:
        // Keeps JUCE's GUI side running for the length of one test. The images are locals of the
        // test bodies, so they are gone before this shuts down.
        juce::ScopedJuceInitialiser_GUI gui;
    };
} // namespace

TEST_F (TunerArt, LedFramesBrightenFromDarkToLitAndFadeOutBeforeTheirEdges)
{
    for (const auto& led : leds)
    {
        SCOPED_TRACE (led.resource);
        const auto strip = load (led.resource);
        // frame() cuts at multiples of the frame height, so a strip of another height would give
        // wrong or clipped frames.
        ASSERT_EQ (strip.getHeight(), 4 * led.frameHeight);

        // With -1 as the start, the dark frame has to exceed 1.0, so it may not be black; each
        // later frame must add more than 2.0 to the one before.
        double previous = -1;
        for (int k = 0; k < 4; ++k)
        {
            const auto f = frame (strip, led, k);
            const double light = meanLight (f);
            EXPECT_GT (light, previous + 2.0) << "frame " << k;
            previous = light;

            // the lens is solid in every frame
            EXPECT_EQ (f.getPixelAt (led.frameWidth / 2, led.frameHeight / 2).getAlpha(), 255) << "frame " << k;

            // glow stays inside: a frame stretched over its rectangle shows no hard edge
            int edgeAlpha = 0;
            for (int x = 0; x < led.frameWidth; ++x)
                edgeAlpha = std::max ({ edgeAlpha,
                                        (int)f.getPixelAt (x, 0).getAlpha(),
                                        (int)f.getPixelAt (x, led.frameHeight - 1).getAlpha() });
            for (int y = 0; y < led.frameHeight; ++y)
                edgeAlpha = std::max ({ edgeAlpha,
                                        (int)f.getPixelAt (0, y).getAlpha(),
                                        (int)f.getPixelAt (led.frameWidth - 1, y).getAlpha() });
            EXPECT_LE (edgeAlpha, 2) << "frame " << k;
        }
        // The steps above could add up to little on a bright dark frame, so the lit one must also
        // give over three times its light.
        EXPECT_GT (meanLight (frame (strip, led, 3)), 3.0 * meanLight (frame (strip, led, 0)));
    }
}

TEST_F (TunerArt, BackgroundHasASocketUnderEveryLedRectangle)
{
    const auto background = load ("tuner_bg_jpg");
    // toBackground() scales with these constants, so a background of another size would put the
    // rectangles in the wrong places.
    ASSERT_EQ (background.getWidth(), backgroundWidth);
    ASSERT_EQ (background.getHeight(), backgroundHeight);

    for (const auto& led : leds)
    {
        SCOPED_TRACE (led.resource);
        const auto strip = load (led.resource);
        const auto rect = ledRect (led);
        // Rounded outwards, so pixels the LED covers partly are compared as well.
        const auto area = rect.getSmallestIntegerContainer();

        // A dark LED drawn in place is the socket's own lens: it hardly changes the picture,
        // while the same LED a few pixels off shows.
        const auto dark = frame (strip, led, 0);
        EXPECT_LT (meanDifference (background, drawnOver (background, dark, rect), area), 1.2);
        // The counter-check: a nearly transparent dark frame would pass the limit above anywhere,
        // but it could not make a difference of 1.8 six pixels to the side.
        const auto shifted = rect.translated (6.0f, 0.0f);
        EXPECT_GT (
            meanDifference (background, drawnOver (background, dark, shifted), shifted.getSmallestIntegerContainer()),
            1.8);

        // Lit, it outshines the background at its centre by far.
        const auto lit = drawnOver (background, frame (strip, led, 3), rect);
        const auto c = rect.getCentre().toInt();
        EXPECT_GT (luma (lit.getPixelAt (c.x, c.y)), luma (background.getPixelAt (c.x, c.y)) + 120.0);
    }
}

TEST_F (TunerArt, ArrowPointsAtTheMiddleLedFromBelowIt)
{
    const auto arrow = load ("Arrow_red_56x64_png");
    const auto background = load ("tuner_bg_jpg");
    ASSERT_TRUE (arrow.isValid() && background.isValid());
    const auto rect = arrowRect();
    // Its centre is about 4.7 pixels right of the arrow rectangle's centre, so the ink has to sit
    // right of the middle within the arrow's picture.
    const auto middle = ledRect (leds[10]);

    double sum = 0, weight = 0;
    int top = arrow.getHeight();
    for (int y = 0; y < arrow.getHeight(); ++y)
        for (int x = 0; x < arrow.getWidth(); ++x)
        {
            const auto a = arrow.getPixelAt (x, y).getAlpha();
            // Faint pixels are left out, so a glow around the arrow shifts neither its centre nor
            // its tip.
            if (a > 200)
            {
                // The half puts the weight at the pixel's centre; without it the result would lie
                // half a picture pixel too far left.
                sum += (x + 0.5) * a;
                weight += a;
                top = std::min (top, y);
            }
        }
    ASSERT_GT (weight, 0.0);
    // sum / weight is the ink's centre as a column of the picture; the factor, about 39.3 / 56 =
    // 0.70, brings it to background pixels.
    const double inkX = rect.getX() + sum / weight * rect.getWidth() / arrow.getWidth();
    EXPECT_NEAR (inkX, middle.getCentreX(), 1.5);
    // y grows downwards, so the topmost solid row must lie below the LED's lower edge.
    EXPECT_GT (rect.getY() + top * rect.getHeight() / arrow.getHeight(), middle.getBottom());

    // unlit in the background, lit in the picture
    const auto lit = drawnOver (background, arrow, rect);
    const auto c = rect.getCentre().toInt();
    EXPECT_GT (luma (lit.getPixelAt (c.x, c.y)), luma (background.getPixelAt (c.x, c.y)) + 40.0);
}

TEST_F (TunerArt, NoteLettersStandUnderTheMiddleLedWithTheSharpToTheRight)
{
    const auto rect = noteRect();
    const double middle = ledRect (leds[10]).getCentreX();
    for (auto* resource : noteResources)
    {
        SCOPED_TRACE (resource);
        const auto note = load (resource);
        ASSERT_TRUE (note.isValid());
        const auto letter = firstInkRun (note);
        ASSERT_FALSE (letter.isEmpty());
        // The range's end is the last inked column itself, hence the + 1: columns 40 to 69 cover
        // 40.0 to 70.0 and have their centre at 55.
        const double centre =
            rect.getX() + (letter.getStart() + letter.getEnd() + 1) * 0.5 * rect.getWidth() / note.getWidth();
        EXPECT_NEAR (centre, middle, 2.5);
        // Checked both ways: a sharp must show a second shape, and a plain letter must have
        // nothing beside it.
        EXPECT_EQ (hasInkRightOf (note, letter.getEnd()), juce::String (resource).contains ("sharp"));
        // Clear corners show that the picture has no opaque backing that would cover the display.
        EXPECT_EQ (note.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (note.getPixelAt (note.getWidth() - 1, note.getHeight() - 1).getAlpha(), 0);
    }
}

TEST_F (TunerArt, MuteSwitchStatesShareTheirOutlineAndOnlyTheOnStateGlows)
{
    const auto both = load ("Mute_button_198x77px_png");
    ASSERT_EQ (both.getHeight(), 154);
    const auto off = both.getClippedImage ({ 0, 0, 198, 77 });
    const auto on = both.getClippedImage ({ 0, 77, 198, 77 });

    // The largest difference at one pixel, not a mean, so a shift of a short piece of the outline
    // is enough to fail.
    int alphaDifference = 0;
    int reddestOff = 0, reddestOn = 0;
    for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 198; ++x)
        {
            const auto a = off.getPixelAt (x, y), b = on.getPixelAt (x, y);
            alphaDifference = std::max (alphaDifference, std::abs (a.getAlpha() - b.getAlpha()));
            // Red minus green measures the glow. A grey pixel gives 0 however bright it is, so a
            // merely lighter picture does not pass for a glowing one.
            reddestOff = std::max (reddestOff, a.getRed() - a.getGreen());
            reddestOn = std::max (reddestOn, b.getRed() - b.getGreen());
        }
    EXPECT_LE (alphaDifference, 2);
    EXPECT_GT (reddestOn, reddestOff + 60);
}

TEST_F (TunerArt, FineTuneArrowsBrightenOnHover)
{
    for (auto* direction : { "up", "down" })
    {
        SCOPED_TRACE (direction);
        const auto name = [&] (const char* state)
        { return "finetune_" + juce::String (direction) + "_" + state + "_png"; };
        // The pointer belongs to a temporary string that lives until the end of this statement, by
        // which time load() has returned.
        const auto normal = load (name ("normal").toRawUTF8());
        const auto hover = load (name ("hover").toRawUTF8());
        const auto down = load (name ("down").toRawUTF8());
        ASSERT_TRUE (normal.isValid() && hover.isValid() && down.isValid());
        // Hover must be brighter by a fifth, while pressed only has to be brighter than normal.
        // The means compare because the pictures share one size.
        EXPECT_GT (meanLight (hover), meanLight (normal) * 1.2);
        EXPECT_GT (meanLight (down), meanLight (normal));
    }
}
