// The Zelta1 module: one second of 48 kHz noise in 128-sample blocks, mono and stereo, with the
// default settings (20.7 dB drive, amount 0.4).
#include "identifiers/Identifiers.h"
#include "modules/zelta/Zelta1Processor.h"

#include <benchmark/benchmark.h>

namespace
{
    void zeltaOneSecond (benchmark::State& state)
    {
        const auto numChannels = (int)state.range (0);
        const auto blockSize = (int)state.range (1);
        constexpr double rate = 48000.0;

        Zelta1Processor zelta;
        zelta.moduleState.setProperty (hv::ids::zeltaDrive, 20.7, nullptr);
        zelta.setPlayConfigDetails (numChannels, numChannels, rate, blockSize);
        zelta.prepareToPlay (rate, blockSize);

        const auto numBlocks = (int)rate / blockSize;
        juce::AudioBuffer<float> noise (numChannels, numBlocks * blockSize);
        juce::Random random (1);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));

        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                for (int ch = 0; ch < numChannels; ++ch)
                    buffer.copyFrom (ch, 0, noise, ch, block * blockSize, blockSize);

                zelta.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
} // namespace

BENCHMARK (zeltaOneSecond)
    ->ArgNames ({ "channels", "block" })
    ->Args ({ 1, 128 })
    ->Args ({ 2, 128 })
    ->Unit (benchmark::kMillisecond);
