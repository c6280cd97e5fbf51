#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hv
{
    /** A saved parameter tree ("PARAM" children with "id" and "value") made safe to hand to
        juce::AudioProcessorValueTreeState::replaceState: entries for unknown parameters and values
        that aren't finite numbers are dropped, the others are held to their parameter's range and
        snapped to its steps. A saved state is outside input; this keeps nonsense out of the audio. */
    juce::ValueTree sanitiseParameterState (const juce::XmlElement& savedTree,
                                            juce::AudioProcessorValueTreeState& parameters);
} // namespace hv
