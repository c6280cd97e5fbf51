#include "dsp/Resampler.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using Block = juce::dsp::AudioBlock<float>;
    constexpr double modelRate = 96000.0;

    /** Feeds the signal through the resampler in blocks whose sizes come from nextBlockSize, and
        returns the converted signal. */
    template <typename Callback>
    std::vector<float> runStream (hv::Resampler& resampler,
                                  std::vector<float> signal,
                                  const std::function<int()>& nextBlockSize,
                                  Callback&& callback)
    {
        size_t done = 0;
        while (done < signal.size())
        {
            const auto n = std::min ((size_t)nextBlockSize(), signal.size() - done);
            float* channel = signal.data() + done;
            resampler.process (Block (&channel, 1, n), callback);
            done += n;
        }
        return signal;
    }

    std::function<int()> fixedBlocks (int size)
    {
        return [size] { return size; };
    }

    std::vector<float> sine (double sampleRate, double frequency, int numSamples, float amplitude = 0.5f)
    {
        std::vector<float> s ((size_t)numSamples);
        for (int i = 0; i < numSamples; ++i)
            s[(size_t)i] =
                amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate + 0.1);
        return s;
    }

    struct SineFit
    {
        double amplitude;
        double phase; // radians, of sin (w n + phase)
        double residualDecibels;
    };

    /** Least-squares fit of a sine of known frequency over samples [from, to). */
    SineFit fitSine (const std::vector<float>& x, double sampleRate, double frequency, size_t from, size_t to)
    {
        const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
        for (auto n = from; n < to; ++n)
        {
            const auto s = std::sin (w * (double)n), c = std::cos (w * (double)n);
            ss += s * s;
            sc += s * c;
            cc += c * c;
            xs += x[n] * s;
            xc += x[n] * c;
        }

        const auto det = ss * cc - sc * sc;
        const auto a = (xs * cc - xc * sc) / det; // coefficient of sin
        const auto b = (xc * ss - xs * sc) / det; // coefficient of cos

        double residual = 0, power = 0;
        for (auto n = from; n < to; ++n)
        {
            const auto fitted = a * std::sin (w * (double)n) + b * std::cos (w * (double)n);
            residual += (x[n] - fitted) * (x[n] - fitted);
            power += fitted * fitted;
        }

        return { std::hypot (a, b), std::atan2 (b, a), 10.0 * std::log10 (residual / power) };
    }

    const auto identity = [] (Block&) {};

    //==============================================================================
    TEST (ResamplerTest, At96kTheCallbackRunsOnTheHostBlock)
    {
        hv::Resampler resampler;
        ASSERT_EQ (resampler.prepare (256, 96000.0, modelRate), 257);
        ASSERT_TRUE (resampler.isPassThrough());

        auto input = sine (96000.0, 1234.0, 2000);
        std::mt19937 random (7);
        std::uniform_int_distribution<int> sizes (0, 256);

        const auto output = runStream (
            resampler,
            input,
            [&] { return sizes (random); },
            [] (Block& b)
            {
                for (size_t i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (0, (int)i, std::tanh (3.0f * b.getSample (0, (int)i)));
            });

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (output[i], std::tanh (3.0f * input[i])) << i;
    }

    // 7 samples from the kernel and the FIFO history, the rest from the guard filter.
    TEST (ResamplerTest, At48kAnImpulseComesBackNineSamplesLate)
    {
        for (int blockSize : { 1, 37, 64, 512 })
        {
            hv::Resampler resampler;
            resampler.prepare (blockSize, 48000.0, modelRate);

            std::vector<float> input (2048, 0.0f);
            input[500] = 1.0f;

            const auto output = runStream (resampler, input, fixedBlocks (blockSize), identity);
            const auto peak = std::max_element (
                output.begin(), output.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });

            EXPECT_EQ (peak - output.begin(), 509) << "blocks of " << blockSize;
            EXPECT_GT (*peak, 0.5f);
        }
    }

    TEST (ResamplerTest, At48kA300HzSineComesBackAboutEightAndAHalfSamplesLate)
    {
        const double fs = 48000.0, f = 300.0;
        hv::Resampler resampler;
        resampler.prepare (128, fs, modelRate);

        const auto input = sine (fs, f, 48000);
        const auto output = runStream (resampler, input, fixedBlocks (128), identity);

        const auto in = fitSine (input, fs, f, 4800, input.size());
        const auto out = fitSine (output, fs, f, 4800, output.size());
        const auto delay = (in.phase - out.phase) / (juce::MathConstants<double>::twoPi * f / fs);

        EXPECT_NEAR (delay, 8.5, 0.25);
        EXPECT_NEAR (out.amplitude / in.amplitude, 1.0, 1.0e-3);
    }

    TEST (ResamplerTest, At48kTheCallbackGetsTwiceTheHostBlock)
    {
        hv::Resampler resampler;
        resampler.prepare (300, 48000.0, modelRate);

        std::vector<int> hostSizes = { 300, 1, 2, 299, 150, 0, 77 }, modelSizes;
        size_t next = 0;
        runStream (
            resampler,
            std::vector<float> (829, 0.1f),
            [&] { return hostSizes[next++]; },
            [&] (Block& b) { modelSizes.push_back ((int)b.getNumSamples()); });

        // The first block is short by the four host samples the kernel waits for; an empty host block
        // still gets its (empty) callback.
        const std::vector<int> expected = { 592, 2, 4, 598, 300, 0, 154 };
        EXPECT_EQ (modelSizes, expected);
    }

    //==============================================================================
    struct RateCase
    {
        double hostRate;
        int maximumBlock;
    };

    class ResamplerAtRate : public ::testing::TestWithParam<RateCase>
    {
    };

    std::string rateName (const ::testing::TestParamInfo<RateCase>& param)
    {
        return std::to_string ((int)param.param.hostRate) + "Hz";
    }

    // Every model-rate sample whose position has four host samples after it has been made, whatever
    // the block sizes: after T host samples that is ceil ((T − 4) × M / H), and no block exceeds the
    // returned capacity.
    TEST_P (ResamplerAtRate, CallbackTotalsFollowTheRateRatio)
    {
        const auto c = GetParam();
        hv::Resampler resampler;
        const auto capacity = resampler.prepare (c.maximumBlock, c.hostRate, modelRate);
        ASSERT_GT (capacity, 0);

        std::mt19937 random (11);
        std::uniform_int_distribution<int> sizes (0, c.maximumBlock);
        const auto host = (std::int64_t)c.hostRate, model = (std::int64_t)modelRate;

        std::int64_t hostTotal = 0, modelTotal = 0;
        std::vector<float> block ((size_t)c.maximumBlock, 0.25f);

        for (int i = 0; i < 3000; ++i)
        {
            const auto n = (i % 10 == 0) ? c.maximumBlock : sizes (random);
            float* channel = block.data();
            resampler.process (Block (&channel, 1, (size_t)n),
                               [&] (Block& b)
                               {
                                   ASSERT_LE ((int)b.getNumSamples(), capacity);
                                   modelTotal += (std::int64_t)b.getNumSamples();
                               });
            hostTotal += n;

            if (resampler.isPassThrough())
                ASSERT_EQ (modelTotal, hostTotal);
            else
                ASSERT_EQ (modelTotal, ((hostTotal - 4) * model + host - 1) / host) << "after block " << i;
        }
    }

    // A 1 kHz sine comes back at its level, as a clean sine, and nothing grows or turns non-finite,
    // also for full-scale noise.
    TEST_P (ResamplerAtRate, StableAndTransparentInTheAudioBand)
    {
        const auto c = GetParam();
        hv::Resampler resampler;
        resampler.prepare (c.maximumBlock, c.hostRate, modelRate);

        const auto numSamples = (int)c.hostRate;
        const auto input = sine (c.hostRate, 1000.0, numSamples);
        const auto output = runStream (resampler, input, fixedBlocks (c.maximumBlock), identity);

        const auto settled = (size_t)(c.hostRate * 0.1);
        const auto in = fitSine (input, c.hostRate, 1000.0, settled, input.size());
        const auto out = fitSine (output, c.hostRate, 1000.0, settled, output.size());
        EXPECT_NEAR (out.amplitude / in.amplitude, 1.0, 2.0e-3);
        EXPECT_LT (out.residualDecibels, -70.0);

        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> loud ((size_t)numSamples);
        for (auto& x : loud)
            x = noise (random);

        const auto noisy = runStream (resampler, loud, fixedBlocks (c.maximumBlock), identity);
        for (size_t i = 0; i < noisy.size(); ++i)
            ASSERT_TRUE (std::isfinite (noisy[i]) && std::abs (noisy[i]) < 2.0f) << i << ": " << noisy[i];
    }

    // Every table row sums to 1, so a constant survives any phase; a read outside the table would not.
    TEST_P (ResamplerAtRate, ConstantInputComesBackConstant)
    {
        const auto c = GetParam();
        hv::Resampler resampler;
        resampler.prepare (c.maximumBlock, c.hostRate, modelRate);

        std::mt19937 random (5);
        std::uniform_int_distribution<int> sizes (1, c.maximumBlock);
        const auto output = runStream (
            resampler, std::vector<float> ((size_t)c.hostRate / 2, 0.5f), [&] { return sizes (random); }, identity);

        for (auto i = (size_t)(c.hostRate * 0.05); i < output.size(); ++i)
            ASSERT_NEAR (output[i], 0.5f, 1.0e-5f) << i;
    }

    TEST_P (ResamplerAtRate, ProcessDoesNotAllocate)
    {
        const auto c = GetParam();
        hv::Resampler resampler;
        resampler.prepare (c.maximumBlock, c.hostRate, modelRate);

        std::vector<float> block ((size_t)c.maximumBlock, 0.3f);
        float* channel = block.data();
        std::function<void (Block&)> wrapped = [] (Block& b) { b.multiplyBy (0.5f); };

        testing_support::ScopedAllocationCount allocations;
        for (int i = 0; i < 200; ++i)
        {
            const auto n = (size_t)(i * 7919 % (c.maximumBlock + 1));
            resampler.process (Block (&channel, 1, n), identity);
            resampler.process (Block (&channel, 1, n), wrapped);
        }
        EXPECT_EQ (allocations.count(), 0u);
    }

    INSTANTIATE_TEST_SUITE_P (HostRates,
                              ResamplerAtRate,
                              ::testing::Values (RateCase { 44100.0, 512 },
                                                 RateCase { 48000.0, 128 },
                                                 RateCase { 88200.0, 441 },
                                                 RateCase { 96000.0, 256 },
                                                 RateCase { 176400.0, 441 },
                                                 RateCase { 192000.0, 1024 },
                                                 RateCase { 64000.0, 128 },
                                                 RateCase { 22050.0, 100 }),
                              rateName);

    //==============================================================================
    // Where 96000 × B / H is a whole number, a block may hold N96 + 1 samples (with a rounded
    // position). The callback's blocks must fit the returned capacity, stay inside the resampler's
    // model-rate storage (K history samples + capacity), and keep the stream seamless.
    TEST (ResamplerTest, BlocksOfWholeRatiosStayInsideTheirStorage)
    {
        struct Case
        {
            double hostRate;
            int block;
            int nominal;
        };

        for (auto c : { Case { 176400.0, 441, 240 }, Case { 64000.0, 128, 192 } })
        {
            SCOPED_TRACE (c.hostRate);
            hv::Resampler resampler;
            const auto capacity = resampler.prepare (c.block, c.hostRate, modelRate);
            ASSERT_EQ (capacity, c.nominal + 1);
            ASSERT_EQ (resampler.getNominalModelBlockSize(), c.nominal);

            const float* lowest = nullptr;
            const float* highest = nullptr;
            std::vector<float> scratch ((size_t)capacity); // sized as the engine's buffers are

            const auto input = sine (c.hostRate, 3000.0, c.block * 2000);
            const auto output = runStream (resampler,
                                           input,
                                           fixedBlocks (c.block),
                                           [&] (Block& b)
                                           {
                                               const auto n = b.getNumSamples();
                                               ASSERT_LE ((int)n, capacity);
                                               auto* begin = b.getChannelPointer (0);
                                               lowest =
                                                   lowest == nullptr ? begin : std::min (lowest, (const float*)begin);
                                               highest = std::max (highest, (const float*)begin + n);

                                               std::copy (begin, begin + n, scratch.begin());
                                               std::copy (scratch.begin(), scratch.begin() + (long)n, begin);
                                           });

            EXPECT_LE (highest - lowest, resampler.getModelHistoryLength() + capacity);

            const auto fit = fitSine (output, c.hostRate, 3000.0, (size_t)c.block * 10, output.size());
            EXPECT_LT (fit.residualDecibels, -60.0);
        }
    }

    // The model-rate positions must not drift within a block: with large blocks a drifting position
    // detunes the end of each block and jumps back at the next one.
    TEST (ResamplerTest, LargeBlocksKeepTheirTiming)
    {
        struct Case
        {
            double hostRate;
            int block;
        };

        for (auto c :
             { Case { 44100.0, 512 }, Case { 44100.0, 2048 }, Case { 44100.0, 8192 }, Case { 22050.0, 16384 } })
        {
            hv::Resampler resampler;
            resampler.prepare (c.block, c.hostRate, modelRate);

            const auto output =
                runStream (resampler, sine (c.hostRate, 5000.0, c.block * 20), fixedBlocks (c.block), identity);
            const auto fit = fitSine (output, c.hostRate, 5000.0, (size_t)c.block * 2, output.size());

            EXPECT_LT (fit.residualDecibels, -55.0) << c.hostRate << " Hz, blocks of " << c.block;
        }
    }

    // M × B + H − 1 passes 2^31 for blocks above about 22,000 samples.
    TEST (ResamplerTest, LargeMaximumBlocksAreSizedIn64Bits)
    {
        struct Case
        {
            int block;
            double hostRate;
            int expectedNominal;
        };

        for (auto c :
             { Case { 100000, 44100.0, 217688 }, Case { 65536, 48000.0, 131072 }, Case { 1 << 20, 192000.0, 1 << 19 } })
        {
            hv::Resampler resampler;
            EXPECT_EQ (resampler.prepare (c.block, c.hostRate, modelRate), c.expectedNominal + 1) << c.block;
            EXPECT_EQ (resampler.getNominalModelBlockSize(), c.expectedNominal);
        }

        hv::Resampler resampler;
        const auto capacity = resampler.prepare (100000, 44100.0, modelRate);
        std::vector<float> block (100000, 0.2f);
        int received = 0;
        for (int i = 0; i < 3; ++i)
        {
            float* channel = block.data();
            resampler.process (Block (&channel, 1, block.size()),
                               [&] (Block& b) { received = (int)b.getNumSamples(); });
            EXPECT_LE (received, capacity);
        }
        EXPECT_GE (received, capacity - 2);
        EXPECT_NEAR (block.back(), 0.2f, 1.0e-5f);
    }

    //==============================================================================
    TEST (ResamplerTest, UnusableRatesAreRefused)
    {
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        const auto inf = std::numeric_limits<double>::infinity();

        struct Case
        {
            int block;
            double hostRate;
            double modelRate;
        };

        for (auto c : { Case { 512, 0.0, modelRate },
                        Case { 512, -48000.0, modelRate },
                        Case { 512, nan, modelRate },
                        Case { 512, inf, modelRate },
                        Case { 512, 0.5, modelRate },
                        Case { 512, 1.0e12, modelRate },
                        Case { 512, 48000.0, 0.0 },
                        Case { 512, 48000.0, nan },
                        Case { 512, 48000.0, -96000.0 },
                        Case { -1, 48000.0, modelRate } })
        {
            SCOPED_TRACE (juce::String (c.hostRate) + " / " + juce::String (c.modelRate) + " / "
                          + juce::String (c.block));

            hv::Resampler resampler;
            ASSERT_GT (resampler.prepare (512, 48000.0, modelRate), 0);

            testing_support::ScopedLogCapture log;
            EXPECT_EQ (resampler.prepare (c.block, c.hostRate, c.modelRate), 0);
            EXPECT_FALSE (resampler.isPrepared());
            EXPECT_EQ (resampler.getMaximumCallbackBlockSize(), 0);

            ASSERT_EQ (log.lines().size(), 1);
            EXPECT_TRUE (log.lines()[0].startsWith ("Resampler::prepare: refused"));

            // Unprepared: the block passes untouched and the callback never runs.
            auto input = sine (48000.0, 440.0, 512);
            bool called = false;
            const auto output = runStream (resampler, input, fixedBlocks (512), [&] (Block&) { called = true; });
            EXPECT_EQ (output, input);
            EXPECT_FALSE (called);
        }
    }

    TEST (ResamplerTest, NeverPreparedOrEmptyCallbackLeavesTheBlockAlone)
    {
        const auto input = sine (48000.0, 440.0, 300);

        hv::Resampler unprepared;
        EXPECT_EQ (runStream (unprepared, input, fixedBlocks (100), identity), input);

        hv::Resampler resampler;
        resampler.prepare (100, 48000.0, modelRate);
        std::function<void (Block&)> empty;
        EXPECT_EQ (runStream (resampler, input, fixedBlocks (100), empty), input);
    }

    // Blocks longer than the maximum are outside the contract; they are converted in slices.
    TEST (ResamplerTest, OversizedBlocksAreConvertedInSlices)
    {
        const auto input = sine (44100.0, 2000.0, 1000);

        hv::Resampler sliced, reference;
        sliced.prepare (64, 44100.0, modelRate);
        reference.prepare (64, 44100.0, modelRate);

        int calls = 0;
        const auto a = runStream (sliced,
                                  input,
                                  fixedBlocks (200),
                                  [&] (Block& b)
                                  {
                                      ++calls;
                                      EXPECT_LE ((int)b.getNumSamples(), sliced.getMaximumCallbackBlockSize());
                                  });
        const auto b = runStream (reference, input, fixedBlocks (64), identity);

        EXPECT_EQ (a, b);
        EXPECT_EQ (calls, 4 * 5);
    }

    // Each prepare starts from zero history and zero filter state: the first output is the onset of a
    // step, and nothing of an earlier stream comes back.
    TEST (ResamplerTest, PrepareStartsFromSilence)
    {
        hv::Resampler resampler;
        resampler.prepare (128, 44100.0, modelRate);
        runStream (resampler, sine (44100.0, 500.0, 4410, 0.9f), fixedBlocks (128), identity);

        resampler.prepare (128, 44100.0, modelRate);
        const auto silence = runStream (resampler, std::vector<float> (1000, 0.0f), fixedBlocks (128), identity);
        EXPECT_TRUE (std::all_of (silence.begin(), silence.end(), [] (float x) { return x == 0.0f; }));

        resampler.prepare (128, 44100.0, modelRate);
        const auto step = runStream (resampler, std::vector<float> (128, 1.0f), fixedBlocks (128), identity);
        EXPECT_EQ (step[0], 0.0f);
        EXPECT_LT (std::abs (step[3]), 0.01f);
        EXPECT_NEAR (step[127], 1.0f, 1.0e-3f);
    }

    // reset() returns to the state prepare() leaves, without allocating: what follows it is what
    // follows a fresh preparation, bit for bit, at rates up and down.
    TEST (ResamplerTest, ResetGivesWhatAFreshPreparationGives)
    {
        for (const auto rate : { 44100.0, 192000.0 })
        {
            SCOPED_TRACE (rate);
            std::function<void (Block&)> model = [] (Block& b) { b.multiplyBy (0.5f); };
            const auto input = sine (rate, 300.0, 2000, 0.7f);

            hv::Resampler fresh;
            fresh.prepare (256, rate, modelRate);
            const auto expected = runStream (fresh, input, fixedBlocks (200), model);

            hv::Resampler used;
            used.prepare (256, rate, modelRate);
            runStream (used, sine (rate, 1234.0, 3001, 0.9f), fixedBlocks (97), model);

            {
                testing_support::ScopedAllocationCount allocations;
                used.reset();
                EXPECT_EQ (allocations.count(), 0u);
            }

            EXPECT_EQ (runStream (used, input, fixedBlocks (200), model), expected);
        }
    }
} // namespace
