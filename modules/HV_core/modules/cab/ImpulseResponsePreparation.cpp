/*
 * Turns a stored response into one mono buffer in a fixed order: pick channel 0, trim, resample,
 * normalise. Each step hands on a single channel with at least one sample, so the next can read
 * channel 0 without checking. Scaling comes last because resampling changes the number of samples
 * and with it the energy. The trim and the public query share one audibility test, so they agree
 * on what counts as silence.
 */
#include "ImpulseResponsePreparation.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace
{
    juce::AudioBuffer<float> firstChannel (const juce::AudioBuffer<float>& samples)
    {
        if (samples.getNumChannels() == 0 || samples.getNumSamples() == 0)
        {
            // Nothing to convolve with: a unit impulse.
            juce::AudioBuffer<float> impulse (1, 1);
            impulse.setSample (0, 0, 1.0f);
            return impulse;
        }

        juce::AudioBuffer<float> result (1, samples.getNumSamples());
        result.copyFrom (0, 0, samples, 0, 0, samples.getNumSamples());
        return result;
    }

    bool isAudible (float sample)
    {
        return std::abs (sample) >= ImpulseResponsePreparation::trimLevel;
    }

    juce::AudioBuffer<float> trim (const juce::AudioBuffer<float>& samples)
    {
        const auto numSamples = samples.getNumSamples();
        const auto* begin = samples.getReadPointer (0);
        const auto* end = begin + numSamples;

        const auto leading = std::distance (begin, std::find_if (begin, end, isAudible));

        // No sample passed the test. Leaving here matters: further down, leading and trailing
        // would both equal numSamples and the copy would start past the end.
        if (leading == numSamples)
        {
            juce::AudioBuffer<float> silence (1, 1);
            silence.clear();
            return silence;
        }

        // The same search from the back. With 10 samples of which 3 to 6 are audible, leading is
        // 3, trailing is 3 and length is 4.
        const auto trailing = std::distance (
            std::make_reverse_iterator (end),
            std::find_if (std::make_reverse_iterator (end), std::make_reverse_iterator (begin), isAudible));

        const auto length = juce::jmax (1, numSamples - (int)(leading + trailing));
        juce::AudioBuffer<float> result (1, length);
        result.copyFrom (0, 0, begin + leading, length);
        return result;
    }

    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& samples, double from, double to)
    {
        if (from == to)
            return samples;

        // Input samples consumed per output sample: 96000 to 48000 gives 2, so 1000 samples become
        // 500.
        const auto ratio = from / to;

        // The memory source refers to this copy instead of making its own, so it has to outlive
        // both sources below.
        juce::AudioBuffer<float> original = samples;
        juce::MemoryAudioSource memorySource (original, false);
        juce::ResamplingAudioSource resampler (&memorySource, false, samples.getNumChannels());

        const auto length = juce::roundToInt (juce::jmax (1.0, samples.getNumSamples() / ratio));
        resampler.setResamplingRatio (ratio);
        resampler.prepareToPlay (length, from);

        juce::AudioBuffer<float> result (samples.getNumChannels(), length);
        resampler.getNextAudioBlock ({ &result, 0, result.getNumSamples() });
        return result;
    }

    // Scales in place by 0.125 / sqrt (energy): an energy of 4 gives 0.0625, and 4 * 0.0625 *
    // 0.0625 is 1/64. Silence has energy 0 and takes the factor 1, which avoids a division by
    // zero.
    void normalise (juce::AudioBuffer<float>& samples)
    {
        // Summed in float, sample by sample, so the factor comes out to the same bits.
        const auto* data = samples.getReadPointer (0);
        const auto energy = std::accumulate (
            data, data + samples.getNumSamples(), 0.0f, [] (float sum, float sample) { return sum + sample * sample; });

        // 1/8 of unit RMS over the whole response; a near-silent one is left alone.
        const auto factor = energy < 1.0e-8f ? 1.0f : 0.125f / std::sqrt (energy);
        juce::FloatVectorOperations::multiply (samples.getWritePointer (0), factor, samples.getNumSamples());
    }
} // namespace

bool ImpulseResponsePreparation::keepsSignal (const juce::AudioBuffer<float>& samples) noexcept
{
    // An empty buffer counts as inaudible here, although prepare() turns it into an impulse.
    if (samples.getNumChannels() == 0)
        return false;

    const auto* begin = samples.getReadPointer (0);
    return std::any_of (begin, begin + samples.getNumSamples(), isAudible);
}

juce::AudioBuffer<float> ImpulseResponsePreparation::prepare (const juce::AudioBuffer<float>& samples,
                                                              double recordedRate,
                                                              double processingRate)
{
    auto result = resample (trim (firstChannel (samples)), recordedRate, processingRate);
    normalise (result);
    return result;
}
