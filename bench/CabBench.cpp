// The Cab module: one second of noise in blocks at 48 or 44.1 kHz, mono and stereo, through the built-in
// response. The label tells which FFT the framework's convolution ended up with.
#include "BenchSupport.h"
#include "modules/cab/CabProcessor.h"
#include "resources/BinaryData.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace
{
    /** The framework loads FFTW at run time when built for it, and falls back to its own FFT. */
    std::string fftInUse()
    {
        std::ifstream maps ("/proc/self/maps");
        for (std::string line; std::getline (maps, line);)
            if (line.find ("libfftw3f") != std::string::npos)
                return "FFTW";
        return "JUCE FFT";
    }

    void cabOneSecond (benchmark::State& state)
    {
        const auto numChannels = (int)state.range (0);
        const auto blockSize = (int)state.range (1);
        const auto rate = (double)state.range (2);

        CabProcessor cab (BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                          BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                          BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                          BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                          96000.0,
                          96000.0);
        cab.setPlayConfigDetails (numChannels, numChannels, rate, blockSize);
        cab.prepareToPlay (rate, blockSize);

        bench_support::processInBlocks (
            state, cab, bench_support::makeNoise (numChannels, (int)rate), numChannels, blockSize);

        state.SetLabel (fftInUse());
    }
} // namespace

BENCHMARK (cabOneSecond)
    ->ArgNames ({ "channels", "block", "rate" })
    ->Args ({ 1, 128, 48000 })
    ->Args ({ 2, 128, 48000 })
    ->Args ({ 1, 512, 48000 })
    ->Args ({ 2, 512, 48000 })
    ->Args ({ 1, 128, 44100 })
    ->Unit (benchmark::kMillisecond);
