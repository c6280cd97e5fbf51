#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The product's module keys, its own GuiState keys, the node instance property and the six host
    parameters of the processor base. */
namespace hv::ids
{
    // Zelta1
    inline const juce::Identifier zeltaDrive { "zeltaDrive" };
    inline const juce::Identifier zeltaAmount { "zeltaAmount" };
    inline const juce::Identifier zeltaOutBoost { "zeltaOutBoost" };

    // Cab
    inline const juce::Identifier convolutionOut { "convolutionOut" };

    // Amp
    inline const juce::Identifier ampClipperIn { "ampClipperIn" };
    inline const juce::Identifier ampClipperOut { "ampClipperOut" };
    inline const juce::Identifier ampDspOut { "ampDspOut" };

    // GuiState
    inline const juce::Identifier inputPeakL { "inputPeakL" };
    inline const juce::Identifier inputPeakR { "inputPeakR" };
    inline const juce::Identifier outputPeakL { "outputPeakL" };
    inline const juce::Identifier outputPeakR { "outputPeakR" };
    inline const juce::Identifier postGatePeakL { "postGatePeakL" };
    inline const juce::Identifier postGatePeakR { "postGatePeakR" };
    inline const juce::Identifier meterDecayTime { "meterDecayTime" };
    inline const juce::Identifier crossOver1 { "crossOver1" };
    inline const juce::Identifier crossOver2 { "crossOver2" };
    inline const juce::Identifier ampDspBypass { "ampDspBypass" };
    inline const juce::Identifier zeltaBypass { "zeltaBypass" };
    inline const juce::Identifier showReferenceImage { "showReferenceImage" };

    inline const juce::Identifier nodeInstanceId { "nodeInstanceId" };

    // Host parameters of the processor base: each translation unit holds its own copy.
    const juce::ParameterID gateEnable { "Gate-Enable", 1 };
    const juce::ParameterID gateThreshold { "Gate-Threshold", 1 };
    const juce::ParameterID power { "Bypass", 2 };
    const juce::ParameterID ampGain { "Amp-Gain", 1 };
    const juce::ParameterID inputVolume { "Input-Volume", 1 };
    const juce::ParameterID outputVolume { "Output-Volume", 1 };
} // namespace hv::ids
