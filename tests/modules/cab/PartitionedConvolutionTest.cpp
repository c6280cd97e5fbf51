// The partitioned convolution against convolution by definition, for responses of one, two and
// many partitions and for block sizes that do and don't line up with the partitions.
#include "modules/cab/PartitionedConvolution.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

#if TONEDIAL_HAS_FFTW
namespace
{
    std::vector<float> noise (juce::Random& random, int length, float amplitude)
    {
        std::vector<float> samples ((size_t)length);
        for (auto& s : samples)
            s = amplitude * (2.0f * random.nextFloat() - 1.0f);
        return samples;
    }

    /** y[n] = sum over k of h[k] x[n - k], in double. */
    std::vector<double> convolve (const std::vector<float>& x, const std::vector<float>& h)
    {
        std::vector<double> y (x.size(), 0.0);
        for (size_t n = 0; n < x.size(); ++n)
            for (size_t k = 0; k < h.size() && k <= n; ++k)
                y[n] += (double)h[k] * (double)x[n - k];
        return y;
    }

    TEST (PartitionedConvolution, ConvolvesWithoutLatencyForAnyPartitionCountAndBlockSize)
    {
        struct Case
        {
            int responseLength;
            int maximumBlockSize;
            int block; // 0: lengths from 1 to the maximum at random
        };

        // The partition is the maximum rounded up to a power of two, 64 at least.
        const Case cases[] = {
            { 1, 64, 64 },                           // a single tap
            { 64, 64, 17 },                          // exactly one partition
            { 65, 64, 64 },                          // two partitions, the second one tap long
            { 128, 100, 0 },                         // two partitions, blocks shorter than they are
            { 1000, 1, 1 },                          // sample by sample
            { 3000, 256, 0 },                        // many partitions
            { 3000, 512, 512 }, { 700, 4096, 1500 }, // the response inside one long partition
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.responseLength << "-sample response, maximum block "
                                             << c.maximumBlockSize << ", blocks of " << c.block);
            juce::Random random (c.responseLength);
            const auto response = noise (random, c.responseLength, 0.1f);
            auto input = noise (random, 9000, 0.5f);

            // A silent stretch longer than the response: it is skipped once the history has gone.
            std::fill (input.begin() + 3000, input.begin() + 8000, 0.0f);

            PartitionedConvolution convolution (response.data(), (int)response.size(), c.maximumBlockSize);
            std::vector<float> output (input.size());

            for (size_t start = 0; start < input.size();)
            {
                auto n = (size_t)(c.block > 0 ? c.block : 1 + random.nextInt (c.maximumBlockSize));
                n = std::min (n, input.size() - start);
                convolution.process (input.data() + start, output.data() + start, (int)n);
                start += n;
            }

            const auto expected = convolve (input, response);
            double error = 0.0, energy = 0.0;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                error += ((double)output[i] - expected[i]) * ((double)output[i] - expected[i]);
                energy += expected[i] * expected[i];
            }

            EXPECT_LE (10.0 * std::log10 (error / energy), -100.0);

            // In place, after a reset: the same as a convolution that has heard nothing.
            convolution.reset();
            auto inPlace = std::vector<float> (input.begin(), input.begin() + 2000);
            convolution.process (inPlace.data(), inPlace.data(), (int)inPlace.size());
            for (size_t i = 0; i < inPlace.size(); ++i)
                ASSERT_NEAR (inPlace[i], expected[i], 1.0e-4) << "sample " << i;
        }
    }
} // namespace
#endif
