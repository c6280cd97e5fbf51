// The Doubler module with the product voicing: one second of 48 kHz audio, one input and two
// outputs as the graph wires it, in 128-sample blocks. Depth 50 runs the pitch shifters only;
// depth 100 adds the modulated delays.
#include "identifiers/Identifiers.h"
#include "modules/doubler/DoublerProcessor.h"
#include "resources/BinaryData.h"

#include <benchmark/benchmark.h>

namespace
{
    /** Keeps the module's window lines out of the report. */
    struct QuietLogger final : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    void doublerOneSecond (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 128;

        juce::AudioParameterFloat amount (hv::ids::amount, "Vibrel Amount", { 0.0f, 100.0f, 1.0f }, 50.0f);
        juce::AudioParameterFloat depth (
            hv::ids::depth, "Vibrel Depth", { 0.0f, 100.0f, 1.0f }, (float)state.range (0));
        juce::AudioParameterBool power (hv::ids::doublerPower, "Vibrel On", true);

        QuietLogger quiet;
        auto* previousLogger = juce::Logger::getCurrentLogger();
        juce::Logger::setCurrentLogger (&quiet);

        hv::DoublerProcessor doubler (&amount, &depth, &power);
        doubler.setStateInformation (BinaryData::Vibrel_Defaults_xml, BinaryData::Vibrel_Defaults_xmlSize);
        doubler.reset();
        doubler.setPlayConfigDetails (1, 2, rate, blockSize);
        doubler.prepareToPlay (rate, blockSize);
        juce::Logger::setCurrentLogger (previousLogger);

        const auto numBlocks = (int)rate / blockSize;
        juce::AudioBuffer<float> noise (1, numBlocks * blockSize);
        juce::Random random (1);
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (0, i, 0.2f * (random.nextFloat() - 0.5f));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                buffer.copyFrom (0, 0, noise, 0, block * blockSize, blockSize);
                buffer.clear (1, 0, blockSize);
                doubler.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
} // namespace

BENCHMARK (doublerOneSecond)->ArgName ("depth")->Arg (50)->Arg (100)->Unit (benchmark::kMillisecond);
