// A burger menu item: hover shape with the chosen rounded corners, its colours, and where text, news
// dot and icon go.
#include "editor/HVMenuTextButton.h"
#include "kit/TonedialAssets.h"
#include "theme/HVColors.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    juce::Image paintItem (HVMenuTextButton& item, bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, item.getWidth(), item.getHeight(), true);
        juce::Graphics g (image);
        item.paintButton (g, highlighted, down);
        return image;
    }
} // namespace

TEST (HVMenuTextButton, HoverShapeRoundsOnlyTheChosenCorners)
{
    const struct
    {
        bool top, bottom;
    } cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };

    for (const auto& c : cases)
    {
        HVMenuTextButton item ("Settings");
        item.cornerSize = 6.0f;
        item.roundTopCorners = c.top;
        item.roundBottomCorners = c.bottom;
        item.setFloatBounds ({ 0.0f, 0.0f, 100.0f, 40.0f });

        // A point half a pixel inside a corner lies in the shape only when that corner is square.
        const auto& path = item.backgroundPath;
        EXPECT_EQ (path.contains (0.5f, 0.5f), !c.top) << c.top << c.bottom;
        EXPECT_EQ (path.contains (99.5f, 0.5f), !c.top) << c.top << c.bottom;
        EXPECT_EQ (path.contains (0.5f, 39.5f), !c.bottom) << c.top << c.bottom;
        EXPECT_EQ (path.contains (99.5f, 39.5f), !c.bottom) << c.top << c.bottom;
        EXPECT_TRUE (path.contains (50.0f, 20.0f));
    }
}

TEST (HVMenuTextButton, HoverShapeColourFollowsPointerAndPress)
{
    const struct
    {
        bool highlighted, down;
        juce::uint32 argb; // 0: nothing drawn
    } cases[] = {
        { false, false, 0 },
        { true, false, 0xCC323232 },
        { false, true, 0xCC464646 },
        { true, true, 0xCC464646 },
    };

    HVMenuTextButton item ("About");
    item.setFloatBounds ({ 0.0f, 0.0f, 170.0f, 34.0f });
    for (const auto& c : cases)
    {
        const auto image = paintItem (item, c.highlighted, c.down);
        // In the left margin, clear of the text.
        // The image keeps premultiplied pixels: the colour read back may be off by rounding.
        const auto pixel = image.getPixelAt (8, 17);
        const juce::Colour expected (c.argb);
        EXPECT_EQ (pixel.getAlpha(), expected.getAlpha()) << c.highlighted << c.down;
        if (expected.getAlpha() > 0)
        {
            EXPECT_NEAR (pixel.getRed(), expected.getRed(), 2) << c.highlighted << c.down;
            EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 2) << c.highlighted << c.down;
            EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 2) << c.highlighted << c.down;
        }
    }
}

TEST (HVMenuTextButton, TextDotAndIconBoxesFollowTheFractionalRectangle)
{
    // Placed at a fractional position inside a parent: the boxes are in the item's own pixels.
    juce::Component parent;
    parent.setSize (400, 300);
    HVMenuTextButton item ("See Our Products");
    parent.addAndMakeVisible (item);
    item.setFloatBounds ({ 14.672f, 150.4f, 172.656f, 35.2512f });

    const auto r = item.floatBounds;
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    EXPECT_NEAR (item.iconCentreX, x + 0.9f * w, 1e-4f);

    const auto dot = item.notificationDotArea();
    EXPECT_NEAR (dot.getWidth(), 0.23f * h, 1e-4f);
    EXPECT_NEAR (dot.getHeight(), 0.23f * h, 1e-4f);
    EXPECT_NEAR (dot.getX(), x + 0.028f * w, 1e-4f);
    EXPECT_NEAR (dot.getCentreY(), y + h / 2.0f, 1e-4f);

    const auto icon = item.iconArea();
    EXPECT_NEAR (icon.getWidth(), 0.425f * h, 1e-4f);
    EXPECT_NEAR (icon.getCentreX(), x + 0.9f * w, 1e-4f);
    EXPECT_NEAR (icon.getCentreY(), y + h / 2.0f, 1e-4f);

    EXPECT_EQ (item.textArea(), juce::Rectangle<int> ((int)(x + 0.1f * w), (int)y, (int)(0.7f * w), (int)h));
    // The dot lies in the margin left of the text, the icon right of it.
    EXPECT_LT (dot.getRight(), (float)item.textArea().getX());
    EXPECT_GT (icon.getX(), (float)item.textArea().getRight());
}

TEST (HVMenuTextButton, DrawsDotAndIconOnlyWhenAsked)
{
    const HVColors colours;
    HVMenuTextButton item ("See Our Products");
    item.icon = getHVCoreAsset ("MainMenu");
    ASSERT_TRUE (item.icon.isValid());
    item.setFloatBounds ({ 0.0f, 0.0f, 180.0f, 36.0f });

    const auto dot = item.notificationDotArea().getCentre();
    const auto icon = item.iconArea();
    for (const bool dotOn : { false, true })
        for (const bool iconOn : { false, true })
        {
            item.showNotificationDot = dotOn;
            item.showIcon = iconOn;
            const auto image = paintItem (item, false, false);
            EXPECT_EQ (image.getPixelAt ((int)dot.x, (int)dot.y) == colours.redF80D1B, dotOn) << dotOn << iconOn;

            int drawn = 0;
            for (int py = (int)icon.getY(); py < (int)icon.getBottom(); ++py)
                for (int px = (int)icon.getX(); px < (int)icon.getRight(); ++px)
                    drawn += image.getPixelAt (px, py).getAlpha() > 0 ? 1 : 0;
            EXPECT_EQ (drawn > 0, iconOn) << dotOn << iconOn;
        }
}
