#pragma once

#include "modules/base/HalvaneProcessorModuleBase.h"

namespace hv
{
    /** A plain gain stage set in decibels through its own "gainDB" parameter. On the dry branch the
        processor lowers it as the chorus and the delay rise. A new gain applies from the next sample
        processed, without a ramp; its bypass switch returns the block untouched. */
    class GainerProcessor : public HalvaneProcessorModuleBase, private juce::AudioProcessorParameter::Listener
    {
    public:
        GainerProcessor (juce::NormalisableRange<float> range, float defaultValue);
        ~GainerProcessor() override;

        using juce::AudioProcessor::processBlock;

        void prepareToPlay (double sampleRate, int samplesPerBlock) override;
        void releaseResources() override { reset(); }
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
        void reset() override;

        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override { return true; }

        juce::AudioParameterFloat& getGainParameter() noexcept { return *gainParameter; }

        /** The linear gain for a value in dB: silence at or below -100 dB. */
        static float decibelsToGain (float decibels) noexcept;

    private:
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        juce::AudioParameterFloat* gainParameter = nullptr;
        std::atomic<float> targetGain { 1.0f };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainerProcessor)
    };
} // namespace hv
