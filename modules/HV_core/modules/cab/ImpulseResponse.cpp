#include "ImpulseResponse.h"

ImpulseResponse::ImpulseResponse (const juce::AudioBuffer<float>& source, double recordedSampleRate)
    : sampleRate (recordedSampleRate)
{
    allocateAndCopy (source.getArrayOfReadPointers(), source.getNumChannels(), source.getNumSamples());
}

ImpulseResponse::ImpulseResponse (const ImpulseResponse& other)
    : sampleRate (other.sampleRate)
{
    const auto stride = paddedLength (other.numSamples);
    std::vector<const float*> rows;

    for (int ch = 0; ch < other.numChannels; ++ch)
        rows.push_back (other.channels.get() + ch * stride);

    allocateAndCopy (rows.data(), other.numChannels, other.numSamples);
}

ImpulseResponse& ImpulseResponse::operator= (const ImpulseResponse& other)
{
    if (this != &other)
        *this = ImpulseResponse (other);

    return *this;
}

const float* ImpulseResponse::getReadPointer (int channel) const noexcept
{
    jassert (juce::isPositiveAndBelow (channel, numChannels));
    return channels.get() + channel * paddedLength (numSamples);
}

juce::AudioBuffer<float> ImpulseResponse::toAudioBuffer() const
{
    juce::AudioBuffer<float> result (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        result.copyFrom (ch, 0, getReadPointer (ch), numSamples);

    return result;
}

void ImpulseResponse::allocateAndCopy (const float* const* rows, int channelCount, int length)
{
    numChannels = juce::jmax (0, channelCount);
    numSamples = juce::jmax (0, length);

    const auto stride = paddedLength (numSamples);
    const auto total = (size_t)numChannels * (size_t)stride;
    channels.reset (total > 0 ? new float[total]() : nullptr);

    for (int ch = 0; ch < numChannels; ++ch)
        std::copy (rows[ch], rows[ch] + numSamples, channels.get() + ch * stride);
}
