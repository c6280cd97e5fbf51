// Snapping slider values onto a grid of whole steps: grid values stay exact, so binding a panel
// slider to a stored grid value writes nothing back.
#include "modules/base/HalvaneProcessorModuleEditorBase.h"

#include <gtest/gtest.h>

namespace
{
    struct SnapCase
    {
        double value, start, end, interval, expected;
    };

    constexpr double singlePrecisionTenth = (double)0.1f;

    const SnapCase snapCases[] = {
        { -3.0, -6.0, 6.0, singlePrecisionTenth, -3.0 },
        { 3.0, -6.0, 6.0, singlePrecisionTenth, 3.0 },
        { 0.0, -6.0, 6.0, singlePrecisionTenth, 0.0 },
        { -2.9999999552965164, -6.0, 6.0, singlePrecisionTenth, -3.0 },
        { 1.04, -6.0, 6.0, 0.1, 1.0 },
        { 1.06, -6.0, 6.0, 0.1, 1.1 },
        { (double)0.4f, 0.0, 1.0, 0.01, 0.4 },
        { 0.57, 0.0, 1.0, 0.01, 0.57 },
        { 20.0, -12.0, 12.0, 0.1, 12.0 },
        { -40.0, -12.0, 12.0, 0.1, -12.0 },
        { 2523.0, 500.0, 5000.0, 50.0, 2500.0 },
        { 0.804, 0.3, 1.0, 0.01, 0.8 },
        { 0.123456, 0.0, 1.0, 0.0, 0.123456 },
        { 0.99, 0.0, 1.0, 0.3, 3 * 0.3 }, // grid 0, 0.3, 0.6, 0.9: the end is not on it
    };

    TEST (WholeStepSnapping, PutsValuesOnExactGridPoints)
    {
        for (const auto& c : snapCases)
            EXPECT_EQ (hv::snapToWholeSteps (c.value, c.start, c.end, c.interval), c.expected)
                << c.value << " on " << c.start << " .. " << c.end << " step " << c.interval;
    }

    TEST (WholeStepSnapping, SliderBoundToAGridValueLeavesItUntouched)
    {
        juce::ValueTree tree ("Module");
        tree.setProperty ("gain", -3.0, nullptr);
        tree.setProperty ("level", 20.0, nullptr);

        juce::Slider gain, level;
        gain.setNormalisableRange (hv::withWholeStepSnapping ({ -6.0, 6.0, singlePrecisionTenth }));
        gain.getValueObject().referTo (tree.getPropertyAsValue ("gain", nullptr));
        level.setNormalisableRange (hv::withWholeStepSnapping ({ -12.0, 12.0, 0.1 }));
        level.getValueObject().referTo (tree.getPropertyAsValue ("level", nullptr));

        EXPECT_EQ ((double)tree["gain"], -3.0);
        EXPECT_EQ ((double)tree["level"], 12.0);
        EXPECT_EQ (gain.getTextFromValue (gain.getValue()), "-3.0");
    }

    TEST (WholeStepSnapping, KeepsTheRangeShape)
    {
        juce::NormalisableRange<double> skewed (10.0, 250.0, 1.0, 0.7);
        const auto snapping = hv::withWholeStepSnapping (skewed);

        EXPECT_EQ (snapping.interval, 1.0);
        for (auto proportion : { 0.0, 0.25, 0.5, 1.0 })
            EXPECT_DOUBLE_EQ (snapping.convertFrom0to1 (proportion), skewed.convertFrom0to1 (proportion));
        EXPECT_EQ (snapping.snapToLegalValue (99.6), 100.0);
    }
} // namespace
