// Cost of the bucket-brigade echo engine for one second of stereo audio in 128-sample blocks.
// One iteration is one second of audio, so its time is the share of a core: 10 ms is 1 %.
// Run: build/bench/tonedial_bench --benchmark_filter=delay --benchmark_repetitions=5
#include "modules/delay/engine/DravinDelayDSP.h"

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
