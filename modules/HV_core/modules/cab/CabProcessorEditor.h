#pragma once

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

class CabProcessor;

/** The developer panel of the Cab module: one label and slider for the output level (-12 to
    12 dB), bound to the module tree property "convolutionOut", centred as a column of 200 x 40
    rows. 400 x 300, resizable. */
class CabProcessorEditor : public HalvaneProcessorModuleEditorBase
{
public:
    explicit CabProcessorEditor (CabProcessor& processorToEdit);
    ~CabProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Adds one row: the label, then the slider bound to the property of the module state tree. */
    void addSliderForProperty (juce::Label& label,
                               juce::Slider& slider,
                               const juce::String& text,
                               const juce::NormalisableRange<double>& range,
                               const juce::Identifier& propertyId,
                               double doubleClickValue);

private:
    juce::Label outputLabel;
    juce::Slider outputSlider;
    juce::LookAndFeel_V4 lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabProcessorEditor)
};
