// Cost of the bucket-brigade echo engine, and of the whole delay module around it, for one second
// of stereo audio in 128-sample blocks.
// One iteration is one second of audio, so its time is the share of a core: 10 ms is 1 %.
// Run: build/bench/tonedial_bench --benchmark_filter=delay --benchmark_repetitions=5
#include "BenchSupport.h"
#include "modules/delay/DravinDelayProcessor.h"
#include "modules/delay/engine/DravinDelayDSP.h"
#include "resources/BinaryData.h"
#include "support/DelayHostParameters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr int blockSize = 128;

    /** A second of the engine as the module drives it: echoes only, mid feedback, the module's
        default filter settings. The lines are full before timing starts. */
    void delayEngineSecond (benchmark::State& state)
    {
        const auto delayMs = (float)state.range (0);
        const bool pingPong = state.range (1) != 0;
        const auto sampleRate = (double)state.range (2);
        const auto blocksPerSecond = (int)sampleRate / blockSize;

        hv::DravinDelayDSP engine;
        engine.setDelayTime (delayMs);
        engine.setFeedback (0.5f);
        engine.setMix (1.0f);
        engine.setDryLevelDecibels (-200.0f);
        engine.setCutoff (3850.0f);
        engine.setStaticCutoff (3600.0f);
        engine.setHighPass (110.0f);
        engine.setWidth (0.7f);
        engine.setPingPong (pingPong);
        engine.prepareToPlay (sampleRate, blockSize);
        engine.reset();

        std::vector<float> left (blockSize), right (blockSize);
        std::vector<float> source ((size_t)(blockSize * blocksPerSecond));
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = 0.3f * (float)std::sin (0.0412 * (double)i) * (float)std::sin (0.00031 * (double)i);

        const auto second = [&]
        {
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                std::copy (source.begin() + b * blockSize, source.begin() + (b + 1) * blockSize, left.begin());
                std::copy (left.begin(), left.end(), right.begin());
                engine.processStereo (left.data(), right.data(), blockSize);
            }
        };

        second();

        for (auto _ : state)
        {
            second();
            benchmark::DoNotOptimize (left.data());
            benchmark::ClobberMemory();
        }
    }

    using HostParameters = testing_support::DelayHostParameters;

    /** The module as the product wires it in stereo (left, right and the mono sum in, two echo
        channels out), with its default document and the given time and road. */
    void delayModuleSecond (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        HostParameters host;
        host.set ("Delay-Time", (float)state.range (0));
        host.set ("Delay-Ping-Pong", state.range (1) != 0 ? 1.0f : 0.0f);

        std::atomic<double> tempo { 120.0 };
        hv::DravinDelayProcessor module (host.tree, &tempo);
        module.setStateInformation (BinaryData::Delay_Defaults_xml, BinaryData::Delay_Defaults_xmlSize);
        module.setPlayConfigDetails (3, 2, rate, blockSize);
        module.prepareToPlay (rate, blockSize);

        const auto source = bench_support::makeNoise (3, (int)rate);
        bench_support::processInBlocks (state, module, source, 3, blockSize);
    }
} // namespace

BENCHMARK (delayEngineSecond)
    ->ArgNames ({ "ms", "pingPong", "rate" })
    ->Args ({ 50, 0, 48000 })
    ->Args ({ 330, 0, 48000 })
    ->Args ({ 910, 0, 48000 })
    ->Args ({ 50, 1, 48000 })
    ->Args ({ 330, 1, 48000 })
    ->Args ({ 910, 1, 48000 })
    ->Args ({ 14, 1, 96000 }) // the shortest delay the line holds at 96 kHz: 100 half-ticks a sample
    ->Unit (benchmark::kMillisecond);

BENCHMARK (delayModuleSecond)
    ->ArgNames ({ "ms", "pingPong" })
    ->Args ({ 50, 0 })
    ->Args ({ 330, 0 })
    ->Args ({ 910, 0 })
    ->Args ({ 50, 1 })
    ->Args ({ 330, 1 })
    ->Args ({ 910, 1 })
    ->Unit (benchmark::kMillisecond);
