/*
 * Supplies repeatable input and the timed loop the benchmarks share. A caller builds and prepares
 * its processor and input first, so only block copies and processBlock run inside the loop.
 */
#include "BenchSupport.h"

namespace bench_support
{
    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> noise (numChannels, numSamples);
        juce::Random random (1);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                noise.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));
        return noise;
    }

    void processInBlocks (benchmark::State& state,
                          juce::AudioProcessor& processor,
                          const juce::AudioBuffer<float>& source,
                          int numChannels,
                          int blockSize)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        // Integer division drops a partial last block: 44100 / 128 gives 344 blocks, leaving 68
        // samples unplayed.
        const auto numBlocks = source.getNumSamples() / blockSize;

        for (auto _ : state)
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                // processBlock works in place, so fresh input is copied in for each block. With a
                // mono source, jmin (1, 0) sends channel 0 to the second channel.
                for (int ch = 0; ch < numChannels; ++ch)
                    buffer.copyFrom (
                        ch, 0, source, juce::jmin (ch, source.getNumChannels() - 1), block * blockSize, blockSize);

                processor.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
} // namespace bench_support
