#include "DoublerProcessor.h"

#include "identifiers/Identifiers.h"

namespace hv
{
std::vector<std::unique_ptr<juce::RangedAudioParameter>> DoublerProcessor::getParameters()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
    list.push_back (std::make_unique<juce::AudioParameterBool> (ids::doublerPower, "Vibrel On", true));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        ids::depth, "Vibrel Depth", juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 50.0f));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        ids::amount, "Vibrel Amount", juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 50.0f));
    return list;
}
} // namespace hv
