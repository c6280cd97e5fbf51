#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Helpers that build host parameters for the processors' parameter lists. */
namespace hv
{
    using ParameterVector = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    /** The display name derived from an identifier: every "-" becomes a blank. */
    juce::String derivedParameterName (const juce::ParameterID& id);

    /** Appends a float parameter with the derived name and default attributes. */
    void addFloatParameter (ParameterVector& parameters,
                            const juce::ParameterID& id,
                            juce::NormalisableRange<float> range,
                            float defaultValue);

    /** Appends a bool parameter with the derived name. */
    void addBoolParameter (ParameterVector& parameters, const juce::ParameterID& id, bool defaultValue);

    /** Appends a bool parameter with its own name, label and on/off texts; parsing stays default. */
    void addAndConnectBoolParameterWithCustomNames (ParameterVector& parameters,
                                                    const juce::ParameterID& id,
                                                    juce::StringRef name,
                                                    bool defaultValue,
                                                    const juce::String& label,
                                                    const juce::String& onText,
                                                    const juce::String& offText);
} // namespace hv
