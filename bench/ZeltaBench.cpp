// The Zelta1 module: one second of 48 kHz noise in 128-sample blocks, mono and stereo, with the
// default settings (20.7 dB drive, amount 0.4).
#include "BenchSupport.h"
#include "identifiers/Identifiers.h"
#include "modules/zelta/Zelta1Processor.h"

#include <benchmark/benchmark.h>

namespace
{
    void zeltaOneSecond (benchmark::State& state)
    {
        const auto numChannels = (int)state.range (0);
        const auto blockSize = (int)state.range (1);
        constexpr double rate = 48000.0;

        Zelta1Processor zelta;
        zelta.moduleState.setProperty (hv::ids::zeltaDrive, 20.7, nullptr);
        zelta.setPlayConfigDetails (numChannels, numChannels, rate, blockSize);
        zelta.prepareToPlay (rate, blockSize);

        bench_support::processInBlocks (
            state, zelta, bench_support::makeNoise (numChannels, (int)rate), numChannels, blockSize);
    }
} // namespace

BENCHMARK (zeltaOneSecond)
    ->ArgNames ({ "channels", "block" })
    ->Args ({ 1, 128 })
    ->Args ({ 2, 128 })
    ->Unit (benchmark::kMillisecond);
