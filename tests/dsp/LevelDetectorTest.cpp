#include "dsp/LevelDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    hv::LevelDetector<float> makeDetector (double sampleRate, float attackMs, float releaseMs, int channels = 1)
    {
        hv::LevelDetector<float> detector;
        detector.setParameters (attackMs, releaseMs);
        detector.prepare ({ sampleRate, 512, (juce::uint32)channels });
        return detector;
    }

    struct TimeConstantCase
    {
        double sampleRate;
        float attackMs;
        float releaseMs;
    };

    class LevelDetectorTimeConstants : public ::testing::TestWithParam<TimeConstantCase>
    {
    };

    // A step is followed as 1 − e^(−t/T): the attack time to rise, the release time to fall.
    TEST_P (LevelDetectorTimeConstants, StepsFollowTheAttackAndReleaseTimes)
    {
        const auto c = GetParam();
        auto detector = makeDetector (c.sampleRate, c.attackMs, c.releaseMs);
        const float amplitude = 0.8f;

        const auto attackSamples = (int)std::lround (10.0 * c.attackMs * 0.001 * c.sampleRate);
        for (int n = 1; n <= attackSamples; ++n)
        {
            const auto level = detector.processSample (n % 2 == 0 ? amplitude : -amplitude);
            const auto expected = amplitude * (1.0 - std::exp (-n / (c.attackMs * 0.001 * c.sampleRate)));
            ASSERT_NEAR (level, expected, 1.0e-4 * amplitude) << "attack, sample " << n;
        }

        const auto start = detector.getLevel();
        const auto releaseSamples = (int)std::lround (5.0 * c.releaseMs * 0.001 * c.sampleRate);
        for (int n = 1; n <= releaseSamples; ++n)
        {
            const auto level = detector.processSample (0.0f);
            const auto expected = start * std::exp (-n / (c.releaseMs * 0.001 * c.sampleRate));
            ASSERT_NEAR (level, expected, 1.0e-4 * amplitude) << "release, sample " << n;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Rates,
                              LevelDetectorTimeConstants,
                              ::testing::Values (TimeConstantCase { 44100.0, 1.0f, 5.0f },
                                                 TimeConstantCase { 48000.0, 1.0f, 5.0f },
                                                 TimeConstantCase { 96000.0, 1.0f, 5.0f },
                                                 TimeConstantCase { 48000.0, 10.0f, 100.0f }));

    TEST (LevelDetectorTest, CoefficientsAtOneAndFiveMilliseconds)
    {
        for (auto fs : { 44100.0, 48000.0, 192000.0 })
        {
            const auto detector = makeDetector (fs, 1.0f, 5.0f);
            EXPECT_NEAR (detector.getAttackCoefficient(), 1.0 - std::exp (-1000.0 / fs), 1.0e-7) << fs;
            EXPECT_NEAR (detector.getReleaseCoefficient(), 1.0 - std::exp (-200.0 / fs), 1.0e-7) << fs;
        }
    }

    // A signal that drops to half its level falls back at the release rate, not the attack rate.
    TEST (LevelDetectorTest, FallingInputUsesTheReleaseTime)
    {
        const double fs = 48000.0;
        auto detector = makeDetector (fs, 1.0f, 5.0f);

        for (int n = 0; n < 4800; ++n)
            detector.processSample (1.0f);
        ASSERT_NEAR (detector.getLevel(), 1.0f, 1.0e-5f);

        const auto fiveMs = (int)(0.005 * fs);
        for (int n = 0; n < fiveMs; ++n)
            detector.processSample (0.5f);

        EXPECT_NEAR (detector.getLevel(), 0.5 + 0.5 * std::exp (-1.0), 1.0e-4);
    }

    TEST (LevelDetectorTest, BlocksChannelsAndReset)
    {
        auto detector = makeDetector (48000.0, 1.0f, 5.0f, 2);
        auto reference = makeDetector (48000.0, 1.0f, 5.0f, 1);

        std::vector<float> block (300);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = (float)std::sin (0.05 * (double)i) * (i < 200 ? 1.0f : 0.0f);

        float last = 0.0f;
        for (auto x : block)
            last = reference.processSample (x);

        EXPECT_EQ (detector.process (block.data(), (int)block.size(), 1), last);
        EXPECT_EQ (detector.getLevel (0), 0.0f);

        detector.reset();
        EXPECT_EQ (detector.getLevel (1), 0.0f);
    }

    // The release ends at an exact 0 instead of sticking on a subnormal value.
    TEST (LevelDetectorTest, LongSilenceEndsAtZero)
    {
        auto detector = makeDetector (48000.0, 1.0f, 5.0f);
        detector.processSample (1.0f);

        for (int n = 0; n < 48000; ++n)
            detector.processSample (0.0f);

        EXPECT_EQ (detector.getLevel(), 0.0f);
    }
} // namespace
