#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hv
{
/** The bucket-brigade ping-pong delay module. */
class DravinDelayProcessor
{
public:
    /** Its host parameters, "Delay-On" to "Delay-Ping-Pong". The top processor owns them. */
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> getParameters();

    /** The note values of "Delay-Note"; there is no sixteenth-note triplet. */
    static const juce::StringArray& getNoteNames();
};
} // namespace hv
