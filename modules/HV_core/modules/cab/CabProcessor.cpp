#include "CabProcessor.h"

#include "identifiers/Identifiers.h"

CabProcessor::CabProcessor (const char*, int, const char*, int, double, double)
    : HalvaneProcessorModuleBase ("Cab", 0)
{
    moduleState.setProperty (hv::ids::convolutionOut, 5.0, nullptr);
}

void CabProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    HalvaneProcessorModuleBase::prepareToPlay (sampleRate, samplesPerBlock);
}

void CabProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The convolution arrives with the cabinet engine; until then the stage passes its input.
    processWithBypass (0, buffer, [] (juce::AudioBuffer<float>&) {});
}

void CabProcessor::setSelectedIR (int value, bool)
{
    selectedIR.store (value);
    const bool noCabinet = value == 1;
    if (bypassParameter->get() != noCabinet)
        bypassParameter->setValueNotifyingHost (noCabinet ? 1.0f : 0.0f);
}

void CabProcessor::setExternalImpulseResponse (const juce::AudioBuffer<float>&, double) {}
