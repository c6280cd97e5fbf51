#include "ParameterFactory.h"

namespace hv
{
    juce::String derivedParameterName (const juce::ParameterID& id)
    {
        return id.getParamID().replaceCharacter ('-', ' ');
    }

    void addFloatParameter (ParameterVector& parameters,
                            const juce::ParameterID& id,
                            juce::NormalisableRange<float> range,
                            float defaultValue)
    {
        parameters.push_back (
            std::make_unique<juce::AudioParameterFloat> (id, derivedParameterName (id), range, defaultValue));
    }

    void addBoolParameter (ParameterVector& parameters, const juce::ParameterID& id, bool defaultValue)
    {
        parameters.push_back (std::make_unique<juce::AudioParameterBool> (id, derivedParameterName (id), defaultValue));
    }

    void addAndConnectBoolParameterWithCustomNames (ParameterVector& parameters,
                                                    const juce::ParameterID& id,
                                                    juce::StringRef name,
                                                    bool defaultValue,
                                                    const juce::String& label,
                                                    const juce::String& onText,
                                                    const juce::String& offText)
    {
        auto attributes = juce::AudioParameterBoolAttributes().withLabel (label).withStringFromValueFunction (
            [onText, offText] (bool value, int) { return value ? onText : offText; });

        parameters.push_back (
            std::make_unique<juce::AudioParameterBool> (id, juce::String (name), defaultValue, attributes));
    }
} // namespace hv
