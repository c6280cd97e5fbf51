#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** An impulse response held in memory: one row of samples per channel and the rate it was
    recorded at. A rate of 0 marks an empty slot.

    Each row starts on a 16-byte boundary and is padded to a whole number of four-sample groups.
    Copying allocates, so copies are made off the audio thread only.
*/
class ImpulseResponse
{
public:
    ImpulseResponse() = default;

    /** Copies every channel and sample of source. */
    ImpulseResponse (const juce::AudioBuffer<float>& source, double recordedSampleRate);

    ImpulseResponse (const ImpulseResponse& other);
    ImpulseResponse& operator= (const ImpulseResponse& other);
    ImpulseResponse (ImpulseResponse&&) noexcept = default;
    ImpulseResponse& operator= (ImpulseResponse&&) noexcept = default;

    //==============================================================================
    int getNumChannels() const noexcept { return numChannels; }
    int getNumSamples() const noexcept { return numSamples; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** True for a slot that holds nothing (its rate is 0). */
    bool isEmpty() const noexcept { return sampleRate == 0.0; }

    const float* getReadPointer (int channel) const noexcept;

    /** An owned copy of all channels, of the kind the convolution takes over. */
    juce::AudioBuffer<float> toAudioBuffer() const;

private:
    static int paddedLength (int length) noexcept { return (length + 3) & ~3; }

    void allocateAndCopy (const float* const* rows, int channelCount, int length);

    std::unique_ptr<float[]> channels;
    int numChannels = 0;
    int numSamples = 0;
    double sampleRate = 0.0;

    // operator new[] hands out 16-byte aligned blocks here, so padded rows stay aligned.
    static_assert (__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);
};
