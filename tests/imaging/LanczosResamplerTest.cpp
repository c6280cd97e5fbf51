/*
 * Exercises a streaming Lanczos-3 resampler that takes source lines one at a time and hands back
 * finished lines in between. The tests share a helper that pushes a synthetic picture through a
 * resampler, drains the results after each source line and returns copies for comparison.
 * Expectations come from mathematics (a separately written kernel, flat input staying flat, equal
 * sizes changing nothing) or from a second route to the same picture, such as packed input or
 * another SIMD path. Paths the CPU lacks are skipped, so a pass on an older machine covers less.
 */
#include "imaging/LanczosResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
    using hv::LanczosResampler;
    using hv::neural::SimdPath;
    using hv::neural::SimdSupport;

    // Tests index pixels as x * lanes + lane in both source and result lines; packed input is the
    // exception, with three floats per source pixel.
    constexpr int lanes = LanczosResampler::floatsPerPixel;

    // Computes the kernel straight from its definition in double precision, as a yardstick for the
    // production version. At x = 0.5 the factors are 0.6366 and 0.9549, giving about 0.6079.
    double referenceLanczos3 (double x)
    {
        const double pi = 3.14159265358979323846;
        // The limit at zero is 1, but the formula itself would divide 0 by 0 and yield NaN, so
        // zero is handled apart.
        auto sinc = [pi] (double v) { return v == 0.0 ? 1.0 : std::sin (pi * v) / (pi * v); };
        return std::abs (x) < 3.0 ? sinc (x) * sinc (x / 3.0) : 0.0;
    }

    /** Feeds every source line, taking the finished lines after each as the wrapper does. */
    std::vector<std::vector<float>> run (LanczosResampler& r,
                                         int srcWidth,
                                         int srcHeight,
                                         int dstWidth,
                                         const std::function<float (int x, int y, int lane)>& sample)
    {
        // Holds copies, so the comparisons don't depend on how long a pointer from getNextLine()
        // stays valid.
        std::vector<std::vector<float>> out;
        std::vector<float> line ((size_t)(srcWidth * lanes));

        for (int y = 0; y < srcHeight; ++y)
        {
            for (int x = 0; x < srcWidth; ++x)
                for (int l = 0; l < lanes; ++l)
                    line[(size_t)(x * lanes + l)] = sample (x, y, l);

            // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can't be used in a
            // function that returns a value.
            EXPECT_TRUE (r.putLine (line.data()));

            // One source line may complete no output line or several: going from 9 rows to 45
            // needs five per input row on average, and going from 100 to 50 leaves some inputs
            // without one. Hence a loop until null instead of a single call.
            while (auto* finished = r.getNextLine())
                out.emplace_back (finished, finished + dstWidth * lanes);
        }

        return out;
    }

    TEST (LanczosResampler, KernelIsSincTimesWidenedSinc)
    {
        // The points cover the centre, the zero crossings at 1 and 2, both sides of the cut-off at
        // 3, and negative arguments for symmetry.
        for (double x : { 0.0, 0.25, 0.5, 1.0, 1.3, 2.0, 2.5, 2.999, 3.0, 4.2, -0.5, -1.7 })
            EXPECT_NEAR (LanczosResampler::lanczos3 (x), referenceLanczos3 (x), 1.0e-12) << "x " << x;
    }

    TEST (LanczosResampler, RefusesUnknownFiltersAndEmptySizes)
    {
        EXPECT_EQ (LanczosResampler::create (10, 10, 5, 5, "lanczos4"), nullptr);
        EXPECT_EQ (LanczosResampler::create (10, 10, 5, 5, nullptr), nullptr);
        EXPECT_EQ (LanczosResampler::create (10, 10, 0, 5), nullptr);
        EXPECT_EQ (LanczosResampler::create (10, 0, 5, 5), nullptr);
        // The same sizes with a known name succeed, so the first two refusals are due to the
        // filter name and not to the dimensions.
        EXPECT_NE (LanczosResampler::create (10, 10, 5, 5, "lanczos3"), nullptr);
    }

    struct SizeCase
    {
        // The cases below use positional initialisation, so this order (source before destination,
        // width before height) must stay.
        int srcWidth, srcHeight, dstWidth, dstHeight;
    };

    class LanczosResamplerSizes : public testing::TestWithParam<SizeCase>
    {
    };

    // Weights sum to 1 and edges repeat: a flat picture stays flat everywhere, every line is made.
    TEST_P (LanczosResamplerSizes, FlatInputGivesEveryLineFlat)
    {
        const auto c = GetParam();

        for (auto path : { SimdPath::sse, SimdPath::avx2 })
        {
            if (!SimdSupport::isSupported (path))
                continue;

            auto r = LanczosResampler::create (c.srcWidth, c.srcHeight, c.dstWidth, c.dstHeight, "lanczos3", path);
            ASSERT_NE (r, nullptr);

            // Each lane has its own level, so swapped or mixed lanes show up. The 0 and 1 sit
            // right on the output limits.
            const float level[lanes] = { 0.3f, 0.0f, 1.0f, 0.77f };
            const auto out = run (*r, c.srcWidth, c.srcHeight, c.dstWidth, [&] (int, int, int l) { return level[l]; });

            ASSERT_EQ ((int)out.size(), c.dstHeight) << SimdSupport::getName (path);
            // Once drained, the resampler must keep answering null and not offer the last line
            // again.
            EXPECT_EQ (r->getNextLine(), nullptr);

            for (const auto& line : out)
                for (int i = 0; i < c.dstWidth * lanes; ++i)
                    ASSERT_NEAR (line[(size_t)i], level[i % lanes], 2.0e-6f) << SimdSupport::getName (path);
        }
    }

    // The mix covers whole and fractional reductions, enlargement, equal sizes and extremes. With
    // 1 x 1 input each tap lands on the one pixel, and 400 to 3 stretches the kernel to about 400
    // source pixels each side, wider than the line itself.
    INSTANTIATE_TEST_SUITE_P (Sizes,
                              LanczosResamplerSizes,
                              testing::Values (SizeCase { 200, 100, 100, 50 },
                                               SizeCase { 2430, 12, 1000, 5 },
                                               SizeCase { 7, 9, 61, 45 },
                                               SizeCase { 1, 1, 3, 2 },
                                               SizeCase { 5, 3, 1, 1 },
                                               SizeCase { 33, 17, 33, 17 },
                                               SizeCase { 400, 4, 3, 2 }));

    TEST (LanczosResampler, SameSizeIsTheIdentity)
    {
        auto r = LanczosResampler::create (13, 6, 13, 6);
        ASSERT_NE (r, nullptr);
        // With equal sizes the kernel is sampled at whole offsets, where it is 1 at the centre and
        // 0 elsewhere, so a single tap suffices.
        EXPECT_EQ (r->getHorizontalTaps(), 1);
        EXPECT_EQ (r->getVerticalTaps(), 1);

        // Values are tenths from 0 to 1, so limiting the output can't alter them. For x 2, y 1,
        // lane 3 the sum is 20, the remainder 9 and the sample 0.9.
        auto sample = [] (int x, int y, int l) { return (float)((x * 7 + y * 3 + l) % 11) / 10.0f; };
        const auto out = run (*r, 13, 6, 13, sample);
        ASSERT_EQ (out.size(), 6u);

        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 13; ++x)
                for (int l = 0; l < lanes; ++l)
                    EXPECT_FLOAT_EQ (out[(size_t)y][(size_t)(x * lanes + l)], sample (x, y, l));
    }

    // A hard step overshoots with Lanczos; the results are limited to 0...1.
    TEST (LanczosResampler, EnlargedStepStaysWithinZeroToOne)
    {
        auto r = LanczosResampler::create (8, 1, 40, 1);
        ASSERT_NE (r, nullptr);

        const auto out = run (*r, 8, 1, 40, [] (int x, int, int) { return x < 4 ? 0.0f : 1.0f; });
        ASSERT_EQ (out.size(), 1u);

        // Both start at the opposite end of the range, so the first value read replaces them if it
        // lies inside.
        float lowest = 1.0f, highest = 0.0f;
        for (float v : out[0])
        {
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
        }

        // Exact equality is intended: undershoot cut off at the limit gives precisely 0, and
        // overshoot precisely 1. Without limiting, the extremes would fall outside the range.
        EXPECT_EQ (lowest, 0.0f);
        EXPECT_EQ (highest, 1.0f);
    }

    // Shrinking widens the kernel by the ratio: a one-pixel stripe pattern averages out instead of
    // being sampled.
    TEST (LanczosResampler, ShrinkingWidensTheKernel)
    {
        auto r = LanczosResampler::create (300, 1, 100, 1);
        ASSERT_NE (r, nullptr);
        // At ratio 3 the kernel reaches 9 source pixels each way. Centred on a pixel, offsets -8
        // to 8 carry weight and those at 9 are zero, which makes 17.
        EXPECT_GE (r->getHorizontalTaps(), 17); // 3 lobes x 3 each side

        const auto out = run (*r, 300, 1, 100, [] (int x, int, int) { return (float)(x % 2); });
        ASSERT_EQ (out.size(), 1u);

        // Three outputs at each end are left out: they lie within 9 source pixels of the border,
        // where repeated edge pixels break the alternation and shift the mean away from 0.5.
        for (int x = 3; x < 97; ++x)
            EXPECT_NEAR (out[0][(size_t)(x * lanes)], 0.5f, 0.01f) << "x " << x;
    }

    // Three floats per pixel in give the same first three floats out as four.
    TEST (LanczosResampler, PackedInputGivesTheSameLines)
    {
        for (auto path : { SimdPath::sse, SimdPath::avx2 })
        {
            if (!SimdSupport::isSupported (path))
                continue;

            // One reduction, one enlargement and one equal-size case.
            for (const auto& c : { SizeCase { 243, 50, 100, 21 }, SizeCase { 5, 4, 12, 9 }, SizeCase { 8, 8, 8, 8 } })
            {
                auto sample = [] (int x, int y, int l) { return (float)((x * 5 + y * 11 + l * 3) % 17) / 16.0f; };

                auto four =
                    LanczosResampler::create (c.srcWidth, c.srcHeight, c.dstWidth, c.dstHeight, "lanczos3", path);
                auto three =
                    LanczosResampler::create (c.srcWidth, c.srcHeight, c.dstWidth, c.dstHeight, "lanczos3", path, 3);
                ASSERT_EQ (three->getInputFloatsPerPixel(), 3);

                const auto expected = run (*four, c.srcWidth, c.srcHeight, c.dstWidth, sample);
                std::vector<std::vector<float>> packed;
                for (int y = 0; y < c.srcHeight; ++y)
                {
                    // Here the caller fills the resampler's own input line and then commits it,
                    // instead of passing a buffer to putLine(). The pointer is fetched anew for
                    // each line, and finished lines are drained before the next fetch.
                    float* line = three->getInputLine();
                    ASSERT_NE (line, nullptr);
                    for (int x = 0; x < c.srcWidth; ++x)
                        for (int l = 0; l < 3; ++l)
                            line[x * 3 + l] = sample (x, y, l);
                    three->commitLine();

                    while (auto* finished = three->getNextLine())
                        packed.emplace_back (finished, finished + c.dstWidth * lanes);
                }

                ASSERT_EQ (packed.size(), expected.size());
                // Only the input is packed; output keeps the full pixel stride. Pixel 2 thus
                // starts at float 6 going in and at float 8 coming out. The fourth output float
                // isn't compared, as the packed source supplied nothing for it.
                for (size_t y = 0; y < packed.size(); ++y)
                    for (int x = 0; x < c.dstWidth; ++x)
                        for (int l = 0; l < 3; ++l)
                            ASSERT_NEAR (
                                packed[y][(size_t)(x * lanes + l)], expected[y][(size_t)(x * lanes + l)], 1.0e-6f)
                                << SimdSupport::getName (path) << " row " << y << " x " << x;
            }
        }
    }

    TEST (LanczosResampler, SimdPathsAgree)
    {
        if (!SimdSupport::isSupported (SimdPath::avx2))
            GTEST_SKIP() << "no AVX2 on this CPU";

        std::mt19937 random (7);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        const SizeCase cases[] = { { 517, 203, 211, 83 }, { 57, 31, 141, 77 }, { 64, 64, 63, 65 } };

        for (const auto& c : cases)
        {
            // The noise is drawn once and stored. Drawing inside the sampling function would give
            // the two runs different pictures.
            std::vector<float> source ((size_t)(c.srcWidth * c.srcHeight * lanes));
            for (auto& v : source)
                v = unit (random);

            auto sample = [&] (int x, int y, int l) { return source[(size_t)((y * c.srcWidth + x) * lanes + l)]; };

            auto sse =
                LanczosResampler::create (c.srcWidth, c.srcHeight, c.dstWidth, c.dstHeight, "lanczos3", SimdPath::sse);
            auto avx =
                LanczosResampler::create (c.srcWidth, c.srcHeight, c.dstWidth, c.dstHeight, "lanczos3", SimdPath::avx2);
            // Makes sure the second resampler really took the AVX2 path; after a silent fallback
            // the comparison would only set SSE against itself.
            ASSERT_EQ (avx->getSimdPath(), SimdPath::avx2);

            const auto a = run (*sse, c.srcWidth, c.srcHeight, c.dstWidth, sample);
            const auto b = run (*avx, c.srcWidth, c.srcHeight, c.dstWidth, sample);
            ASSERT_EQ (a.size(), b.size());

            // A small tolerance is allowed because summing floats in a different order or with
            // different instructions can round differently.
            for (size_t y = 0; y < a.size(); ++y)
                for (size_t i = 0; i < a[y].size(); ++i)
                    ASSERT_NEAR (a[y][i], b[y][i], 1.0e-5f) << "row " << y << " float " << i;
        }
    }
} // namespace
