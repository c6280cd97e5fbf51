#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hv
{
/** The chorus-doubler module. */
class DoublerProcessor
{
public:
    /** Its host parameters: "doubler_power", "depth", "amount". The top processor owns them. */
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> getParameters();
};
} // namespace hv
