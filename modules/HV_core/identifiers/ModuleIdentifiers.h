#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Module tree keys of the chorus-doubler and the equaliser, the chorus host parameters and the
    pan parameter. */
namespace hv::ids
{
    // Doubler
    inline const juce::Identifier pitchLeft { "pitchLeft" };
    inline const juce::Identifier pitchRight { "pitchRight" };
    inline const juce::Identifier pitchMax { "pitchMax" };
    inline const juce::Identifier modDepth { "modDepth" };
    inline const juce::Identifier modDepthMax { "modDepthMax" };
    inline const juce::Identifier modDepthStart { "modDepthStart" };
    inline const juce::Identifier modLfoFreq { "modLfoFreq" };
    inline const juce::Identifier modMaxDelayLength { "modMaxDelayLength" };
    inline const juce::Identifier mute1 { "mute1" };
    inline const juce::Identifier mute1_05 { "mute1_05" };
    inline const juce::Identifier mute2 { "mute2" };
    inline const juce::Identifier mute2_05 { "mute2_05" };
    inline const juce::Identifier delayLeft { "delayLeft" };
    inline const juce::Identifier delayRight { "delayRight" };
    inline const juce::Identifier panLeft { "panLeft" };
    inline const juce::Identifier panRight { "panRight" };
    inline const juce::Identifier delayRampTime { "delayRampTime" };
    inline const juce::Identifier wetTrimDB { "wetTrimDB" };
    inline const juce::Identifier wetGain { "wetGain" };
    inline const juce::Identifier dryGain { "dryGain" };
    inline const juce::Identifier bypassPitchers { "bypassPitchers" };
    inline const juce::Identifier bypassModulators { "bypassModulators" };
    inline const juce::Identifier allPassFreq { "allPassFreq" };
    inline const juce::Identifier bypassAllPass { "bypassAllPass" };
    inline const juce::Identifier polarity { "polarity" };
    inline const juce::Identifier window { "window" };

    // Chorus host parameters
    inline const juce::ParameterID doublerPower { "doubler_power", 3 };
    inline const juce::ParameterID depth { "depth", 2 };
    inline const juce::ParameterID amount { "amount", 1 };

    // SimpleEQ: band name + Freq, Q, Gain, On; the cut bands have no gain.
    inline const juce::Identifier lowCutFreq { "lowCutFreq" };
    inline const juce::Identifier lowCutQ { "lowCutQ" };
    inline const juce::Identifier lowShelfFreq { "lowShelfFreq" };
    inline const juce::Identifier lowShelfGain { "lowShelfGain" };
    inline const juce::Identifier lowShelfQ { "lowShelfQ" };
    inline const juce::Identifier lowMidPeakFreq { "lowMidPeakFreq" };
    inline const juce::Identifier lowMidPeakGain { "lowMidPeakGain" };
    inline const juce::Identifier lowMidPeakQ { "lowMidPeakQ" };
    inline const juce::Identifier midMidPeakFreq { "midMidPeakFreq" };
    inline const juce::Identifier midMidPeakGain { "midMidPeakGain" };
    inline const juce::Identifier midMidPeakQ { "midMidPeakQ" };
    inline const juce::Identifier highMidPeakFreq { "highMidPeakFreq" };
    inline const juce::Identifier highMidPeakGain { "highMidPeakGain" };
    inline const juce::Identifier highMidPeakQ { "highMidPeakQ" };
    inline const juce::Identifier highShelfFreq { "highShelfFreq" };
    inline const juce::Identifier highShelfGain { "highShelfGain" };
    inline const juce::Identifier highShelfQ { "highShelfQ" };
    inline const juce::Identifier highCutFreq { "highCutFreq" };
    inline const juce::Identifier highCutQ { "highCutQ" };
    inline const juce::Identifier lowCutOn { "lowCutOn" };
    inline const juce::Identifier lowShelfOn { "lowShelfOn" };
    inline const juce::Identifier lowMidPeakOn { "lowMidPeakOn" };
    inline const juce::Identifier midMidPeakOn { "midMidPeakOn" };
    inline const juce::Identifier highMidPeakOn { "highMidPeakOn" };
    inline const juce::Identifier highShelfOn { "highShelfOn" };
    inline const juce::Identifier highCutOn { "highCutOn" };

    inline const juce::ParameterID pan { "pan", 1 };
} // namespace hv::ids
