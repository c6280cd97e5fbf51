// The Cab module: one second of noise in blocks at 48 or 44.1 kHz, mono and stereo, through the built-in
// response. The label tells which convolution the Cab is built with.
//
// convolverOneSecond puts the convolver beside the framework's convolution set up as the fallback
// sets it up, in one run, one channel. It also reports how the work is spread over the blocks of the
// second. Blocks are grouped by their number modulo 1024, which every partition schedule here
// repeats within; each group's shortest time over all iterations leaves out the time the thread
// was not running. Reported: the mean and maximum of those in microseconds, and max over mean.
#include "BenchSupport.h"
#include "modules/cab/CabProcessor.h"
#include "modules/cab/IRConvolver.h"
#include "resources/BinaryData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{
    // Chosen at compile time, so the label always matches the branch this benchmark was built
    // with.
    std::string fftInUse()
    {
#if TONEDIAL_HAS_FFTW
        return "FFTW partitioned";
#else
        return "framework convolution (JUCE FFT)";
#endif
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

        // The noise is made while the arguments are evaluated, before the timed loop starts, so
        // generating it costs nothing in the result.
        bench_support::processInBlocks (
            state, cab, bench_support::makeNoise (numChannels, (int)rate), numChannels, blockSize);

        state.SetLabel (fftInUse());
    }

    // Passed through the benchmark's integer arguments and cast back, so the report shows ours as
    // engine 0 and framework as engine 1.
    enum Engine
    {
        ours,
        framework
    };

    void convolverOneSecond (benchmark::State& state)
    {
        const auto engine = (Engine)state.range (0);
        // The block size announced to prepare, which can be larger than the one delivered: the
        // 512/64 cases prepare for 512 samples and then send 64 at a time.
        const auto prepared = (int)state.range (1);
        const auto blockSize = (int)state.range (2);
        const auto rate = (double)state.range (3);

        // Built only to supply its response, and never prepared or run here. Both engines take the
        // response from it, so they start from the same data.
        std::unique_ptr<CabProcessor> cab (new CabProcessor (BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                                             BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                                             BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                                             BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                                             96000.0,
                                                             96000.0));
        const auto& response = cab->getImpulseResponse (0);

        IRConvolver convolver;
        juce::dsp::Convolution reference (juce::dsp::Convolution::NonUniform { 256 });

        // Only the engine under test is loaded and prepared; the other object stays idle.
        if (engine == ours)
        {
            convolver.storeIR (0, response);
            convolver.setIR (0, true);
            convolver.prepare (rate, prepared);
        }
        else
        {
            // Load before prepare: the framework installs a response that arrives later in the
            // background, and the first timed blocks could then run without it.
            reference.loadImpulseResponse (response.toAudioBuffer(),
                                           response.getSampleRate(),
                                           juce::dsp::Convolution::Stereo::no,
                                           juce::dsp::Convolution::Trim::yes,
                                           juce::dsp::Convolution::Normalise::yes);
            reference.prepare ({ rate, (juce::uint32)prepared, 1 });
        }

        const auto noise = bench_support::makeNoise (1, (int)rate);
        juce::AudioBuffer<float> buffer (1, blockSize);
        const auto numBlocks = noise.getNumSamples() / blockSize;
        constexpr size_t numGroups = 1024;
        // The huge start value means the first measured time of a group always replaces it.
        std::vector<double> shortest (numGroups, 1.0e30);
        // Counts on across iterations rather than restarting. With 375 blocks a second, the second
        // iteration starts at group 375, and block 1024, in the third, wraps round to group 0.
        size_t blockNumber = 0;

        for (auto _ : state)
        {
            for (int index = 0; index < numBlocks; ++index)
            {
                // The convolution overwrites the buffer, so each block needs its input again. This
                // copy lies outside the two clock readings: it counts in the iteration time but
                // not in the block counters.
                buffer.copyFrom (0, 0, noise, 0, index * blockSize, blockSize);
                juce::dsp::AudioBlock<float> block (buffer);

                const auto begin = std::chrono::steady_clock::now();
                if (engine == ours)
                    convolver.process (block);
                else
                    reference.process (juce::dsp::ProcessContextReplacing<float> (block));
                const auto end = std::chrono::steady_clock::now();

                // Keeps the group's minimum. If group 5 takes 9, 40 and 8 microseconds on three
                // visits, 8 remains and the interrupted visit leaves no trace.
                auto& time = shortest[blockNumber++ % numGroups];
                time = std::min (time, std::chrono::duration<double, std::micro> (end - begin).count());
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        // Until 1024 blocks have run, some groups still hold 1.0e30 and would swamp the mean, so
        // the counters are left out. At 375 blocks an iteration, two iterations give 750 and
        // report nothing; three give 1125 and do.
        if (blockNumber >= numGroups)
        {
            double sum = 0.0;
            for (auto t : shortest)
                sum += t;

            const auto mean = sum / (double)numGroups;
            const auto maximum = *std::max_element (shortest.begin(), shortest.end());
            state.counters["blockMeanUs"] = mean;
            state.counters["blockMaxUs"] = maximum;
            // 1 means perfectly even work. A mean of 10 and a maximum of 25 microseconds give 2.5:
            // the heaviest block costs two and a half times the average.
            state.counters["maxOverMean"] = maximum / mean;
        }

        state.SetLabel (engine == ours ? fftInUse() : "framework convolution (JUCE FFT)");
    }
} // namespace

// Each setting is listed for both engines in turn, so their rows sit together. At 441 samples and
// 44.1 kHz an iteration has only 100 blocks, so the block counters need at least 11 iterations.
BENCHMARK (convolverOneSecond)
    ->ArgNames ({ "engine", "prepared", "block", "rate" })
    ->Args ({ ours, 128, 128, 48000 })
    ->Args ({ framework, 128, 128, 48000 })
    ->Args ({ ours, 512, 64, 48000 })
    ->Args ({ framework, 512, 64, 48000 })
    ->Args ({ ours, 441, 441, 44100 })
    ->Args ({ framework, 441, 441, 44100 })
    ->Args ({ ours, 128, 128, 96000 })
    ->Args ({ framework, 128, 128, 96000 })
    ->Unit (benchmark::kMillisecond);

BENCHMARK (cabOneSecond)
    ->ArgNames ({ "channels", "block", "rate" })
    ->Args ({ 1, 128, 48000 })
    ->Args ({ 2, 128, 48000 })
    ->Args ({ 1, 512, 48000 })
    ->Args ({ 2, 512, 48000 })
    ->Args ({ 1, 128, 44100 })
    ->Unit (benchmark::kMillisecond);
