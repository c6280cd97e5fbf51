#include "DravinDelayProcessor.h"

#include "identifiers/Identifiers.h"

namespace hv
{
const juce::StringArray& DravinDelayProcessor::getNoteNames()
{
    static const juce::StringArray names{ "1/16", "1/16D", "1/8T", "1/8",  "1/8D", "1/4T", "1/4",
                                          "1/4D", "1/2T",  "1/2",  "1/2D", "1/1T", "1/1" };
    return names;
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> DravinDelayProcessor::getParameters()
{
    using Range = juce::NormalisableRange<float>;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;

    list.push_back (std::make_unique<juce::AudioParameterBool> (ids::delayOn, "Delay On", true));
    list.push_back (
        std::make_unique<juce::AudioParameterFloat> (ids::delayTime,
                                                     "Delay Time",
                                                     Range (30.0f, 910.0f, 5.0f),
                                                     330.0f,
                                                     juce::AudioParameterFloatAttributes().withLabel ("ms")));
    list.push_back (
        std::make_unique<juce::AudioParameterFloat> (ids::delayFeedback,
                                                     "Delay Feedback",
                                                     Range (0.0f, 100.0f, 1.0f),
                                                     35.0f,
                                                     juce::AudioParameterFloatAttributes().withLabel ("%")));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        ids::delayLevel, "Delay Level", Range (0.0f, 100.0f, 1.0f), 35.0f));
    list.push_back (std::make_unique<juce::AudioParameterChoice> (ids::delayNote, "Delay Note", getNoteNames(), 4));
    list.push_back (std::make_unique<juce::AudioParameterBool> (ids::delaySync, "Delay Sync", false));
    list.push_back (std::make_unique<juce::AudioParameterBool> (ids::delayPingPong, "Delay Ping-Pong", true));
    return list;
}
} // namespace hv
