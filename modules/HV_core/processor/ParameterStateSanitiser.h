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

    /** Adds an entry to a sanitised tree for every parameter of the state that it lacks: the value
        of defaults (a sanitised tree of the same kind) when that has one, else the parameter's own
        default. The tree then defines every parameter, whatever values they had before. */
    void addMissingParameters (juce::ValueTree& sanitised,
                               juce::AudioProcessorValueTreeState& parameters,
                               const juce::ValueTree& defaults = {});

    /** Replaces the state with a sanitised tree, and leaves every parameter it names exactly at the
        tree's value. The framework skips a value equal to the one it last announced; a switch a
        host set to 0.7 counts as on (1), so restoring on would leave it at 0.7. */
    void applyParameterState (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& sanitised);
} // namespace hv
