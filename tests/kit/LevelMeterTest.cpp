// The level meter: where the track, the bar and the clip mark lie along the middle row.
#include "kit/LevelMeter.h"
#include "theme/TonedialColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace hv;

namespace
{
    constexpr int width = 1000, height = 20;

    const juce::Colour none { 0x00000000 };
    const juce::Colour track { 0xFF666555 };
    const juce::Colour inactiveTrack { 0xFF2A2A2A };
    const juce::Colour bar { 0xFFDFDCB9 };
    const juce::Colour clip { 0xFFE43131 };

    /** One colour from `from` to `to` along the row (pixel x covers x..x+1). */
    struct Segment
    {
        float from, to;
        juce::Colour colour;
    };

    struct Case
    {
        const char* name;
        float level;
        bool active, clipping, drawTrack;
        std::vector<Segment> row;
    };

    juce::Image paintMeter (const Case& c)
    {
        LevelMeter<TonedialColors> meter (c.drawTrack);
        meter.setFloatBounds ({ 0.0f, 0.0f, (float)width, (float)height });
        meter.level = c.level;
        meter.active = c.active;
        meter.clipping = c.clipping;

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    }

    // Bar ends: 0.908 × w for the whole bar, the fraction (dB + 60) × 0.016 of it for the level.
    const Case cases[] = {
        { "silence", 0.0f, true, false, true, { { 0, 908, track }, { 908, 1000, none } } },
        { "-60 dB", 0.001f, true, false, true, { { 0, 908, track }, { 908, 1000, none } } },
        { "0 dBFS", 1.0f, true, false, true, { { 0, 871.68f, bar }, { 871.68f, 908, track }, { 908, 1000, none } } },
        { "-6 dB", 0.5f, true, false, true, { { 0, 784.21f, bar }, { 784.21f, 908, track }, { 908, 1000, none } } },
        { "-20 dB", 0.1f, true, false, true, { { 0, 581.12f, bar }, { 581.12f, 908, track }, { 908, 1000, none } } },
        { "+2.5 dB", 1.3335f, true, false, true, { { 0, 908, bar }, { 908, 1000, none } } },
        { "far over", 8.0f, true, false, true, { { 0, 908, bar }, { 908, 1000, none } } },
        { "inactive", 0.5f, false, false, true, { { 0, 908, inactiveTrack }, { 908, 1000, none } } },
        { "inactive, loud and clipping", 2.0f, false, true, true, { { 0, 908, inactiveTrack }, { 908, 1000, none } } },
        { "inactive without track", 1.0f, false, true, false, { { 0, 1000, none } } },
        { "no track, silence", 0.0f, true, false, false, { { 0, 1000, none } } },
        { "no track, -6 dB", 0.5f, true, false, false, { { 0, 784.21f, bar }, { 784.21f, 1000, none } } },
        { "clipping",
          0.5f,
          true,
          true,
          true,
          { { 0, 784.21f, bar }, { 784.21f, 908, track }, { 908, 960, none }, { 960, 1000, clip } } },
        { "clipping, loud", 1.3335f, true, true, true, { { 0, 908, bar }, { 908, 960, none }, { 960, 1000, clip } } },
        // The clip mark is held after the level fell away: it must stay the same strip.
        { "clipping at silence",
          0.0f,
          true,
          true,
          true,
          { { 0, 908, track }, { 908, 960, none }, { 960, 1000, clip } } },
        { "clipping at silence, no track", 0.0f, true, true, false, { { 0, 960, none }, { 960, 1000, clip } } },
    };
} // namespace

TEST (LevelMeter, MiddleRowShowsTrackBarAndClipMark)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintMeter (c);
        constexpr int row = height / 2;

        for (const auto& s : c.row)
        {
            // A pixel either side of each boundary may be blended.
            const auto first = (int)std::floor (s.from) + 1, last = (int)std::ceil (s.to) - 2;
            int wrong = 0, firstWrong = -1;
            for (int x = juce::jmax (0, first); x <= juce::jmin (width - 1, last); ++x)
                if (image.getPixelAt (x, row).getARGB() != s.colour.getARGB())
                {
                    ++wrong;
                    if (firstWrong < 0)
                        firstWrong = x;
                }
            EXPECT_EQ (wrong, 0) << "from " << s.from << " to " << s.to << ", expected "
                                 << s.colour.toDisplayString (true) << ", first wrong x " << firstWrong << " is "
                                 << (firstWrong < 0 ? juce::String()
                                                    : image.getPixelAt (firstWrong, row).toDisplayString (true));
        }
    }
}

TEST (LevelMeter, ClipMarkIsRoundedOnTheLeftAndSquareAtTheRightEdge)
{
    const Case clipping { "clipping", 0.0f, true, true, false, {} };
    const auto image = paintMeter (clipping);

    // Top row: the left corner is cut by the rounding, the right edge is filled to the last pixel.
    EXPECT_LT (image.getPixelAt (960, 0).getAlpha(), 128);
    // (The corner pixels of the clipped fill come out a shade short of opaque.)
    EXPECT_GT (image.getPixelAt (width - 1, 0).getAlpha(), 240);
    EXPECT_GT (image.getPixelAt (width - 1, height - 1).getAlpha(), 240);
    EXPECT_LT (image.getPixelAt (960, height - 1).getAlpha(), 128);
}

TEST (LevelMeter, ClipMarkStaysInsideTheFractionalRectangle)
{
    // Placed at a sub-pixel offset, the mark ends at the rectangle's right edge, not the component's.
    LevelMeter<TonedialColors> meter (false);
    meter.setFloatBounds ({ 0.0f, 0.0f, 500.5f, 20.0f });
    meter.clipping = true;
    ASSERT_EQ (meter.getWidth(), 501);

    juce::Image image (juce::Image::ARGB, 501, 20, true);
    {
        juce::Graphics g (image);
        meter.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (499, 10).getARGB(), clip.getARGB());
    EXPECT_LT (image.getPixelAt (500, 10).getAlpha(), 160); // half covered
    EXPECT_GT (image.getPixelAt (500, 10).getAlpha(), 96);
}
