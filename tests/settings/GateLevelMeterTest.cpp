// The level feed shared by the gate bar and the product meters, and the gate bar's drawing.
#include "settings/HVGateLevelMeter.h"
#include "settings/LevelMeterFeed.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    struct FeedCase
    {
        const char* what;
        LevelMeterState before;
        float peak;
        LevelMeterState after;
    };

    const FeedCase feedCases[] = {
        { "rises to a higher peak at once", { true, 0.2f, false, 0 }, 0.5f, { true, 0.5f, false, 0 } },
        { "falls by 0.95 towards a lower peak", { true, 0.5f, false, 0 }, 0.1f, { true, 0.475f, false, 0 } },
        { "a peak of 0 dB lights the clip", { true, 0.5f, false, 0 }, 1.0f, { true, 1.0f, true, 59 } },
        { "a peak just under 0 dB does not", { true, 0.5f, false, 0 }, 0.99f, { true, 0.99f, false, 0 } },
        { "a steady peak still counts the hold down", { true, 0.3f, true, 10 }, 0.3f, { true, 0.3f, true, 9 } },
        { "a lapsed hold clears the clip", { true, 0.3f, true, 0 }, 0.3f, { true, 0.3f, false, 0 } },
        { "a negative counter is mended", { true, 0.3f, true, -3 }, 0.2f, { true, 0.285f, false, 0 } },
        { "not enabled: nothing moves", { false, 0.3f, true, 10 }, 1.0f, { false, 0.3f, true, 10 } },
    };

    TEST (LevelMeterFeed, OneUpdate)
    {
        for (const auto& c : feedCases)
        {
            SCOPED_TRACE (c.what);
            auto meter = c.before;
            EXPECT_EQ (feedLevelMeter (meter, c.peak), c.before.enabled);
            EXPECT_FLOAT_EQ (meter.level, c.after.level);
            EXPECT_EQ (meter.clip, c.after.clip);
            EXPECT_EQ (meter.clipHoldCounter, c.after.clipHoldCounter);
            EXPECT_EQ (meter.enabled, c.after.enabled);
        }
    }

    // A clipping peak, then either the same value held (the publisher's decayed peak can sit still) or a
    // quiet signal: the clip shows for the clipping update and 59 more, and is gone on update 61.
    TEST (LevelMeterFeed, ClipHoldsSixtyUpdates)
    {
        for (const auto after : { 1.0f, 0.01f })
        {
            SCOPED_TRACE (after);
            LevelMeterState meter;
            for (int update = 1; update <= 70; ++update)
            {
                feedLevelMeter (meter, update == 1 ? 1.0f : after);
                EXPECT_EQ (meter.clip, update <= 60) << "update " << update;
            }
        }
    }

    struct FillCase
    {
        float level;
        float fraction;
    };

    TEST (GateLevelMeter, FillFraction)
    {
        const FillCase cases[] = { { 1.0f, 0.96f }, { 0.001f, 0.0f }, { 0.0f, 0.0f },   { -0.5f, 0.0f },
                                   { 0.1f, 0.64f }, { 2.0f, 1.0f },   { 1.0e-9f, 0.0f } };
        for (const auto& c : cases)
            EXPECT_NEAR (HVGateLevelMeter::fillFraction (c.level), c.fraction, 1.0e-5f) << c.level;
    }

    /** A meter drawn without the glow, so the bar's and the trough's colours can be read back. */
    struct DrawnMeter
    {
        static constexpr int width = 500;
        static constexpr int height = 20;

        DrawnMeter() { meter.setFloatBounds ({ 0.0f, 0.0f, (float)width, (float)height }); }

        juce::Image draw()
        {
            juce::Image image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            meter.paintEntireComponent (g, false);
            return image;
        }

        /** Pixels of the middle row within the bar that carry the colour. */
        int countInBar (const juce::Image& image, juce::Colour colour) const
        {
            int n = 0;
            for (int x = 0; x < (int)meter.getBarWidth(); ++x)
                if (image.getPixelAt (x, height / 2) == colour)
                    ++n;
            return n;
        }

        HVGateLevelMeter meter { true };
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
    };

    TEST (GateLevelMeter, BarWidthFollowsTheLevel)
    {
        struct
        {
            float level;
            float barShare;
        } cases[] = { { 1.0f, 0.96f }, { 0.001f, 0.0f }, { 0.0f, 0.0f } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.level);
            DrawnMeter d;
            d.meter.level = c.level;
            const auto image = d.draw();
            const auto barWidth = d.meter.getBarWidth();
            EXPECT_NEAR (barWidth, 0.908f * DrawnMeter::width, 1.0e-3f);
            EXPECT_NEAR (d.countInBar (image, d.colours->grey37), c.barShare * barWidth, 1.5f);
            EXPECT_NEAR (d.countInBar (image, d.colours->greyA9), (1.0f - c.barShare) * barWidth, 1.5f);
        }
    }

    TEST (GateLevelMeter, ClipBlockAndDisabledTrough)
    {
        DrawnMeter d;
        d.meter.level = 1.0f;
        d.meter.clip = true;
        const auto clipX = DrawnMeter::width - 8;
        EXPECT_EQ (d.draw().getPixelAt (clipX, DrawnMeter::height / 2), d.colours->redE43131);

        // Off: only the dark trough, whatever the level and clip say.
        d.meter.enabled = false;
        const auto image = d.draw();
        EXPECT_EQ (d.countInBar (image, d.colours->grey2A), (int)d.meter.getBarWidth());
        EXPECT_EQ (image.getPixelAt (clipX, DrawnMeter::height / 2).getAlpha(), 0);
    }

    TEST (GateLevelMeter, GlowLiesOverTheMiddleOfTheBar)
    {
        DrawnMeter d;
        d.meter.drawOverlay = true;
        d.meter.resized();
        const auto image = d.draw();
        const auto y = DrawnMeter::height / 2;
        const auto barWidth = d.meter.getBarWidth();
        // The glow is greenest at its middle (a ring half way out) and absent at the bar's ends.
        const auto glowAt = [&] (float share) { return image.getPixelAt ((int)(share * barWidth), y); };
        EXPECT_GT (glowAt (0.5f).getGreen(), glowAt (0.5f).getRed());
        EXPECT_EQ (glowAt (0.05f), d.colours->greyA9);
        EXPECT_EQ (glowAt (0.95f), d.colours->greyA9);
    }
} // namespace
