#pragma once

#include "support/BareProcessor.h"
#include "tuner/TunerComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
    /** A parameter tree for the tuner's constructors, which only pass it along. */
    struct TunerParameters
    {
        BareProcessor processor;
        juce::AudioProcessorValueTreeState state { processor, nullptr, "Tuner", {} };
    };

    /** The frequency that lies the given number of semitones from the reference. */
    inline float semitonesFrom (float reference, double semitones)
    {
        return (float)((double)reference * std::pow (2.0, semitones / 12.0));
    }
} // namespace testing_support
