// The value bubble: its built-in text and its three-layer drawing.
#include "kit/HVSliderValueLabel.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    HVSliderValueLabel makeLabel()
    {
        return HVSliderValueLabel (juce::Colours::white, juce::Colour (0xFF102030), juce::Colour (0xFFE0C040), 0.75f);
    }

    struct FormatCase
    {
        float value;
        int decimals;
        bool trim;
        float multiplier;
        const char* expected;
    };

    const FormatCase formatCases[] = {
        { 0.456f, 2, true, 1.0f, "0.45" },   // rounded down, not to nearest
        { 2.5f, 2, true, 1.0f, "2.5" },      // "2.50" loses one zero
        { 1.0f, 2, true, 1.0f, "1.0" },      // "1.00" loses only one
        { -0.125f, 2, true, 1.0f, "-0.13" }, // down is towards minus infinity
        { 2.0f, 1, false, 1.0f, "2.0" },
        // The float nearest a grid value lies just below it and still reads as that value...
        { 0.53f, 2, true, 1.0f, "0.53" },
        { 1.05f, 2, true, 1.0f, "1.05" },
        { -9.89f, 2, true, 1.0f, "-9.89" },
        // ...while a value between grid points still rounds down.
        { 0.5299f, 2, true, 1.0f, "0.52" },
        { 0.5291f, 2, true, 1.0f, "0.52" },
        // No decimal point, nothing to trim.
        { 10.0f, 0, true, 1.0f, "10" },
        { 100.0f, 0, true, 1.0f, "100" },
        // The multiplier applies before formatting, and grid values survive it.
        { 0.0125f, 1, true, 1000.0f, "12.5" },
        { 0.53f, 0, true, 100.0f, "53" },
        { 0.25f, 2, true, 100.0f, "25.0" },
    };
} // namespace

TEST (HVSliderValueLabel, BuiltInTextRoundsDownToTheDisplayGrid)
{
    for (const auto& c : formatCases)
    {
        SCOPED_TRACE (juce::String (c.value, 6).toStdString() + " decimals " + std::to_string (c.decimals)
                      + " multiplier " + std::to_string (c.multiplier));
        auto label = makeLabel();
        label.decimals = c.decimals;
        label.trimTrailingZero = c.trim;
        label.multiplier = c.multiplier;
        label.setValue (c.value);
        EXPECT_EQ (label.valueText, juce::String (c.expected));
    }
}

TEST (HVSliderValueLabel, FormatterTextIsUsedUnchanged)
{
    auto label = makeLabel();
    label.multiplier = 10.0f;
    label.decimals = 3;
    float seenValue = 0.0f;
    int seenDecimals = 0;
    label.valueToText = [&] (float v, int d)
    {
        seenValue = v;
        seenDecimals = d;
        return juce::String ("7.50");
    };

    label.setValue (0.35f);

    // Neither the multiplier nor the trimming touches it.
    EXPECT_EQ (label.valueText, "7.50");
    EXPECT_EQ (seenValue, 0.35f);
    EXPECT_EQ (seenDecimals, 3);
}

TEST (HVSliderValueLabel, BubbleIsAFillARingAndAFill)
{
    auto label = makeLabel();
    label.setFloatBounds ({ 0.0f, 0.0f, 100.0f, 40.0f });
    label.setVisible (true);
    label.setValue (0.5f);

    const auto image = label.createComponentSnapshot (label.getLocalBounds());
    // With h = 40 the ring runs from 2.4 to 6 px in from the edge.
    EXPECT_EQ (image.getPixelAt (1, 20), label.backgroundColour) << image.getPixelAt (1, 20).toString();
    EXPECT_EQ (image.getPixelAt (4, 20), label.outlineColour) << image.getPixelAt (4, 20).toString();
    EXPECT_EQ (image.getPixelAt (8, 20), label.backgroundColour) << image.getPixelAt (8, 20).toString();
    EXPECT_EQ (image.getPixelAt (98, 20), label.backgroundColour);
    // The rounded corner leaves the very corner open.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255);
}
