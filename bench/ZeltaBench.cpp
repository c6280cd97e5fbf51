// The Zelta1 module: one second of 48 kHz noise in 128-sample blocks, mono and stereo, with the
// default settings (20.7 dB drive, amount 0.4), on each kernel path the CPU has. Arithmetic 0 is
// the fused kernels (the default), 1 the kernels that repeat the baseline path's bits.
#include "BenchSupport.h"
#include "identifiers/Identifiers.h"
#include "modules/zelta/Zelta1Processor.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
    using hv::neural::DenseLoopArithmetic;
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;

    void zeltaOneSecond (benchmark::State& state)
    {
        const auto numChannels = (int)state.range (0);
        const auto blockSize = (int)state.range (1);
        const auto path = (SimdPath)state.range (2);
        const auto arithmetic = (DenseLoopArithmetic)state.range (3);
        constexpr double rate = 48000.0;

        if (!SimdSupport::isSupported (path))
        {
            state.SkipWithError ("this CPU lacks the path");
            return;
        }

        Zelta1Processor zelta;
        zelta.setSimdPath (path, arithmetic);
        zelta.moduleState.setProperty (hv::ids::zeltaDrive, 20.7, nullptr);
        zelta.setPlayConfigDetails (numChannels, numChannels, rate, blockSize);
        zelta.prepareToPlay (rate, blockSize);

        const auto& engine = zelta.getEngine (0);
        state.SetLabel (std::string (SimdSupport::getName (engine.getSimdPath()))
                        + (engine.getSimdPath() == SimdPath::sse                     ? ""
                           : engine.getArithmetic() == DenseLoopArithmetic::baseline ? " baseline bits"
                                                                                     : " fused"));

        bench_support::processInBlocks (
            state, zelta, bench_support::makeNoise (numChannels, (int)rate), numChannels, blockSize);
    }

    void zeltaArguments (benchmark::internal::Benchmark* b)
    {
        for (const auto channels : { 1, 2 })
        {
            b->Args ({ channels, 128, (int)SimdPath::sse, (int)DenseLoopArithmetic::fused });

            for (const auto path : { SimdPath::avx2, SimdPath::avx512 })
                for (const auto arithmetic : { DenseLoopArithmetic::fused, DenseLoopArithmetic::baseline })
                    b->Args ({ channels, 128, (int)path, (int)arithmetic });
        }
    }
} // namespace

BENCHMARK (zeltaOneSecond)
    ->ArgNames ({ "channels", "block", "path", "arithmetic" })
    ->Apply (zeltaArguments)
    ->Unit (benchmark::kMillisecond);
