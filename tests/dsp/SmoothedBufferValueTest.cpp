#include "dsp/SmoothedBufferValue.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

// Every member compiles for both smoothing types and sample types, not only those the tests call.
template class hv::SmoothedBufferValue<float, juce::ValueSmoothingTypes::Linear>;
template class hv::SmoothedBufferValue<float, juce::ValueSmoothingTypes::Multiplicative>;
template class hv::SmoothedBufferValue<double, juce::ValueSmoothingTypes::Linear>;

namespace
{
    using Linear = hv::SmoothedBufferValue<float, juce::ValueSmoothingTypes::Linear>;
    using Multiplicative = hv::SmoothedBufferValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    /** Runs blocks of blockSize towards target until numSamples values are collected. */
    template <typename Smoother>
    std::vector<float> collect (Smoother& smoother, float target, int numSamples, int blockSize)
    {
        std::vector<float> values;
        while ((int)values.size() < numSamples)
        {
            const auto n = std::min (blockSize, numSamples - (int)values.size());
            smoother.process (target, n);
            values.insert (values.end(), smoother.getSmoothedBuffer(), smoother.getSmoothedBuffer() + n);
        }
        return values;
    }

    struct RampCase
    {
        double sampleRate;
        double rampSeconds;
        int blockSize;
        int rampSamples; // floor (seconds × rate)
    };

    class SmoothedBufferValueRamp : public ::testing::TestWithParam<RampCase>
    {
    };

    TEST_P (SmoothedBufferValueRamp, LinearRampTakesTheRampLength)
    {
        const auto c = GetParam();
        Linear smoother;
        smoother.prepare (c.sampleRate, c.blockSize);
        smoother.setRampLength (c.rampSeconds);
        smoother.reset (-1.0f);

        const auto values = collect (smoother, 3.0f, c.rampSamples + 3 * c.blockSize, c.blockSize);

        for (int k = 1; k <= c.rampSamples; ++k)
            ASSERT_NEAR (values[(size_t)k - 1], -1.0 + 4.0 * k / c.rampSamples, 1.0e-5) << "sample " << k;

        for (size_t k = (size_t)c.rampSamples; k < values.size(); ++k)
            ASSERT_EQ (values[k], 3.0f) << "sample " << k + 1;

        EXPECT_FALSE (smoother.isSmoothing());
        EXPECT_EQ (smoother.getCurrentValue(), 3.0f);
    }

    INSTANTIATE_TEST_SUITE_P (Lengths,
                              SmoothedBufferValueRamp,
                              ::testing::Values (RampCase { 96000.0, 0.1, 241, 9600 },
                                                 RampCase { 96000.0, 0.05, 480, 4800 },
                                                 RampCase { 44100.0, 0.02, 512, 882 },
                                                 RampCase { 48000.0, 0.08, 64, 3840 },
                                                 RampCase { 1000.0, 0.0005, 16, 0 }));

    // isSmoothing() tells whether the last block ramped: the block that ends the ramp still does.
    TEST (SmoothedBufferValueTest, IsSmoothingCoversEveryBlockOfTheRamp)
    {
        Linear smoother;
        smoother.prepare (1000.0, 10);
        smoother.setRampLength (0.025); // 25 samples: blocks 1, 2 and 3 ramp

        const bool expected[] = { true, true, true, false, false };
        for (auto e : expected)
        {
            smoother.process (1.0f, 10);
            EXPECT_EQ (smoother.isSmoothing(), e);
        }
    }

    // A new target half-way restarts a full-length ramp from where the value stands.
    TEST (SmoothedBufferValueTest, ReversalMidRampStartsFromTheCurrentValue)
    {
        Linear smoother;
        smoother.prepare (1000.0, 30);
        smoother.setRampLength (0.1); // 100 samples

        collect (smoother, 1.0f, 30, 30);
        ASSERT_NEAR (smoother.getCurrentValue(), 0.3f, 1.0e-6f);

        const auto back = collect (smoother, 0.0f, 120, 30);
        for (int k = 1; k <= 100; ++k)
            ASSERT_NEAR (back[(size_t)k - 1], 0.3 - 0.003 * k, 1.0e-5) << "sample " << k;
        EXPECT_EQ (back.back(), 0.0f);
    }

    // reset() ends a ramp on the value it holds, which is already mapped: mapping it again would turn
    // e.g. a delay of 2000 samples into 2,000,000.
    TEST (SmoothedBufferValueTest, ResetKeepsTheMappedValueWithoutMappingItAgain)
    {
        Multiplicative smoother;
        smoother.mappingFunction = [] (float ms) { return ms * 0.001f * 48000.0f; };
        smoother.prepare (48000.0, 256);
        smoother.setRampLength (0.08);

        smoother.reset (100.0f);
        EXPECT_FLOAT_EQ (smoother.getCurrentValue(), 4800.0f);

        smoother.reset();
        EXPECT_FLOAT_EQ (smoother.getCurrentValue(), 4800.0f);

        collect (smoother, 200.0f, 1000, 256);
        const auto midRamp = smoother.getCurrentValue();
        ASSERT_GT (midRamp, 4800.0f);
        ASSERT_LT (midRamp, 9600.0f);

        smoother.reset();
        EXPECT_EQ (smoother.getCurrentValue(), midRamp);
        EXPECT_EQ (smoother.getTargetValue(), midRamp);

        collect (smoother, 200.0f, 10000, 256);
        smoother.reset();
        EXPECT_FLOAT_EQ (smoother.getCurrentValue(), 9600.0f);
    }

    TEST (SmoothedBufferValueTest, MultiplicativeRampIsGeometric)
    {
        Multiplicative smoother;
        smoother.prepare (1000.0, 200);
        smoother.setRampLength (0.1);
        smoother.reset (1.0f);

        const auto values = collect (smoother, 100.0f, 120, 200);
        EXPECT_NEAR (values[49], 10.0f, 1.0e-3f);
        EXPECT_NEAR (values[24], std::sqrt (10.0f), 1.0e-3f);
        EXPECT_EQ (values[99], 100.0f);
        EXPECT_EQ (values[119], 100.0f);
    }

    // Targets a multiplicative ramp cannot reach are refused, during a ramp and at rest, and so is a
    // reset to one; non-finite targets are refused by linear ramps too.
    TEST (SmoothedBufferValueTest, UnusableTargetsAreRefused)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();

        for (auto bad : { 0.0f, -0.0f, -5.0f, nan, inf, -inf })
        {
            SCOPED_TRACE (bad);

            Multiplicative smoother;
            smoother.prepare (1000.0, 100);
            smoother.setRampLength (0.1);
            smoother.reset (10.0f);

            smoother.process (1000.0f, 50); // half-way, 100
            smoother.process (bad, 50);     // still heading for 1000
            EXPECT_NEAR (smoother.getCurrentValue(), 1000.0f, 1.0e-2f);
            EXPECT_EQ (smoother.getTargetValue(), 1000.0f);

            smoother.process (bad, 100);
            EXPECT_FALSE (smoother.isSmoothing());
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ (smoother.getSmoothedBuffer()[i], 1000.0f);

            smoother.reset (bad);
            EXPECT_EQ (smoother.getCurrentValue(), 1000.0f);
        }

        for (auto bad : { nan, inf, -inf })
        {
            Linear smoother;
            smoother.prepare (1000.0, 100);
            smoother.reset (2.0f);
            smoother.process (bad, 100);
            EXPECT_EQ (smoother.getSmoothedBuffer()[99], 2.0f);
        }
    }

    // A converted block can be one sample longer than the maximum given to prepare.
    TEST (SmoothedBufferValueTest, BlockOneLongerThanTheMaximum)
    {
        Linear smoother;
        smoother.prepare (96000.0, 240);
        smoother.setRampLength (0.1);
        ASSERT_EQ (smoother.getBufferCapacity(), 241);

        smoother.process (9600.0f, 241);
        for (int k = 1; k <= 241; ++k)
            ASSERT_NEAR (smoother.getSmoothedBuffer()[k - 1], (float)k, 1.0e-3f);
    }

    TEST (SmoothedBufferValueTest, ProcessDoesNotAllocate)
    {
        Multiplicative smoother;
        smoother.mappingFunction = [] (float ms) { return ms * 48.0f; };
        smoother.prepare (48000.0, 512);
        std::atomic<float> source { 300.0f };

        testing_support::ScopedAllocationCount allocations;
        for (int block = 0; block < 100; ++block)
        {
            source.store (block % 10 == 0 ? 100.0f + (float)block : source.load());
            smoother.process (source, 513);
        }
        smoother.reset();
        EXPECT_EQ (allocations.count(), 0u);
    }
} // namespace
