#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns a stored response into the one a convolution at some rate uses, as the framework's
    convolution does for a mono, trimmed, normalised response: channel 0 only, leading and
    trailing samples below -80 dB cut, resampled to the processing rate with the framework's
    resampling source, then scaled to an energy of 1/64. Off the audio thread: it allocates.
*/
namespace ImpulseResponsePreparation
{
    /** Leading and trailing samples below this magnitude are cut: -80 dB, 10^(-80/20). A response
        with nothing at or above it is cut to silence. */
    inline const float trimLevel = juce::Decibels::decibelsToGain (-80.0f);

    /** Whether anything of the response is left to hear once trimmed: some sample of channel 0, the
        only one convolved, at or above trimLevel. */
    bool keepsSignal (const juce::AudioBuffer<float>& samples) noexcept;

    /** The mono response to convolve with at processingRate. */
    juce::AudioBuffer<float>
    prepare (const juce::AudioBuffer<float>& samples, double recordedRate, double processingRate);
} // namespace ImpulseResponsePreparation
