#include "Zelta1Processor.h"

#include "identifiers/Identifiers.h"

Zelta1Processor::Zelta1Processor()
    : HalvaneProcessorModuleBase ("Zelta1", 0)
{
    moduleState.setProperty (hv::ids::zeltaDrive, 20.0, nullptr);
    moduleState.setProperty (hv::ids::zeltaAmount, (double)0.4f, nullptr);
    moduleState.setProperty (hv::ids::zeltaOutBoost, 3.0, nullptr);
}

void Zelta1Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    HalvaneProcessorModuleBase::prepareToPlay (sampleRate, samplesPerBlock);
}

void Zelta1Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The neural stage arrives with its engine; until then it passes its input.
    processWithBypass (0, buffer, [] (juce::AudioBuffer<float>&) {});
}
