#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace bench_support
{
    /** Seeded white noise at ±0.1, the same in every run. */
    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples);

    /** Each iteration runs the whole of source through the processor in blocks of blockSize, in a
        buffer of numChannels channels; a channel beyond the source's repeats its last one. */
    void processInBlocks (benchmark::State& state,
                          juce::AudioProcessor& processor,
                          const juce::AudioBuffer<float>& source,
                          int numChannels,
                          int blockSize);
} // namespace bench_support
