#pragma once

#include "modules/base/HalvaneProcessorModuleBase.h"

/** The cabinet stage. Choice values: 0 the built-in matched response, 1 no cabinet, 2 the custom
    response, 3 the second slot. Choosing no cabinet switches the module's bypass on, so the stage
    fades out and the linked neural cabinet follows it. */
class CabProcessor : public HalvaneProcessorModuleBase
{
public:
    CabProcessor (const char* impulseResponseA,
                  int sizeA,
                  const char* impulseResponseB,
                  int sizeB,
                  double sampleRateA,
                  double sampleRateB);

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { reset(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override {}

    bool hasEditor() const override { return false; }

    /** Applies a cabinet choice; with loadNow the response is taken on the calling thread. */
    void setSelectedIR (int value, bool loadNow);
    int getSelectedIR() const noexcept { return selectedIR.load(); }

    /** Keeps a copy of the user's impulse response for choice 2. */
    void setExternalImpulseResponse (const juce::AudioBuffer<float>& buffer, double sampleRate);

private:
    std::atomic<int> selectedIR{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabProcessor)
};
