#include "AmpProcessor.h"

#include "identifiers/Identifiers.h"

AmpProcessor::AmpProcessor()
    : HalvaneProcessorModuleBase ("Amp", 0)
{
    moduleState.setProperty (hv::ids::ampClipperIn, -3.0, nullptr);
    moduleState.setProperty (hv::ids::ampClipperOut, 3.0, nullptr);
    moduleState.setProperty (hv::ids::ampDspOut, 0.0, nullptr);
}

void AmpProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    HalvaneProcessorModuleBase::prepareToPlay (sampleRate, samplesPerBlock);
    leftDsp.prepareToPlay (sampleRate, samplesPerBlock);
    rightDsp.prepareToPlay (sampleRate, samplesPerBlock);
}

void AmpProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (bypassParameter->get())
        return;

    leftDsp.process (buffer.getWritePointer (0), buffer.getNumSamples());
    if (buffer.getNumChannels() > 1)
        rightDsp.process (buffer.getWritePointer (1), buffer.getNumSamples());
}

void AmpProcessor::reset()
{
    leftDsp.reset();
    rightDsp.reset();
}
