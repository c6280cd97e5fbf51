#pragma once

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

class Zelta1Processor;

/** The developer panel of the Zelta1 module: a centred column of labels and horizontal sliders,
    "Drive", "Amount" and "Out Boost", each bound through a juce::Value to its module tree
    property. 400 x 300, resizable. */
class ZeltaProcessorEditor : public HalvaneProcessorModuleEditorBase
{
public:
    explicit ZeltaProcessorEditor (Zelta1Processor& processorToEdit);
    ~ZeltaProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Adds one row: the label, then the slider bound to the property of the module state tree. */
    void addSliderForProperty (juce::Label& label,
                               juce::Slider& slider,
                               const juce::String& text,
                               const juce::NormalisableRange<double>& range,
                               const juce::Identifier& propertyId,
                               float doubleClickValue);

private:
    juce::Label driveLabel;
    juce::Slider driveSlider;
    juce::Label amountLabel;
    juce::Slider amountSlider;
    juce::Label outBoostLabel;
    juce::Slider outBoostSlider;
    juce::LookAndFeel_V4 lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZeltaProcessorEditor)
};
