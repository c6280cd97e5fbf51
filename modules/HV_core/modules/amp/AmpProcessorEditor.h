#pragma once

#include "modules/base/HalvaneProcessorModuleEditorBase.h"

class AmpProcessor;

/** The developer panel of the Amp module: a centred column of labels and horizontal sliders,
    "Clipper Input", "Clipper Output" and "Amp Output" (-6 to 6 dB in steps of 0.1), bound to the
    module tree properties "ampClipperIn", "ampClipperOut" and "ampDspOut". A double-click returns
    them to -3, 3 and 0. 400 x 300, resizable. */
class AmpProcessorEditor : public HalvaneProcessorModuleEditorBase
{
public:
    explicit AmpProcessorEditor (AmpProcessor& processorToEdit);
    ~AmpProcessorEditor() override;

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
    juce::Label clipperInLabel;
    juce::Slider clipperInSlider;
    juce::Label clipperOutLabel;
    juce::Slider clipperOutSlider;
    juce::Label dspOutLabel;
    juce::Slider dspOutSlider;
    juce::LookAndFeel_V4 lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpProcessorEditor)
};
