#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ToneDialProcessor;

/** The product editor. For now a plain panel with the product name at the processor's editor width
    and the product's fixed aspect ratio. */
class ToneDialEditor : public juce::AudioProcessorEditor
{
public:
    explicit ToneDialEditor (ToneDialProcessor& processor);
    ~ToneDialEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Height over width of the editor. */
    static constexpr double aspectRatio = 0.713;

private:
    ToneDialProcessor& processor;
    juce::Label title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneDialEditor)
};
