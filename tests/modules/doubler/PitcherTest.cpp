// The delay-line pitch shifter and its windowed taps.
#include "modules/doubler/Pitcher.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using hv::Pitcher;
    using hv::PitcherTap;

    constexpr double rate = 48000.0;

    TEST (PitcherTap, WeightsADcInputByItsWindowAtThePhase)
    {
        struct Case
        {
            int window;
            float c;
            float weight;
        };

        // Hann (1 - cos 2 pi c) / 2, Welch 1 - 4 (c - 0.5)^2, Sine sin (pi c); other numbers weight by c.
        const Case cases[] = {
            { 1, 0.0f, 0.0f },   { 1, 0.25f, 0.5f },       { 1, 0.5f, 1.0f },  { 1, 0.9f, 0.0954915f },
            { 2, 0.0f, 0.0f },   { 2, 0.25f, 0.75f },      { 2, 0.5f, 1.0f },  { 2, 0.9f, 0.36f },
            { 3, 0.0f, 0.0f },   { 3, 0.25f, 0.7071068f }, { 3, 0.5f, 1.0f },  { 3, 0.9f, 0.3090170f },
            { 0, 0.25f, 0.25f }, { 4, 0.9f, 0.9f },        { -7, 0.5f, 0.5f },
        };

        testing_support::ScopedLogCapture log;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "window " << c.window << ", c " << c.c);

            // Tap B reads half a ramp later: its own phase is c when the ramp is at c - 0.5.
            for (auto offset : { 0.0f, 0.5f })
            {
                PitcherTap tap (offset);
                tap.setMaxDelayMs (10.0f); // 480 samples
                tap.prepare (rate, 64);
                tap.setWindowFunction (c.window);

                const auto rampPhase = std::fmod (c.c - offset + 1.0f, 1.0f);

                for (int i = 0; i < 600; ++i)
                    tap.process (1.0f, rampPhase);

                EXPECT_NEAR (tap.process (1.0f, rampPhase), c.weight, 1.0e-5f) << "offset " << offset;
            }
        }

        EXPECT_TRUE (log.contains ("Setting Window Function: Hann"));
        EXPECT_TRUE (log.contains ("Setting Window Function: Welch"));
        EXPECT_TRUE (log.contains ("Setting Window Function: Sine"));
        EXPECT_TRUE (log.contains ("Setting Window Function: Unknown"));
    }

    TEST (PitcherTap, TwoTapsHalfARampApartSumToTheWindowsRange)
    {
        struct Case
        {
            int window;
            float lowest, highest;
        };

        // Hann sums to 1 everywhere; Welch from 1 to 1.5; Sine from 1 to sqrt 2.
        for (const auto& c : { Case { 1, 1.0f, 1.0f }, Case { 2, 1.0f, 1.5f }, Case { 3, 1.0f, 1.4142136f } })
        {
            SCOPED_TRACE (testing::Message() << "window " << c.window);
            auto lowest = 10.0f, highest = -10.0f;

            for (int i = 0; i < 1000; ++i)
            {
                const auto p = (float)i / 1000.0f;
                const auto sum = PitcherTap::windowWeight (c.window, p)
                                 + PitcherTap::windowWeight (c.window, std::fmod (p + 0.5f, 1.0f));
                lowest = juce::jmin (lowest, sum);
                highest = juce::jmax (highest, sum);
            }

            EXPECT_NEAR (lowest, c.lowest, 1.0e-4f);
            EXPECT_NEAR (highest, c.highest, 1.0e-4f);
        }
    }

    TEST (PitcherTap, LengthIsCappedAtTheLine)
    {
        struct Case
        {
            float ms;
            float samples;
        };

        // 8192 samples is 170.67 ms at 48 kHz.
        for (const auto& c :
             { Case { 10.0f, 480.0f }, Case { 170.0f, 8160.0f }, Case { 200.0f, 8192.0f }, Case { 1.0e30f, 8192.0f } })
        {
            PitcherTap tap (0.0f);
            tap.setMaxDelayMs (c.ms);
            tap.prepare (rate, 64);
            EXPECT_FLOAT_EQ (tap.getMaxDelaySamples(), c.samples) << c.ms << " ms";
        }

        PitcherTap unset (0.0f);
        unset.prepare (rate, 64);
        EXPECT_FLOAT_EQ (unset.getMaxDelaySamples(), 8192.0f) << "a tap without a ramp length takes the whole line";
    }

    TEST (Pitcher, RateFollowsCentsAndRampLength)
    {
        struct Case
        {
            float cents, rampMs;
            float rate;       // hertz
            float tapSamples; // at 48 kHz
            float usedRampMs;
        };

        const Case cases[] = {
            { 9.0f, 38.0f, -0.13716f, 1824.0f, 38.0f }, // the taps sweep 38 ms in about 7.3 s
            { -9.0f, 38.0f, 0.13645f, 1824.0f, 38.0f },
            { 0.005f, 38.0f, 0.0f, 1824.0f, 38.0f }, // below 0.01 cents: no ramp
            { 1200.0f, 1000.0f, -1.0f, 8192.0f, 1000.0f },
            { 9.0f, 0.25f, -5.2121f, 48.0f, 1.0f },        // raised to 1 ms
            { 9.0f, 200.0f, -0.026061f, 8192.0f, 200.0f }, // the taps stop at 8192 samples, the rate doesn't
            { 1.0e6f, 1000.0f, -3.0f, 8192.0f, 1000.0f },  // held at two octaves
            { std::nanf (""), 38.0f, 0.0f, 1824.0f, 38.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.cents << " cents, " << c.rampMs << " ms");
            Pitcher pitcher;
            pitcher.setMaxDelay (c.rampMs);
            pitcher.setPitchCents (c.cents);
            pitcher.prepare (rate, 64);

            EXPECT_NEAR (pitcher.getTargetRate(), c.rate, std::abs (c.rate) * 1.0e-3f + 1.0e-6f);
            EXPECT_FLOAT_EQ (pitcher.getTapA().getMaxDelaySamples(), c.tapSamples);
            EXPECT_FLOAT_EQ (pitcher.getTapB().getMaxDelaySamples(), c.tapSamples);
            EXPECT_FLOAT_EQ (pitcher.getMaxDelayMs(), c.usedRampMs);
        }
    }

    TEST (Pitcher, ZeroCentsDelaysByHalfTheRamp)
    {
        // Rate 0: tap A reads at delay 0 with weight 0, tap B at half the ramp with weight 1.
        for (int window : { 1, 2, 3 })
        {
            SCOPED_TRACE (testing::Message() << "window " << window);
            Pitcher pitcher;
            pitcher.setMaxDelay (10.0f);
            pitcher.prepare (rate, 64);
            pitcher.getTapA().setWindowFunction (window);
            pitcher.getTapB().setWindowFunction (window);

            std::vector<float> out (600);
            for (int i = 0; i < (int)out.size(); ++i)
                out[(size_t)i] = pitcher.process (i == 0 ? 1.0f : 0.0f);

            for (int i = 0; i < (int)out.size(); ++i)
                EXPECT_NEAR (out[(size_t)i], i == 240 ? 1.0f : 0.0f, 1.0e-6f) << "sample " << i;
        }
    }

    TEST (Pitcher, MutedTapsContributeNothing)
    {
        struct Case
        {
            bool muteA, muteB;
            float expected; // for a DC input at ramp phase 0 (tap A weight 0, tap B weight 1)
        };

        for (const auto& c : { Case { false, false, 1.0f },
                               Case { true, false, 1.0f },
                               Case { false, true, 0.0f },
                               Case { true, true, 0.0f } })
        {
            Pitcher pitcher;
            pitcher.setMaxDelay (10.0f);
            pitcher.prepare (rate, 64);
            pitcher.setMuteTapA (c.muteA);
            pitcher.setMuteTapB (c.muteB);

            auto last = 0.0f;
            for (int i = 0; i < 1000; ++i)
                last = pitcher.process (1.0f);

            EXPECT_NEAR (last, c.expected, 1.0e-5f) << "mute A " << c.muteA << ", mute B " << c.muteB;
        }
    }

    TEST (Pitcher, ResetEmptiesTheLinesButKeepsTheRamp)
    {
        Pitcher pitcher;
        pitcher.setMaxDelay (38.0f);
        pitcher.setPitchCents (9.0f);
        pitcher.prepare (rate, 64);

        for (int i = 0; i < 20000; ++i)
            pitcher.process (std::sin (0.05f * (float)i));

        const auto phase = pitcher.getPhase();
        const auto rampRate = pitcher.getCurrentRate();
        ASSERT_GT (phase, 0.0f);

        pitcher.reset();

        EXPECT_EQ (pitcher.getPhase(), phase);
        EXPECT_EQ (pitcher.getCurrentRate(), rampRate);

        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (pitcher.process (0.0f), 0.0f) << "sample " << i;
    }

    TEST (Pitcher, RateReachesANewTargetOverHalfASecond)
    {
        Pitcher pitcher;
        pitcher.setMaxDelay (38.0f);
        pitcher.prepare (rate, 64);
        pitcher.setPitchCents (9.0f);

        const auto target = pitcher.getTargetRate();
        const auto halfWay = (int)(0.25 * rate);

        for (int i = 0; i < halfWay; ++i)
            pitcher.process (0.0f);
        EXPECT_NEAR (pitcher.getCurrentRate(), 0.5f * target, std::abs (target) * 1.0e-3f);

        for (int i = halfWay; i < (int)(0.5 * rate); ++i)
            pitcher.process (0.0f);
        EXPECT_FLOAT_EQ (pitcher.getCurrentRate(), target);
    }
} // namespace
