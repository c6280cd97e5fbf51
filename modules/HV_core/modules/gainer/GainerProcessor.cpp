#include "GainerProcessor.h"

namespace hv
{
    GainerProcessor::GainerProcessor (juce::NormalisableRange<float> range, float defaultValue)
        : HalvaneProcessorModuleBase ("Gainer", 0)
    {
        auto parameter = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "gainDB", 0 }, "Gain (dB)", range, defaultValue);
        gainParameter = parameter.get();
        addParameter (parameter.release());
        gainParameter->addListener (this);
        targetGain.store (decibelsToGain (gainParameter->get()));
    }

    GainerProcessor::~GainerProcessor()
    {
        gainParameter->removeListener (this);
    }

    float GainerProcessor::decibelsToGain (float decibels) noexcept
    {
        return juce::Decibels::decibelsToGain (decibels, -100.0f);
    }

    void GainerProcessor::prepareToPlay (double, int)
    {
        // The base's mixer isn't prepared: the bypass of this module returns the block as it is.
        targetGain.store (decibelsToGain (gainParameter->get()), std::memory_order_relaxed);
        reset();
    }

    void GainerProcessor::reset() {}

    void GainerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        if (bypassParameter->get())
            return;

        outputChannelsOf (buffer).applyGain (targetGain.load (std::memory_order_relaxed));
    }

    juce::AudioProcessorEditor* GainerProcessor::createEditor()
    {
        return new juce::GenericAudioProcessorEditor (*this);
    }

    void GainerProcessor::parameterValueChanged (int parameterIndex, float newValue)
    {
        if (parameterIndex != gainParameter->getParameterIndex())
            return;

        // May run on the audio thread (automation) or the message thread: only the atomic is written.
        // The parameter's own legal value, as get() gives it when preparing.
        const auto decibels = gainParameter->convertFrom0to1 (newValue);
        targetGain.store (decibelsToGain (decibels), std::memory_order_relaxed);
    }
} // namespace hv
