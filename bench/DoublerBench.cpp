// The Doubler module with the product voicing: one second of 48 kHz audio, one input and two
// outputs as the graph wires it, in 128-sample blocks. Depth 50 runs the pitch shifters only;
// depth 100 adds the modulated delays.
#include "BenchSupport.h"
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

        bench_support::processInBlocks (state, doubler, bench_support::makeNoise (1, (int)rate), 2, blockSize);
    }
} // namespace

BENCHMARK (doublerOneSecond)->ArgName ("depth")->Arg (50)->Arg (100)->Unit (benchmark::kMillisecond);
