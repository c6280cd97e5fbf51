// The whole processor: one second of 48 kHz audio in 128-sample blocks, per channel configuration.
#include "identifiers/Identifiers.h"
#include "processor/ToneDialProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    void processOneSecond (benchmark::State& state)
    {
        const auto inputs = (int)state.range (0);
        const auto outputs = (int)state.range (1);
        const bool monoInput = state.range (2) != 0;
        constexpr double rate = 48000.0;
        constexpr int blockSize = 128;

        ToneDialProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        processor.setBusesLayout (layout);
        processor.guiState.setProperty (hv::ids::monoInputMode, monoInput, nullptr);
        processor.updateChannelConfig();
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (juce::jmax (inputs, outputs), blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        for (auto _ : state)
        {
            for (int block = 0; block < (int)rate / blockSize; ++block)
            {
                for (int ch = 0; ch < inputs; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));

                processor.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.SetLabel (processor.getChannelConfigName (processor.getChannelConfig()).toStdString());
    }
} // namespace

BENCHMARK (processOneSecond)
    ->Args ({ 1, 1, 1 })
    ->Args ({ 2, 2, 0 })
    ->Args ({ 2, 2, 1 })
    ->Unit (benchmark::kMillisecond);
