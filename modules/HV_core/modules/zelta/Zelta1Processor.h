#pragma once

#include "modules/base/HalvaneProcessorModuleBase.h"

/** The neural cabinet stage after the cabinet; its bypass follows the cabinet's through the link
    the processor sets. */
class Zelta1Processor : public HalvaneProcessorModuleBase
{
public:
    Zelta1Processor();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { reset(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override {}

    bool hasEditor() const override { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zelta1Processor)
};
