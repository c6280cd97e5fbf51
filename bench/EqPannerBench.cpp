// The equaliser with the product's default curve and the panner: one second of 48 kHz stereo in
// 128-sample blocks.
#include "BenchSupport.h"
#include "modules/eq/SimpleEQProcessor.h"
#include "modules/panner/PannerProcessor.h"
#include "resources/BinaryData.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    // 48000 / 128 is exactly 375, so the noise made from this count is a full second with no
    // remainder.
    constexpr int numBlocks = (int)rate / blockSize;

    void simpleEqOneSecond (benchmark::State& state)
    {
        hv::SimpleEQProcessor eq;
        eq.setStateInformation (BinaryData::Vesper_Vovi_EQ_xml, BinaryData::Vesper_Vovi_EQ_xmlSize);
        eq.setPlayConfigDetails (2, 2, rate, blockSize);
        eq.prepareToPlay (rate, blockSize);

        bench_support::processInBlocks (state, eq, bench_support::makeNoise (2, numBlocks * blockSize), 2, blockSize);
    }

    void pannerOneSecond (benchmark::State& state)
    {
        // Owns the parameter that the panner is handed as a raw pointer. Declared before the
        // panner, it is destroyed after it.
        auto parameters = hv::PannerProcessor::getParameters();
        auto* pan = dynamic_cast<juce::AudioParameterFloat*> (parameters[0].get());
        // The setter takes a normalised value from 0 to 1, so 30 in the parameter's own range is
        // converted first.
        pan->setValueNotifyingHost (pan->convertTo0to1 (30.0f));

        hv::PannerProcessor panner (pan);
        panner.setPlayConfigDetails (1, 2, rate, blockSize);
        panner.prepareToPlay (rate, blockSize);

        // One noise channel feeds a two-channel buffer, because processBlock writes its two
        // outputs over the same buffer that brings its one input.
        bench_support::processInBlocks (
            state, panner, bench_support::makeNoise (1, numBlocks * blockSize), 2, blockSize);
    }
} // namespace

BENCHMARK (simpleEqOneSecond)->Unit (benchmark::kMicrosecond);
BENCHMARK (pannerOneSecond)->Unit (benchmark::kMicrosecond);
