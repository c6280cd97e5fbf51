// Cost of the 96 kHz conversion alone (no-op callback), per host sample.
#include "dsp/Resampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    void resamplerRoundTrip (benchmark::State& state)
    {
        const auto hostRate = (double)state.range (0);
        const auto blockSize = (int)state.range (1);

        hv::Resampler resampler;
        resampler.prepare (blockSize, hostRate, 96000.0);

        std::vector<float> block ((size_t)blockSize);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.5f * (float)std::sin (0.05 * (double)i);

        float* channel = block.data();
        const juce::dsp::AudioBlock<float> audio (&channel, 1, block.size());

        for (auto _ : state)
        {
            resampler.process (
                audio, [] (juce::dsp::AudioBlock<float>& modelBlock) { benchmark::DoNotOptimize (modelBlock); });
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        // Shown as time per host sample.
        state.counters["per_host_sample"] = benchmark::Counter (
            (double)blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
} // namespace

BENCHMARK (resamplerRoundTrip)
    ->ArgNames ({ "hostRate", "block" })
    ->Args ({ 44100, 128 })
    ->Args ({ 44100, 512 })
    ->Args ({ 48000, 128 })
    ->Args ({ 48000, 512 });
