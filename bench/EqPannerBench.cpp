// The equaliser with the product's default curve and the panner: one second of 48 kHz stereo in
// 128-sample blocks.
#include "modules/eq/SimpleEQProcessor.h"
#include "modules/panner/PannerProcessor.h"
#include "resources/BinaryData.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int numBlocks = (int)rate / blockSize;

    juce::AudioBuffer<float> makeNoise (int numChannels)
    {
        juce::AudioBuffer<float> noise (numChannels, numBlocks * blockSize);
        juce::Random random (1);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));
        return noise;
    }

    void runOneSecond (benchmark::State& state, juce::AudioProcessor& module, const juce::AudioBuffer<float>& noise)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    buffer.copyFrom (
                        ch, 0, noise, juce::jmin (ch, noise.getNumChannels() - 1), block * blockSize, blockSize);

                module.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    void simpleEqOneSecond (benchmark::State& state)
    {
        hv::SimpleEQProcessor eq;
        eq.setStateInformation (BinaryData::Vesper_Vovi_EQ_xml, BinaryData::Vesper_Vovi_EQ_xmlSize);
        eq.setPlayConfigDetails (2, 2, rate, blockSize);
        eq.prepareToPlay (rate, blockSize);

        runOneSecond (state, eq, makeNoise (2));
    }

    void pannerOneSecond (benchmark::State& state)
    {
        auto parameters = hv::PannerProcessor::getParameters();
        auto* pan = dynamic_cast<juce::AudioParameterFloat*> (parameters[0].get());
        pan->setValueNotifyingHost (pan->convertTo0to1 (30.0f));

        hv::PannerProcessor panner (pan);
        panner.setPlayConfigDetails (1, 2, rate, blockSize);
        panner.prepareToPlay (rate, blockSize);

        runOneSecond (state, panner, makeNoise (1));
    }
} // namespace

BENCHMARK (simpleEqOneSecond)->Unit (benchmark::kMicrosecond);
BENCHMARK (pannerOneSecond)->Unit (benchmark::kMicrosecond);
