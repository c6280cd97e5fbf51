#include "PannerProcessor.h"

#include "identifiers/Identifiers.h"

namespace hv
{
juce::String PannerProcessor::panValueToText (float value, int)
{
    if (value < 0.0f)
        return "<" + juce::String (std::abs (value));
    if (value > 0.0f)
        return juce::String (std::abs (value)) + ">";
    return ">C<";
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> PannerProcessor::getParameters()
{
    // Reversed: position 0 is +100 and position 1 is -100, so the host's lane runs left to right.
    juce::NormalisableRange<float> range (
        -100.0f,
        100.0f,
        [] (float start, float end, float proportion) { return end + (start - end) * proportion; },
        [] (float start, float end, float value) { return (value - end) / (start - end); });
    range.interval = 1.0f;

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        ids::pan,
        "Pan",
        range,
        0.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (&PannerProcessor::panValueToText)));
    return list;
}
} // namespace hv
