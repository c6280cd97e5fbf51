#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class Zelta1Processor;

/** The developer panel of the Zelta1 module: sliders "Drive", "Amount" and "Out Boost", each
    bound through a juce::Value to its module tree property. A 400 x 300 resizable panel; each
    row holds a label on the left and its slider, the rows centred in the panel. */
class ZeltaProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZeltaProcessorEditor (Zelta1Processor& processorToEdit);
    ~ZeltaProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int labelWidth = 80;
    static constexpr int sliderWidth = 240;
    static constexpr int rowHeight = 40;

private:
    struct Row
    {
        juce::Label label;
        juce::Slider slider;
    };

    void setUpRow (Row& row,
                   const juce::String& name,
                   const juce::Identifier& property,
                   double minimum,
                   double maximum,
                   double interval,
                   double doubleClickValue);

    juce::ValueTree state;
    Row drive, amount, outBoost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZeltaProcessorEditor)
};
