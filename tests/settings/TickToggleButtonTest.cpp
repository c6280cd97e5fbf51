// The settings tick: filled when on, an outline inside the same square when off, placed sub-pixel.
#include "settings/HVSettingsTickToggleButton.h"
#include "theme/HVColors.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }
} // namespace

TEST (HVSettingsTickToggleButton, FilledWhenOnOutlinedWhenOff)
{
    const HVColors colours;
    HVSettingsTickToggleButton tick;
    tick.setFloatBounds ({ 0.0f, 0.0f, 40.0f, 40.0f });

    const struct
    {
        bool on;
        juce::Point<int> pixel;
        bool lit;
    } cases[] = {
        // Centre: filled only when on. The edge band (stroke 2.8 px) lights either way.
        { true, { 20, 20 }, true }, { false, { 20, 20 }, false }, { true, { 1, 20 }, true },
        { false, { 1, 20 }, true }, { false, { 5, 20 }, false },  { false, { 20, 38 }, true },
    };

    for (const auto& c : cases)
    {
        tick.setToggleState (c.on, juce::dontSendNotification);
        const auto image = render (tick);
        const auto pixel = image.getPixelAt (c.pixel.x, c.pixel.y);
        if (c.lit)
            EXPECT_EQ (pixel, colours.text) << "on " << c.on << " at " << c.pixel.toString();
        else
            EXPECT_EQ (pixel.getAlpha(), 0) << "on " << c.on << " at " << c.pixel.toString();
    }
}

TEST (HVSettingsTickToggleButton, DrawsOnItsFractionalSquare)
{
    const HVColors colours;
    HVSettingsTickToggleButton tick;
    tick.setToggleState (true, juce::dontSendNotification);
    tick.setFloatBounds ({ 10.5f, 3.0f, 20.0f, 20.0f });

    // Pixel bounds 10..31; the square starts half a pixel in, so its first and last columns are half
    // covered.
    ASSERT_EQ (tick.getBounds(), juce::Rectangle<int> (10, 3, 21, 20));
    const auto image = render (tick);
    EXPECT_NEAR (image.getPixelAt (0, 10).getAlpha(), 0x80, 3);
    EXPECT_EQ (image.getPixelAt (10, 10), colours.text);
    EXPECT_NEAR (image.getPixelAt (20, 10).getAlpha(), 0x80, 3);
}

TEST (HVSettingsTickToggleButton, ClickFlipsAndRadioGroupKeepsOneOn)
{
    HVSettingsTickToggleButton a, b;
    juce::Component parent;
    parent.addAndMakeVisible (a);
    parent.addAndMakeVisible (b);
    a.setRadioGroupId (7);
    b.setRadioGroupId (7);

    a.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (a.getToggleState());

    b.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (a.getToggleState());
    EXPECT_TRUE (b.getToggleState());
}
