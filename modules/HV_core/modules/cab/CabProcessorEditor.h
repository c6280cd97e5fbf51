#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class CabProcessor;

/** The developer panel of the Cab module: one slider for the output level, bound to the module
    tree property "convolutionOut". A 400 x 300 resizable panel; the label and the slider are
    stacked as 200 x 40 rows centred in it. */
class CabProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit CabProcessorEditor (CabProcessor& processorToEdit);
    ~CabProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int rowWidth = 200;
    static constexpr int rowHeight = 40;

private:
    juce::ValueTree state;
    juce::Label outputLabel;
    juce::Slider outputSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabProcessorEditor)
};
