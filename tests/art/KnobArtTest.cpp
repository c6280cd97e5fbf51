// The filmstrip knobs: the frames of a strip share one canvas, only the knob (and the pan knob's arc)
// moves between them, and its pointer sweeps 300 degrees clockwise, straight up at the middle frame.
#include "KnobStrips.h"
#include "resources/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using art::KnobStrip;

    juce::Image loadFrame (const KnobStrip& strip, int frame)
    {
        const auto name = art::knobFrameResource (strip.prefix, frame);
        int size = 0;
        const char* data = BinaryData::getNamedResource (name.c_str(), size);
        if (data == nullptr)
            return {};
        return juce::ImageFileFormat::loadFrom (data, (size_t)size);
    }

    float distanceFromCentre (const KnobStrip& s, int x, int y)
    {
        return std::hypot ((float)x + 0.5f - s.centreX, (float)y + 0.5f - s.centreY);
    }

    /** Pixels in which two frames differ, on the knob and around it. */
    struct Difference
    {
        int onKnob = 0;
        int aroundKnob = 0;
    };

    Difference compare (const juce::Image& a, const juce::Image& b, const KnobStrip& s)
    {
        // The filter spreads the knob's edge by a few pixels; beyond that, scale and shadow never move. The
        // pan knob's arc moves with it.
        const float reach = (s.arcRadius > 0.0f ? s.arcRadius + 3.0f : s.skirtRadius) + 4.0f;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        Difference d;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                    ++(distanceFromCentre (s, x, y) <= reach ? d.onKnob : d.aroundKnob);
        return d;
    }

    /** Direction of the cream pointer line, in degrees clockwise from straight up: the mean direction of the
        brightest pixels in the ring of the dark skirt that the line crosses. */
    float pointerAngle (const juce::Image& image, const KnobStrip& s)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        auto brightness = [&] (int x, int y)
        {
            const auto c = data.getPixelColour (x, y);
            return (float)c.getRed() + (float)c.getGreen() + (float)c.getBlue();
        };
        auto inRing = [&] (int x, int y)
        {
            const float r = distanceFromCentre (s, x, y);
            return r >= s.pointerRingInner && r <= s.pointerRingOuter;
        };

        float brightest = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (inRing (x, y))
                    brightest = std::max (brightest, brightness (x, y));

        double sx = 0.0, sy = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (inRing (x, y) && brightness (x, y) >= 0.85f * brightest)
                {
                    const double dx = x + 0.5 - s.centreX, dy = y + 0.5 - s.centreY;
                    const double r = std::hypot (dx, dy);
                    sx += dx / r;
                    sy += dy / r;
                }
        return (float)juce::radiansToDegrees (std::atan2 (sx, -sy));
    }
} // namespace

TEST (KnobArt, FramesOfAStripShareTheirCanvasAndOnlyTheKnobMoves)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& strip : art::knobStrips)
    {
        SCOPED_TRACE (strip.prefix);
        const auto first = loadFrame (strip, 0);
        ASSERT_TRUE (first.isValid());
        auto previous = first;
        for (int frame = 1; frame < art::knobFrameCount; ++frame)
        {
            const auto image = loadFrame (strip, frame);
            ASSERT_TRUE (image.isValid()) << "frame " << frame;
            ASSERT_EQ (image.getBounds(), first.getBounds()) << "frame " << frame;
            EXPECT_GT (compare (previous, image, strip).onKnob, 0) << "frame " << frame << " repeats the one before";
            EXPECT_EQ (compare (first, image, strip).aroundKnob, 0)
                << "frame " << frame << " moves something besides the knob";
            previous = image;
        }
    }
}

TEST (KnobArt, PointerSweepsThreeHundredDegreesUpAtTheMiddleFrame)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& strip : art::knobStrips)
        for (int frame = 0; frame < art::knobFrameCount; ++frame)
        {
            const auto image = loadFrame (strip, frame);
            ASSERT_TRUE (image.isValid()) << strip.prefix << " frame " << frame;
            const float expected = -150.0f + 300.0f * (float)frame / (float)(art::knobFrameCount - 1);
            EXPECT_NEAR (pointerAngle (image, strip), expected, 3.0f) << strip.prefix << " frame " << frame;
        }
}

TEST (KnobArt, CapsAreCreamAndTheGainFrameKeepsItsRectanglesAspect)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto cream = juce::Colour (0xFFDFDCB9);
    for (const auto& strip : art::knobStrips)
    {
        SCOPED_TRACE (strip.prefix);
        const auto image = loadFrame (strip, 63);
        ASSERT_TRUE (image.isValid());
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        // the middle of the cap, lit and shaded, reads as the cream of the caps (the pointer is a few pixels)
        std::vector<int> red, green, blue;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (distanceFromCentre (strip, x, y) < 0.85f * strip.capRadius)
                {
                    const auto c = data.getPixelColour (x, y);
                    red.push_back (c.getRed());
                    green.push_back (c.getGreen());
                    blue.push_back (c.getBlue());
                }
        auto median = [] (std::vector<int>& v)
        {
            std::nth_element (v.begin(), v.begin() + (long)v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        EXPECT_NEAR (median (red), cream.getRed(), 8);
        EXPECT_NEAR (median (green), cream.getGreen(), 8);
        EXPECT_NEAR (median (blue), cream.getBlue(), 8);
    }

    // the gain knob's frames fill its 864 x 834 rectangle on the face
    const auto gain = loadFrame (art::knobStrips[0], 0);
    EXPECT_NEAR (((double)gain.getWidth() / gain.getHeight()) / (864.0 / 834.0), 1.0, 0.0005);
}

TEST (KnobArt, PanArcRunsFromTheCentreMarkToThePointer)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto& strip = *std::find_if (std::begin (art::knobStrips),
                                       std::end (art::knobStrips),
                                       [] (const KnobStrip& s) { return s.arcRadius > 0.0f; });

    for (const int frame : { 0, 20, 45, 63, 80, 106, 126 })
    {
        const auto image = loadFrame (strip, frame);
        ASSERT_TRUE (image.isValid()) << "frame " << frame;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        // Paint laid on the face at one direction: the most opaque, brightest pixel across the arc's width.
        auto inkAt = [&] (float degrees)
        {
            const auto a = juce::degreesToRadians (degrees);
            float most = 0.0f;
            for (float r = strip.arcRadius - 1.5f; r <= strip.arcRadius + 1.5f; r += 0.5f)
            {
                const auto c = data.getPixelColour ((int)(strip.centreX + r * std::sin (a)),
                                                    (int)(strip.centreY - r * std::cos (a)));
                most = std::max (most, c.getFloatAlpha() * (float)(c.getRed() + c.getGreen() + c.getBlue()));
            }
            return most;
        };

        const float pointer = -150.0f + 300.0f * (float)frame / (float)(art::knobFrameCount - 1);
        for (float degrees = -140.0f; degrees <= 140.0f; degrees += 5.0f)
        {
            // The centre mark crosses the arc at 0, and the arc's ends are soft.
            if (std::abs (degrees) < 8.0f || std::abs (degrees - pointer) < 8.0f)
                continue;
            const bool between = (degrees > 0.0f) == (pointer > 0.0f) && std::abs (degrees) < std::abs (pointer);
            if (between)
                EXPECT_GT (inkAt (degrees), 400.0f) << "frame " << frame << " at " << degrees << " degrees";
            else
                EXPECT_LT (inkAt (degrees), 100.0f) << "frame " << frame << " at " << degrees << " degrees";
        }
    }
}
