#pragma once

#include "MonoturnAmpDSP.h"
#include "modules/base/HalvaneProcessorModuleBase.h"

/** The amplifier module: one MonoturnAmpDSP per channel, driven by the gain knob. Its own bypass
    switch returns the block untouched, without a crossfade. */
class AmpProcessor : public HalvaneProcessorModuleBase
{
public:
    AmpProcessor();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { reset(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    bool hasEditor() const override { return false; }

    /** The engine of channel 0 (left) or 1 (right). */
    MonoturnAmpDSP& getDsp (int channel) noexcept { return channel == 0 ? leftDsp : rightDsp; }

private:
    MonoturnAmpDSP leftDsp, rightDsp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpProcessor)
};
