// The Amp module: one second of 48 kHz guitar-like audio in 128-sample blocks, mono and stereo,
// with the full and the lighter model. The time per iteration is the cost per second of audio.
// Run: build/bench/tonedial_bench --benchmark_filter=amp --benchmark_repetitions=5
#include "BenchSupport.h"
#include "modules/amp/AmpProcessor.h"
#include "resources/BinaryData.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    void ampOneSecond (benchmark::State& state)
    {
        const auto numChannels = (int)state.range (0);
        const bool lighter = state.range (1) != 0;
        constexpr double rate = 48000.0;
        constexpr int blockSize = 128;
        constexpr int numBlocks = (int)rate / blockSize;

        AmpProcessor amp;
        amp.setStateInformation (BinaryData::Amp_Defaults_xml, BinaryData::Amp_Defaults_xmlSize);
        for (int ch = 0; ch < 2; ++ch)
        {
            amp.getDsp (ch).setUsePerfModel (lighter);
            amp.getDsp (ch).setKnob (true, 0.67f);
        }
        amp.prepareToPlay (rate, blockSize);

        // A note that never falls silent, so the model runs in every block.
        juce::AudioBuffer<float> notes (numChannels, numBlocks * blockSize);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < notes.getNumSamples(); ++i)
            {
                const auto t = (double)i / rate;
                const auto envelope = 0.1 + 0.3 * std::exp (-3.0 * std::fmod (t, 0.5));
                notes.setSample (
                    ch, i, (float)(envelope * std::sin (juce::MathConstants<double>::twoPi * 110.0 * (ch + 1) * t)));
            }

        bench_support::processInBlocks (state, amp, notes, numChannels, blockSize);

        state.SetLabel (lighter ? "lighter model" : "full model");
    }
} // namespace

BENCHMARK (ampOneSecond)
    ->ArgNames ({ "channels", "lighter" })
    ->Args ({ 1, 0 })
    ->Args ({ 2, 0 })
    ->Args ({ 1, 1 })
    ->Args ({ 2, 1 })
    ->Unit (benchmark::kMillisecond);
