#include "AmpProcessor.h"

#include "AmpProcessorEditor.h"
#include "identifiers/Identifiers.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** Numbers as saved states write them ("4.0", "-3", "1e-3"); anything else is not a number. */
    bool parseDecibels (const juce::var& value, double& result)
    {
        if (value.isInt() || value.isInt64() || value.isDouble())
        {
            result = (double)value;
            return std::isfinite (result);
        }

        if (!value.isString())
            return false;

        const auto text = value.toString().trim();

        if (text.isEmpty() || !text.containsOnly ("0123456789+-.eE") || !text.containsAnyOf ("0123456789"))
            return false;

        result = text.getDoubleValue();
        return std::isfinite (result);
    }
} // namespace

AmpProcessor::AmpProcessor()
    : HalvaneProcessorModuleBase ("Amp", 0)
{
    // The listener fires for these as well, so both DSPs carry the values from here on.
    moduleState.setProperty (hv::ids::ampClipperIn, defaultClipperIn, nullptr);
    moduleState.setProperty (hv::ids::ampClipperOut, defaultClipperOut, nullptr);
    moduleState.setProperty (hv::ids::ampDspOut, defaultDspOut, nullptr);
}

AmpProcessor::~AmpProcessor() = default;

//==============================================================================
void AmpProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // No bypass crossfade here, so the base's mixer isn't prepared.
    leftDsp.prepareToPlay (sampleRate, samplesPerBlock);
    rightDsp.prepareToPlay (sampleRate, samplesPerBlock);
}

void AmpProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (bypassParameter->get())
        return;

    auto outputs = outputChannelsOf (buffer);
    const auto numSamples = outputs.getNumSamples();

    if (outputs.getNumChannels() > 0)
        leftDsp.processAudioBlock (outputs.getWritePointer (0), numSamples);

    if (outputs.getNumChannels() > 1)
        rightDsp.processAudioBlock (outputs.getWritePointer (1), numSamples);
}

void AmpProcessor::reset()
{
    leftDsp.reset();
    rightDsp.reset();
}

juce::AudioProcessorEditor* AmpProcessor::createEditor()
{
    return new AmpProcessorEditor (*this);
}

//==============================================================================
float AmpProcessor::readDecibels (const juce::ValueTree& tree, const juce::Identifier& property, double defaultValue)
{
    double decibels = defaultValue;

    if (!parseDecibels (tree.getProperty (property), decibels))
        decibels = defaultValue;

    return (float)std::clamp (
        decibels, (double)MonoturnAmpDSP::minimumDecibels, (double)MonoturnAmpDSP::maximumDecibels);
}

void AmpProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != moduleState)
        return;

    if (property == hv::ids::ampClipperIn || property == hv::ids::ampClipperOut)
    {
        const auto in = readDecibels (moduleState, hv::ids::ampClipperIn, defaultClipperIn);
        const auto out = readDecibels (moduleState, hv::ids::ampClipperOut, defaultClipperOut);
        leftDsp.setClipperGains (in, out);
        rightDsp.setClipperGains (in, out);
    }
    else if (property == hv::ids::ampDspOut)
    {
        const auto out = readDecibels (moduleState, hv::ids::ampDspOut, defaultDspOut);
        leftDsp.setInputOutputGainDecibels (0.0f, out);
        rightDsp.setInputOutputGainDecibels (0.0f, out);
    }
}
