// The convolver against the framework's convolution set up as the Cab used to set it up: the same
// response preparation (trim, resampling, normalisation), the same output sample for sample for
// any block sizes, and the same crossfade when a response is swapped in while playing.
#include "CabTestHelpers.h"
#include "modules/cab/IRConvolver.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    using namespace cab_testing;
    using testing_support::ScopedAllocationCount;
    using testing_support::ScopedFreeCount;

    ImpulseResponse builtInResponse()
    {
        // What the Cab decodes for its first slot.
        return makeCab()->getImpulseResponse (0);
    }

    /** Recorded at 44.1 kHz, two channels (the second must be ignored), with a quiet lead-in and a
        quiet tail for trimming to cut. */
    ImpulseResponse customResponse()
    {
        juce::Random random (21);
        juce::AudioBuffer<float> samples (2, 3100);
        samples.clear();

        for (int i = 0; i < 30; ++i)
            samples.setSample (0, i, 5.0e-5f); // below -80 dB

        for (int i = 30; i < 3030; ++i)
            samples.setSample (0, i, (2.0f * random.nextFloat() - 1.0f) * std::exp (-(float)(i - 30) / 600.0f));

        for (int i = 3030; i < 3100; ++i)
            samples.setSample (0, i, 2.0e-5f);

        for (int i = 0; i < samples.getNumSamples(); ++i)
            samples.setSample (1, i, 0.9f);

        return ImpulseResponse (samples, 44100.0);
    }

    /** The energy of (actual - expected) against that of expected, in dB. */
    double differenceDb (const float* actual, const float* expected, int numSamples)
    {
        double error = 0.0, energy = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto d = (double)actual[i] - (double)expected[i];
            error += d * d;
            energy += (double)expected[i] * (double)expected[i];
        }

        return 10.0 * std::log10 ((error + 1.0e-300) / energy);
    }

    std::unique_ptr<juce::dsp::Convolution>
    makeFrameworkConvolution (const ImpulseResponse& response, double rate, int maximumBlockSize)
    {
        auto convolution = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 256 });
        convolution->loadImpulseResponse (response.toAudioBuffer(),
                                          response.getSampleRate(),
                                          juce::dsp::Convolution::Stereo::no,
                                          juce::dsp::Convolution::Trim::yes,
                                          juce::dsp::Convolution::Normalise::yes);
        convolution->prepare ({ rate, (juce::uint32)maximumBlockSize, 1 });
        return convolution;
    }

    void processFramework (juce::dsp::Convolution& convolution, float* samples, int numSamples)
    {
        juce::dsp::AudioBlock<float> block (&samples, 1, (size_t)numSamples);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    /** Counts what the calling thread allocates and frees over every call it wraps. */
    struct AudioThreadCounts
    {
        template <typename Body>
        void run (Body&& body)
        {
            const ScopedAllocationCount allocationCount;
            const ScopedFreeCount freeCount;
            body();
            allocations += allocationCount.count();
            frees += freeCount.count();
        }

        std::size_t allocations = 0, frees = 0;
    };

    enum class Pattern
    {
        fixed,   // every block `block` samples long
        varying, // lengths from 1 to the prepared maximum
        bursts,  // fixed blocks; the input falls silent for longer than the response now and then
    };

    TEST (IRConvolverAgainstFramework, ConvolvesAsTheFrameworkDoes)
    {
        struct Case
        {
            double rate;
            int prepared;
            int block;
            Pattern pattern;
        };

        const Case cases[] = {
            { 48000.0, 128, 128, Pattern::fixed },  { 44100.0, 441, 441, Pattern::fixed },
            { 96000.0, 512, 512, Pattern::fixed },  { 48000.0, 1, 1, Pattern::fixed },
            { 44100.0, 64, 37, Pattern::fixed },    { 96000.0, 1024, 333, Pattern::fixed },
            { 48000.0, 256, 0, Pattern::varying },  { 96000.0, 441, 0, Pattern::varying },
            { 44100.0, 128, 128, Pattern::bursts }, { 48000.0, 480, 73, Pattern::bursts },
        };

        const ImpulseResponse responses[] = { builtInResponse(), customResponse() };

        for (const auto& response : responses)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (testing::Message()
                              << "response at " << response.getSampleRate() << " Hz, " << c.rate << " Hz, prepared "
                              << c.prepared << ", blocks " << c.block << ", pattern " << (int)c.pattern);

                IRConvolver convolver;
                convolver.storeIR (0, response);
                convolver.setIR (0, true);
                convolver.prepare (c.rate, c.prepared);
                auto framework = makeFrameworkConvolution (response, c.rate, c.prepared);

                // A second of noise; in bursts, 0.1 s of noise then 0.3 s of silence, repeated.
                const auto length = (int)c.rate;
                const auto burst = (int)(0.1 * c.rate), gap = (int)(0.3 * c.rate);
                juce::Random random (5);
                std::vector<float> input ((size_t)length);
                for (int i = 0; i < length; ++i)
                {
                    const auto silent = c.pattern == Pattern::bursts && i % (burst + gap) >= burst;
                    input[(size_t)i] = silent ? 0.0f : 0.5f * (2.0f * random.nextFloat() - 1.0f);
                }

                auto ours = input, theirs = input;
                AudioThreadCounts counts;

                for (int start = 0; start < length;)
                {
                    auto n = c.pattern == Pattern::varying ? 1 + random.nextInt (c.prepared) : c.block;
                    if (c.pattern == Pattern::varying && random.nextInt (4) == 0)
                        n = c.prepared;
                    n = juce::jmin (n, length - start);

                    float* channel = ours.data() + start;
                    counts.run ([&] { convolver.process (juce::dsp::AudioBlock<float> (&channel, 1, (size_t)n)); });
                    processFramework (*framework, theirs.data() + start, n);
                    start += n;
                }

                EXPECT_LE (differenceDb (ours.data(), theirs.data(), length), -100.0);
                EXPECT_EQ (counts.allocations, 0u);
                EXPECT_EQ (counts.frees, 0u);

                if (c.pattern == Pattern::bursts)
                {
                    // Late in each gap, in blocks of silence only, the response has died away and
                    // silence stays exact.
                    for (int end = burst + gap; end <= length; end += burst + gap)
                        for (int i = end - 1000; i < end - 600; ++i)
                            ASSERT_EQ (ours[(size_t)i], 0.0f) << "sample " << i;
                }
            }
        }
    }

    /** A convolver holding the built-in response (0, in use) and the custom one (1), with the
        framework's convolution of the built-in one beside it, fed the same noise block by block. */
    struct SwitchingFixture
    {
        SwitchingFixture (int blockSizeToUse)
            : blockSize (blockSizeToUse)
            , input (1, blockSizeToUse)
            , ours (1, blockSizeToUse)
            , old (1, blockSizeToUse)
        {
            convolver.storeIR (0, responseA);
            convolver.storeIR (1, responseB);
            convolver.setIR (0, true);
            convolver.prepare (rate, prepared);
            frameworkA = makeFrameworkConvolution (responseA, rate, prepared);
        }

        /** One block through the convolver and the framework's convolution of response A. */
        void runBlock()
        {
            fillNoise (input, random);
            ours.makeCopyOf (input, true);
            old.makeCopyOf (input, true);

            float* channel = ours.getWritePointer (0);
            counts.run ([&] { convolver.process (juce::dsp::AudioBlock<float> (&channel, 1, (size_t)blockSize)); });
            processFramework (*frameworkA, old.getWritePointer (0), blockSize);
        }

        /** Selects response B and runs blocks until the convolver starts moving away from A. */
        bool runUntilTheSwap()
        {
            convolver.setIR (1, false);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);

            while (std::chrono::steady_clock::now() < giveUp)
            {
                runBlock();
                if (differenceDb (ours.getReadPointer (0), old.getReadPointer (0), blockSize) > -100.0)
                    return true;

                // Gives the loader time, as the time between real blocks would.
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            return false;
        }

        static constexpr double rate = 48000.0;
        static constexpr int prepared = 128;

        const int blockSize;
        const ImpulseResponse responseA = builtInResponse();
        const ImpulseResponse responseB = customResponse();
        IRConvolver convolver;
        std::unique_ptr<juce::dsp::Convolution> frameworkA;
        juce::AudioBuffer<float> input, ours, old;
        juce::Random random { 17 };
        AudioThreadCounts counts;
    };

    TEST (IRConvolverAgainstFramework, AResponseSelectedWhilePlayingIsCrossfadedInAsTheFrameworkDoes)
    {
        for (const int blockSize : { 128, 100 })
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
            SwitchingFixture f (blockSize);

            for (int block = 0; block < 20; ++block)
            {
                f.runBlock();
                ASSERT_LE (differenceDb (f.ours.getReadPointer (0), f.old.getReadPointer (0), blockSize), -100.0);
            }

            ASSERT_TRUE (f.runUntilTheSwap());

            // From the swap on: A's output (its history going on) fading out over 50 ms, and that of
            // B (starting without history) fading in, in the framework's arithmetic.
            auto frameworkB =
                makeFrameworkConvolution (f.responseB, SwitchingFixture::rate, SwitchingFixture::prepared);
            juce::LinearSmoothedValue<float> fade;
            fade.reset (SwitchingFixture::rate, 0.05);
            fade.setCurrentAndTargetValue (1.0f);
            fade.setTargetValue (0.0f);

            std::vector<float> actual, expected;
            for (int block = 0; block < (int)(0.1 * SwitchingFixture::rate) / blockSize; ++block)
            {
                if (block > 0)
                    f.runBlock();

                auto fresh = f.input;
                processFramework (*frameworkB, fresh.getWritePointer (0), blockSize);

                for (int i = 0; i < blockSize; ++i)
                {
                    const auto g = fade.getNextValue();
                    const auto mix = f.old.getSample (0, i) * g;
                    expected.push_back (fresh.getSample (0, i) * (g * -1.0f + 1.0f) + mix);
                    actual.push_back (f.ours.getSample (0, i));
                }
            }

            EXPECT_LE (differenceDb (actual.data(), expected.data(), (int)actual.size()), -100.0);
            EXPECT_EQ (f.counts.allocations, 0u);
            EXPECT_EQ (f.counts.frees, 0u);
        }
    }

    TEST (IRConvolverAgainstFramework, ResetForgetsTheHistoryAndEndsACrossfade)
    {
        SwitchingFixture f (128);
        for (int block = 0; block < 20; ++block)
            f.runBlock();

        const auto afterReset = [&f] (const ImpulseResponse& response)
        {
            f.convolver.reset();
            f.frameworkA->reset();
            auto fresh = makeFrameworkConvolution (response, SwitchingFixture::rate, SwitchingFixture::prepared);

            for (int block = 0; block < 10; ++block)
            {
                f.runBlock();
                auto expected = f.input;
                processFramework (*fresh, expected.getWritePointer (0), f.blockSize);
                ASSERT_LE (differenceDb (f.ours.getReadPointer (0), expected.getReadPointer (0), f.blockSize), -100.0)
                    << "block " << block;
            }
        };

        afterReset (f.responseA);

        // Halfway into a crossfade, a reset leaves the new response alone.
        ASSERT_TRUE (f.runUntilTheSwap());
        f.runBlock();
        afterReset (f.responseB);

        EXPECT_EQ (f.counts.allocations, 0u);
        EXPECT_EQ (f.counts.frees, 0u);
    }
} // namespace
