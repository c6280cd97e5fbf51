#include "MetronomeEngine.h"

void MetronomeEngine::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    recalculate = true;
}

void MetronomeEngine::processTapTempo (const juce::AudioBuffer<float>& buffer)
{
    if (tapActive.load())
        samplesSinceTap += buffer.getNumSamples();
}

void MetronomeEngine::process (juce::AudioBuffer<float>& buffer)
{
    // The click sounds arrive with the metronome itself; until then the rendered block stays silent.
    juce::ignoreUnused (buffer);
}
