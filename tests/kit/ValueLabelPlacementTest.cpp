// Where each control puts its value bubble, and a picture of the knob and fader with their bubbles.
#include "kit/HorizontalFader.h"
#include "kit/MainKnob.h"
#include "kit/PanKnob.h"

#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    /** The bubble's exact rectangle in the parent. */
    juce::Rectangle<float> placed (const HVSliderValueLabel& label)
    {
        return label.floatBounds.translated ((float)label.getX(), (float)label.getY());
    }

    void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f);
        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f);
        EXPECT_FLOAT_EQ (actual.getWidth(), expected.getWidth());
        EXPECT_FLOAT_EQ (actual.getHeight(), expected.getHeight());
    }

    struct Scene
    {
        Scene()
        {
            parent.setSize (800, 700);
            parent.addChildComponent (label);
            label.labelWidth = 60.0f;
            label.labelHeight = 20.0f;
            label.gapAbove = 4.0f;
        }

        juce::Component parent;
        HVSliderValueLabel label {
            juce::Colour (0xFFC8C8C8), juce::Colour (0x00000000), juce::Colour (0x4C000000), 0.75f
        };
    };
} // namespace

TEST (ValueLabelPlacement, PanKnobCentresItAboveItsAnchor)
{
    Scene scene;
    juce::LookAndFeel_V4 lookAndFeel;
    PanKnob knob (&lookAndFeel);
    EXPECT_EQ (knob.getName(), "Pan");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (&knob.getLookAndFeel(), &lookAndFeel);
    scene.parent.addAndMakeVisible (knob);
    knob.valueLabel = &scene.label;
    knob.setFloatBounds ({ 100.5f, 200.25f, 80.0f, 80.0f });

    knob.positionValueLabel();
    // x + 0.53 w − width / 2, y + 0.12 h − gap − height, from the pixel position (100, 200).
    expectNear (placed (scene.label),
                { 100.0f + 0.53f * 80.0f - 30.0f, 200.0f + 0.12f * 80.0f - 4.0f - 20.0f, 60.0f, 20.0f });
}

TEST (ValueLabelPlacement, MainKnobPutsItAboveItsTop)
{
    Scene scene;
    MainKnob knob ("dial2_0", 126);
    scene.parent.addAndMakeVisible (knob);
    knob.valueLabel = &scene.label;
    knob.setFloatBounds ({ 300.0f, 300.5f, 160.0f, 154.5f });

    knob.positionValueLabel();
    // x + 0.44 w − width / 2, y − 0.12 h − gap − height.
    expectNear (placed (scene.label),
                { 300.0f + 0.44f * 160.0f - 30.0f, 300.0f - 0.12f * 154.5f - 4.0f - 20.0f, 60.0f, 20.0f });
}

TEST (ValueLabelPlacement, FaderCentresItOverTheHandleGrip)
{
    Scene scene;
    HorizontalFader fader;
    fader.setRange (0.0, 1.0);
    fader.setValue (0.25, juce::dontSendNotification);
    scene.parent.addAndMakeVisible (fader);
    fader.valueLabel = &scene.label;
    fader.setFloatBounds ({ 50.25f, 500.0f, 300.0f, 24.0f });

    fader.positionValueLabel();
    // x + (local x + (w − 0.75 h) p + 0.375 h) − width / 2, y − gap − height.
    const auto grip = 0.25f + (300.0f - 0.75f * 24.0f) * 0.25f + 0.375f * 24.0f;
    expectNear (placed (scene.label), { 50.0f + grip - 30.0f, 500.0f - 4.0f - 20.0f, 60.0f, 20.0f });
}

TEST (ValueLabelPlacement, SnapshotOfKnobAndFaderWithTheirBubbles)
{
    // A picture to look at: the big knob and a fader, each pressed so that its bubble shows.
    juce::Component panel;
    panel.setSize (560, 520);
    MainKnob knob ("DialWithRef0", 126);
    HorizontalFader fader;
    HVSliderValueLabel knobLabel {
        juce::Colour (0xFFC8C8C8), juce::Colour (0x00000000), juce::Colour (0x4C000000), 0.75f
    };
    HVSliderValueLabel faderLabel {
        juce::Colour (0xFFC8C8C8), juce::Colour (0x00000000), juce::Colour (0x4C000000), 0.75f
    };
    for (auto* label : { &knobLabel, &faderLabel })
    {
        label->labelWidth = 1.76f * 34.0f;
        label->labelHeight = 34.0f;
        label->gapAbove = 0.2f * 34.0f;
        panel.addChildComponent (*label);
    }
    faderLabel.suffix = " dB";
    faderLabel.decimals = 1;
    faderLabel.trimTrailingZero = false;
    faderLabel.labelWidth = 2.6f * 34.0f;

    panel.addAndMakeVisible (knob);
    panel.addAndMakeVisible (fader);
    knob.valueLabel = &knobLabel;
    fader.valueLabel = &faderLabel;
    knob.setRange (0.0, 10.0);
    knob.setValue (6.53, juce::dontSendNotification);
    fader.setRange (-24.0, 12.0);
    fader.setValue (-3.5, juce::dontSendNotification);
    knob.setFloatBounds ({ 120.25f, 90.5f, 320.0f * 0.9f, 309.0f * 0.9f });
    fader.setFloatBounds ({ 80.5f, 440.0f, 400.0f, 36.0f });

    // A press shows the bubble; its timer, as on a reset, would hide it later.
    for (juce::Slider* control : { (juce::Slider*)&knob, (juce::Slider*)&fader })
        control->mouseDoubleClick (testing_support::mouseEvent (*control, {}, {}, {}, 2));
    ASSERT_TRUE (knobLabel.isVisible());
    ASSERT_TRUE (faderLabel.isVisible());
    EXPECT_EQ (knobLabel.valueText, "6.53");
    EXPECT_EQ (faderLabel.valueText, "-3.5");

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF1A1714));
        // The fader's track is part of the face; a groove stands in for it here.
        g.setColour (juce::Colour (0xFF050404));
        g.fillRoundedRectangle ({ 80.5f + 18.0f, 440.0f + 15.0f, 400.0f - 36.0f, 6.0f }, 3.0f);
        panel.paintEntireComponent (g, true);
    }

    EXPECT_TRUE (testing_support::saveArtefact (image, "value-readout-knob-and-fader.png"));
}
