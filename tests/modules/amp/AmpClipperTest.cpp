// The clipper's curve and its bound: slope 1 at 0, ±1 with zero slope at the knee, and never
// above the output gain whatever comes in.
#include "modules/amp/AmpClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    float dbToGain (float db)
    {
        return std::pow (10.0f, db / 20.0f);
    }

    /** The curve from its definition, in double precision. */
    double reference (double x, double inputGain, double outputGain)
    {
        const auto u = std::clamp (x * inputGain * 14.0 / 15.0, -1.0, 1.0);
        return (u - std::pow (u, 15.0) / 15.0) * 15.0 / 14.0 * outputGain;
    }

    struct GainCase
    {
        float inputDb, outputDb;
    };

    class AmpClipperGains : public testing::TestWithParam<GainCase>
    {
    };

    TEST_P (AmpClipperGains, FollowsTheCurveAndNeverExceedsTheOutputGain)
    {
        const auto c = GetParam();
        const auto inputGain = dbToGain (c.inputDb);
        const auto outputGain = dbToGain (c.outputDb);

        // A sweep from far below to far beyond the knee, both signs, plus the extremes.
        std::vector<float> input;
        for (int i = -4000; i <= 4000; ++i)
            input.push_back ((float)i * 0.001f);
        for (float x : { 1.0e3f,
                         -1.0e3f,
                         1.0e30f,
                         -1.0e30f,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity() })
            input.push_back (x);

        AmpClipper clipper;
        clipper.prepare (100); // shorter than the input: runs in slices
        clipper.setGains (inputGain, outputGain);

        auto output = input;
        clipper.process (output.data(), (int)output.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            SCOPED_TRACE (testing::Message() << "x = " << input[i]);
            ASSERT_TRUE (std::isfinite (output[i]));
            EXPECT_LE (std::abs (output[i]), outputGain * (1.0f + 1.0e-6f));
            EXPECT_NEAR (output[i], reference (input[i], inputGain, outputGain), 2.0e-6 * outputGain);

            if (i > 0 && std::isfinite (input[i - 1]) && input[i] > input[i - 1])
            {
                EXPECT_GE (output[i], output[i - 1] - 1.0e-6f * outputGain) << "monotonic";
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (Settings,
                              AmpClipperGains,
                              testing::Values (GainCase { 0.0f, 4.0f }, // the module's defaults
                                               GainCase { -3.0f, 3.0f },
                                               GainCase { 12.0f, -6.0f },
                                               GainCase { 24.0f, 24.0f }));

    TEST (AmpClipper, LinearNearZeroAndFlatAtTheKnee)
    {
        AmpClipper clipper;
        clipper.prepare (8);
        clipper.setGains (1.0f, 1.0f);

        const float knee = 15.0f / 14.0f; // where u reaches 1
        float x[] = { 1.0e-4f, -1.0e-4f, knee, -knee, knee * 0.999f, knee * 1.5f };
        clipper.process (x, 6);

        EXPECT_NEAR (x[0], 1.0e-4f, 1.0e-9f);
        EXPECT_NEAR (x[1], -1.0e-4f, 1.0e-9f);
        EXPECT_NEAR (x[2], 1.0f, 1.0e-6f);
        EXPECT_NEAR (x[3], -1.0f, 1.0e-6f);
        // Zero slope at the knee: 0.1 % below it the curve is still within 1e-5 of its top.
        EXPECT_NEAR (x[4], 1.0f, 1.0e-5f);
        EXPECT_NEAR (x[5], 1.0f, 1.0e-6f);
    }

    TEST (AmpClipper, DefaultSettingsStayBelowTenToTheFourOverTwenty)
    {
        AmpClipper clipper;
        clipper.prepare (64);
        clipper.setGains (1.0f, dbToGain (4.0f));

        std::vector<float> loud (64);
        for (size_t i = 0; i < loud.size(); ++i)
            loud[i] = 1000.0f * std::sin ((float)i * 0.7f);

        clipper.process (loud.data(), (int)loud.size());

        for (auto y : loud)
            EXPECT_LE (std::abs (y), 1.585f);
    }
} // namespace
