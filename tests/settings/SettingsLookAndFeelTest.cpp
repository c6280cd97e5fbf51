// The settings pages' look: the level meter, the key-like buttons and the combo box text.
#include "kit/BaseLookAndFeel.h"
#include "settings/HVSettingsLookAndFeel.h"
#include "theme/HVColors.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    // The image starts fully transparent, so a pixel that draw leaves untouched has alpha 0. The
    // gap and top-row checks below depend on that.
    juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }
} // namespace

TEST (HVSettingsLookAndFeel, LevelMeterLightsNothingAtSilence)
{
    HVSettingsLookAndFeel lookAndFeel;
    const HVColors colours;
    constexpr int w = 700, h = 20;

    const struct
    {
        float level;
        // A partly reached segment counts as lit: 0.3 of seven segments is 2.1, and three are
        // expected. A level below zero lights none.
        int lit;
    } cases[] = { { -0.1f, 0 }, { 0.0f, 0 }, { 0.3f, 3 }, { 1.0f, 7 } };

    for (const auto& c : cases)
    {
        const auto image = render (w, h, [&] (juce::Graphics& g) { lookAndFeel.drawLevelMeter (g, w, h, c.level); });
        // With w = 700 a segment is 70 pixels wide and the next one starts 105 further on. Segment
        // 2 covers 210 to 280 and is sampled at 245, its gap at 298.
        for (int i = 0; i < 7; ++i)
        {
            // Segments of 0.1 w every 0.15 w: sample each in its middle, and the gap after it.
            EXPECT_EQ (image.getPixelAt (i * 105 + 35, h / 2), i < c.lit ? colours.redA22D28 : colours.grey14)
                << "level " << c.level << ", segment " << i;
            EXPECT_EQ (image.getPixelAt (i * 105 + 88, h / 2).getAlpha(), 0);
        }

        // The kit's meter reads the same.
        EXPECT_EQ (BaseLookAndFeel<HVColors>::litMeterBlocks (c.level), c.lit);
    }
}

TEST (HVSettingsLookAndFeel, ButtonFaceSinksOntoItsEdgeWhenPressed)
{
    HVSettingsLookAndFeel lookAndFeel;
    const HVColors colours;
    juce::TextButton button; // unnamed: no text over the sampled pixels
    button.setSize (120, 40);

    const struct
    {
        bool highlighted, down;
        juce::Colour face;
        // Pressing moves the face down by 0.05 of 40, which is 2 pixels, and leaves row 0
        // unpainted.
        bool topRowCovered;
    } cases[] = {
        { false, false, colours.grey41Alt, true },
        { true, false, colours.grey50, true },
        { false, true, colours.grey50, false },
    };

    for (const auto& c : cases)
    {
        const auto image = render (120,
                                   40,
                                   [&] (juce::Graphics& g)
                                   { lookAndFeel.drawButtonBackground (g, button, {}, c.highlighted, c.down); });
        EXPECT_EQ (image.getPixelAt (60, 20), c.face) << c.highlighted << c.down;
        EXPECT_EQ (image.getPixelAt (60, 0).getAlpha() == 255, c.topRowCovered) << c.highlighted << c.down;
        // Below the face (0.95 of the height, moved by 0.05 when pressed) the black edge shows.
        if (!c.down)
        {
            // At rest the face covers rows 0 to 37, so row 39 shows the edge. Pressed, it reaches
            // down to row 39 and hides the edge, so only the raised states are checked here.
            EXPECT_EQ (image.getPixelAt (60, 39), juce::Colours::black);
        }
    }
}

TEST (HVSettingsLookAndFeel, ComboBoxTextLeavesRoomForTheArrowAndPassesClicks)
{
    HVSettingsLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 200, 30);
    box.resized();

    juce::Label* text = nullptr;
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            text = label;

    ASSERT_NE (text, nullptr);
    // Of the 200 pixels, 1 stays free on the left and 29 on the right, where the arrow goes.
    EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (1, 1, 170, 28));
    EXPECT_FLOAT_EQ (text->getFont().getHeight(), 0.72f * 30.0f);
    // Both flags start as true, so the false values must come from the label.
    bool self = true, children = true;
    text->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    box.setLookAndFeel (nullptr);
}
