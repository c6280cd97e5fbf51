#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class AmpProcessor;

/** The developer panel of the Amp module: a 400 x 300 panel with three labelled horizontal
    sliders, "Clipper Input", "Clipper Output" and "Amp Output" (-6 to 6 dB in steps of 0.1, value
    box on the right), bound to the module tree properties "ampClipperIn", "ampClipperOut" and
    "ampDspOut". A double-click returns them to -3, 3 and 0. */
class AmpProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit AmpProcessorEditor (AmpProcessor& processorToEdit);
    ~AmpProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int rowHeight = 40;
    static constexpr int labelWidth = 110;
    static constexpr int margin = 20;

private:
    struct Row
    {
        juce::Label label;
        juce::Slider slider;
    };

    void setUpRow (Row& row, const juce::String& name, const juce::Identifier& property, double doubleClickValue);

    juce::ValueTree state;
    Row clipperInput, clipperOutput, ampOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpProcessorEditor)
};
