// The input stage's per-sample work: the noise gate and a level meter, one second of 48 kHz stereo
// in 128-sample blocks. Each runs beside the framework's unit it computes the same as.
#include "BenchSupport.h"
#include "dsp/NoiseGate.h"
#include "meters/TreeConnectedLevelMeterProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    // One body for both gates, so settings, noise and loop are identical and a difference in time
    // comes from the gate alone. Gate needs the framework gate's setters, prepare and process.
    template <typename Gate>
    void gateOneSecond (benchmark::State& state)
    {
        const auto channels = (int)state.range (0);
        const auto source = bench_support::makeNoise (channels, (int)rate);
        // A copy with its own samples, since the gate writes its output over its input.
        auto buffer = source;

        Gate gate;
        gate.setRatio (3.0f);
        gate.setAttack (3.0f);
        gate.setRelease (100.0f);
        // The noise peaks near 0.1, about -20 dBFS, so it lies well above this threshold.
        gate.setThreshold (-60.0f);
        gate.prepare ({ rate, (juce::uint32)blockSize, (juce::uint32)channels });

        for (auto _ : state)
        {
            // The last start is 47872, and 47872 + 128 meets the limit exactly, so all 375 blocks
            // run.
            for (int start = 0; start + blockSize <= (int)rate; start += blockSize)
            {
                // The sub-block points into the buffer, so no sample copying is included in the
                // time.
                auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t)start, (size_t)blockSize);
                gate.process (juce::dsp::ProcessContextReplacing<float> (block));
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    void noiseGateOneSecond (benchmark::State& state)
    {
        gateOneSecond<hv::NoiseGate> (state);
    }
    void juceNoiseGateOneSecond (benchmark::State& state)
    {
        gateOneSecond<juce::dsp::NoiseGate<float>> (state);
    }

    void levelMeterOneSecond (benchmark::State& state)
    {
        const auto source = bench_support::makeNoise (2, (int)rate);
        hv::TreeConnectedLevelMeterProcessor<2> meter (false, 0.0f);
        meter.prepare ({ rate, (juce::uint32)blockSize, 2 });

        for (auto _ : state)
        {
            // AudioBlock<float> wants mutable access, hence the cast. The block is a view of the
            // source, not a copy.
            for (int start = 0; start + blockSize <= (int)rate; start += blockSize)
                meter.process (juce::dsp::AudioBlock<float> (const_cast<juce::AudioBuffer<float>&> (source))
                                   .getSubBlock ((size_t)start, (size_t)blockSize));
            // Using a level after the loop keeps the compiler from discarding the metering as
            // unused work.
            benchmark::DoNotOptimize (meter.getLevel (0));
        }
    }

    /** What the meter computed before: the framework's peak filter into a buffer, then its magnitude. */
    void juceLevelMeterOneSecond (benchmark::State& state)
    {
        auto source = bench_support::makeNoise (2, (int)rate);
        juce::dsp::BallisticsFilter<float> filter;
        filter.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
        filter.prepare ({ rate, (juce::uint32)blockSize, 2 });
        filter.setAttackTime (1.0f);
        filter.setReleaseTime (10.0f);
        // Holds one block of envelope and is overwritten by the next, so the magnitude below
        // covers the current block only.
        juce::AudioBuffer<float> envelope (2, blockSize);
        float levels[2] {};

        for (auto _ : state)
        {
            for (int start = 0; start + blockSize <= (int)rate; start += blockSize)
            {
                const auto input = juce::dsp::AudioBlock<float> (source).getSubBlock ((size_t)start, (size_t)blockSize);
                juce::dsp::AudioBlock<float> out (envelope);
                // The non-replacing context writes to the envelope and leaves the source as it
                // was, so every iteration meters the same noise.
                filter.process (juce::dsp::ProcessContextNonReplacing<float> (input, out));
                // A second pass over the samples, part of this method's cost: it takes the largest
                // absolute envelope value per channel. Values of 0.02, 0.08 and 0.05 give 0.08.
                for (int ch = 0; ch < 2; ++ch)
                    levels[ch] = envelope.getMagnitude (ch, 0, blockSize);
            }
            benchmark::DoNotOptimize (levels);
        }
    }
} // namespace

// The argument is the channel count, so the two rows show how the cost grows from mono to stereo.
BENCHMARK (noiseGateOneSecond)->ArgName ("channels")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (juceNoiseGateOneSecond)->ArgName ("channels")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (levelMeterOneSecond)->Unit (benchmark::kMicrosecond);
BENCHMARK (juceLevelMeterOneSecond)->Unit (benchmark::kMicrosecond);
