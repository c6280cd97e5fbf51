/*
 * Keeps slider values on exact decimal grid points and builds the labelled rows of the module
 * panels. A range is wrapped so that its snapping goes through snapToWholeSteps while its own
 * mapping stays in use, and the wrapped range is given to a slider before that slider is bound to
 * a property of the module's tree. A panel adds its rows first and lays them out afterwards,
 * because the column is computed from the children present at that moment.
 */
#include "HalvaneProcessorModuleEditorBase.h"

#include "HalvaneProcessorModuleBase.h"

#include <cmath>

namespace hv
{
    double snapToWholeSteps (double value, double start, double end, double interval) noexcept
    {
        const auto clamp = [start, end] (double v) { return juce::jlimit (start, end, v); };
        value = clamp (value);

        // Negated so that a NaN interval also ends here, before anything is divided by it.
        if (!(interval > 0.0))
            return value;

        if (interval < 1.0)
        {
            // 1 / interval close to a whole number n: the grid points are k / n, computed as a
            // quotient of whole numbers so that they are the nearest doubles to the decimals.
            const auto stepsPerUnit = std::round (1.0 / interval);
            // A single-precision 0.1 is off by about 1.5e-8 after multiplying by 10 and passes. An
            // interval of 0.3 gives 3 steps and 0.9, so it falls through to the general formula.
            if (std::abs (stepsPerUnit * interval - 1.0) < 1.0e-6)
            {
                // Counting from start makes halves round upwards on both sides of zero: with start
                // -12 and interval 0.1, -0.25 becomes -2.5 + 120 = 117.5, then 118 - 120 = -2, so
                // -0.2. This branch takes start itself to lie on the grid.
                const auto offset = std::round (start * stepsPerUnit);
                return clamp ((std::round (value * stepsPerUnit - offset) + offset) / stepsPerUnit);
            }
        }

        // Rounding can step past an end that is off the grid: from 0 to 10 in steps of 4, 10 gives
        // 2.5 steps, rounded to 3, and 12 is clamped back to 10.
        return clamp (start + std::round ((value - start) / interval) * interval);
    }

    juce::NormalisableRange<double> withWholeStepSnapping (const juce::NormalisableRange<double>& range)
    {
        const auto interval = range.interval;
        // The lambdas hold their own copy of range, so the result may outlive the argument.
        juce::NormalisableRange<double> snapping (
            range.start,
            range.end,
            [range] (double, double, double proportion) { return range.convertFrom0to1 (proportion); },
            [range] (double, double, double value) { return range.convertTo0to1 (value); },
            [interval] (double start, double end, double value)
            { return snapToWholeSteps (value, start, end, interval); });
        // This constructor takes no interval or skew. The slider's getters report these fields,
        // and snapSliderToWholeSteps rebuilds a range from them.
        snapping.interval = interval;
        snapping.skew = range.skew;
        snapping.symmetricSkew = range.symmetricSkew;
        return snapping;
    }

    void snapSliderToWholeSteps (juce::Slider& slider)
    {
        juce::NormalisableRange<double> range (slider.getMinimum(), slider.getMaximum(), slider.getInterval());
        range.skew = slider.getSkewFactor();
        range.symmetricSkew = slider.isSymmetricSkew();
        slider.setNormalisableRange (withWholeStepSnapping (range));
    }
} // namespace hv

HalvaneProcessorModuleEditorBase::HalvaneProcessorModuleEditorBase (HalvaneProcessorModuleBase& moduleToEdit)
    : juce::AudioProcessorEditor (moduleToEdit)
    , module (&moduleToEdit)
    , moduleState (moduleToEdit.moduleState)
{
}

HalvaneProcessorModuleEditorBase::~HalvaneProcessorModuleEditorBase() = default;

void HalvaneProcessorModuleEditorBase::layOutChildrenAsCentredColumn()
{
    constexpr int rowWidth = 200, rowHeight = 40;
    const auto numRows = getNumChildComponents();
    const auto x = (getWidth() - rowWidth) / 2;
    // Two children in a 400 x 300 panel give x = 100 and rows at y = 110 and 150. In a panel
    // smaller than the column the origin goes negative and the rows stick out evenly on both
    // sides.
    const auto y0 = (getHeight() - rowHeight * numRows) / 2;

    for (int i = 0; i < numRows; ++i)
        getChildComponent (i)->setBounds (x, y0 + rowHeight * i, rowWidth, rowHeight);
}

void HalvaneProcessorModuleEditorBase::addPropertySliderRow (juce::Label& label,
                                                             juce::Slider& slider,
                                                             const juce::String& text,
                                                             const juce::NormalisableRange<double>& range,
                                                             const juce::Identifier& propertyId,
                                                             double doubleClickValue,
                                                             juce::LookAndFeel& rowLookAndFeel)
{
    addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);

    addAndMakeVisible (slider);
    slider.setName (text);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);

    // Must come before the binding: a slider's initial range is 0 to 10, so a stored -3 would be
    // clamped to 0 and written back into the tree.
    slider.setNormalisableRange (hv::withWholeStepSnapping (range));
    slider.setDoubleClickReturnValue (true, doubleClickValue);
    slider.getValueObject().referTo (moduleState.getPropertyAsValue (propertyId, nullptr));

    label.setLookAndFeel (&rowLookAndFeel);
    slider.setLookAndFeel (&rowLookAndFeel);
}

void HalvaneProcessorModuleEditorBase::addRotarySliderWithLabel (juce::Label& label,
                                                                 juce::Slider& slider,
                                                                 const juce::String& text,
                                                                 const juce::String& componentId,
                                                                 juce::LookAndFeel& rowLookAndFeel)
{
    addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    // An attached label follows the slider's position, so only the slider needs bounds. Its range
    // and value source are left to the caller.
    label.attachToComponent (&slider, false);
    label.setLookAndFeel (&rowLookAndFeel);
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
    slider.setLookAndFeel (&rowLookAndFeel);
    slider.setComponentID (componentId);
}
