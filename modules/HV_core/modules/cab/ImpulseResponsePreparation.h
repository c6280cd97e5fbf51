#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns a stored response into the one a convolution at some rate uses, as the framework's
    convolution does for a mono, trimmed, normalised response: channel 0 only, leading and
    trailing samples below -80 dB cut, resampled to the processing rate with the framework's
    resampling source, then scaled to an energy of 1/64. Off the audio thread: it allocates.
*/
namespace ImpulseResponsePreparation
{
    /** The mono response to convolve with at processingRate. */
    juce::AudioBuffer<float>
    prepare (const juce::AudioBuffer<float>& samples, double recordedRate, double processingRate);
} // namespace ImpulseResponsePreparation
