#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Host parameters of the ping-pong delay and the developer parameters of its own tree. */
namespace hv::ids
{
    inline const juce::ParameterID delayOn { "Delay-On", 1 };
    inline const juce::ParameterID delayTime { "Delay-Time", 1 };
    inline const juce::ParameterID delayFeedback { "Delay-Feedback", 1 };
    inline const juce::ParameterID delayLevel { "Delay-Level", 1 };
    inline const juce::ParameterID delayNote { "Delay-Note", 1 };
    inline const juce::ParameterID delaySync { "Delay-Sync", 1 };
    inline const juce::ParameterID delayPingPong { "Delay-Ping-Pong", 1 };

    inline const juce::ParameterID delayCutoff { "Delay-Cutoff", 1 };
    inline const juce::ParameterID delayStaticCutoff { "Delay-Static-Cutoff", 1 };
    inline const juce::ParameterID delayHighPass { "Delay-High-Pass", 1 };
    inline const juce::ParameterID delayWidth { "Delay-Width", 1 };
    inline const juce::ParameterID delayPingPongOffset { "Delay-Ping-Pong-Offset", 1 };
    inline const juce::ParameterID delayPingPongRightOffset { "Delay-Ping-Pong-Right-Offset", 1 };
} // namespace hv::ids
