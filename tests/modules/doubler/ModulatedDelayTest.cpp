// The LFO-modulated delay. A ramp input x[n] = n makes the delay readable sample by sample:
// third-order Lagrange interpolation is exact on it, so the output is n - delay.
#include "modules/doubler/ModulatedDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using hv::ModulatedDelay;

    /** The delay of each sample for a ramp input that starts at firstValue. */
    std::vector<double> runRamp (ModulatedDelay& modulator, int numSamples, double firstValue = 0.0)
    {
        std::vector<double> delays ((size_t)numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = firstValue + i;
            delays[(size_t)i] = x - (double)modulator.process ((float)x);
        }

        return delays;
    }

    TEST (ModulatedDelay, SweepsFromZeroToDepthTimesMaximumWithinTheLine)
    {
        struct Case
        {
            double rate, maxMs, depth;
            int lineSamples;    // truncate (rate x 0.06)
            double peakSamples; // depth x maxMs x rate / 1000, at most the line
        };

        const Case cases[] = {
            { 48000.0, 10.0, 1.0, 2880, 480.0 },     { 48000.0, 10.0, 0.5, 2880, 240.0 },
            { 44100.0, 16.2, 0.44, 2646, 314.3448 }, // the product voicing at full depth
            { 48000.0, 100.0, 1.0, 2880, 2880.0 },   // more than 60 ms asked: held at the line
            { 96000.0, 60.0, 1.0, 5760, 5760.0 },    { 48000.0, 1.0e12, 1.0, 2880, 2880.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.maxMs << " ms, depth " << c.depth);
            ModulatedDelay modulator (0.0f);
            modulator.setMaxDelay (c.maxMs);
            modulator.setLfoFrequency (10.0f);
            modulator.setDepth (c.depth);
            modulator.prepare (c.rate, 256, 2);

            EXPECT_EQ (modulator.getMaximumDelayInSamples(), c.lineSamples);

            const auto period = (int)(c.rate / 10.0);
            const auto delays = runRamp (modulator, c.lineSamples + 3 * period);

            auto lowest = 1.0e9, highest = -1.0e9;
            for (auto i = (size_t)c.lineSamples + 4; i < delays.size(); ++i)
            {
                lowest = juce::jmin (lowest, delays[i]);
                highest = juce::jmax (highest, delays[i]);
            }

            EXPECT_NEAR (lowest, 0.0, 0.05);
            EXPECT_NEAR (highest, c.peakSamples, 0.05);
        }
    }

    TEST (ModulatedDelay, LeftAndRightLfosStartAQuarterCycleApart)
    {
        // sin (theta - pi + offset): -sin theta for offset 0, -cos theta for pi / 2; full depth, 10 ms.
        struct Case
        {
            float offset;
            double atZero, atQuarter, atHalf; // delays in samples at theta 0, pi / 2, pi
        };

        for (const auto& c : { Case { 0.0f, 240.0, 0.0, 240.0 }, Case { 1.5707964f, 0.0, 240.0, 480.0 } })
        {
            SCOPED_TRACE (testing::Message() << "offset " << c.offset);
            ModulatedDelay modulator (c.offset);
            modulator.setMaxDelay (10.0);
            modulator.setLfoFrequency (10.0f);
            modulator.setDepth (1.0);
            modulator.prepare (48000.0, 256, 2);

            // One whole LFO cycle first, so the line is full when theta is back at 0.
            const auto delays = runRamp (modulator, 4800 + 2401);
            EXPECT_NEAR (delays[4800], c.atZero, 0.5);
            EXPECT_NEAR (delays[4800 + 1200], c.atQuarter, 0.5);
            EXPECT_NEAR (delays[4800 + 2400], c.atHalf, 0.5);
        }
    }

    TEST (ModulatedDelay, GoesIdleBelowAThousandthAndRestartsItsLfo)
    {
        ModulatedDelay modulator (0.0f);
        modulator.setMaxDelay (10.0);
        modulator.setLfoFrequency (10.0f);
        modulator.setDepth (1.0);
        modulator.prepare (48000.0, 256, 2);

        auto next = 0.0;
        const auto run = [&] (int n)
        {
            auto delays = runRamp (modulator, n, next);
            next += n;
            return delays;
        };

        run (3000); // the LFO is somewhere mid-cycle

        modulator.setDepth (0.0);
        EXPECT_TRUE (modulator.isLfoRestartArmed());
        run (4800); // the depth ramps down over 0.1 s

        // Idle: the input passes undelayed and the restart has been taken.
        for (auto d : run (500))
            ASSERT_EQ (d, 0.0);
        EXPECT_FALSE (modulator.isLfoRestartArmed());

        // Back up from 0 over 0.1 s: the depth is (n + 1) / 4800, idle for the first four samples,
        // and the LFO then starts at theta = 0.
        modulator.setDepth (1.0);
        const auto delays = run (1000);

        for (int n : { 4 + 300, 4 + 600, 4 + 900 })
        {
            const auto depth = (n + 1) / 4800.0;
            const auto lfo = 2.0 * delays[(size_t)n] / (depth * 480.0) - 1.0;
            const auto theta = juce::MathConstants<double>::twoPi * 10.0 * (n - 4) / 48000.0;
            EXPECT_NEAR (lfo, -std::sin (theta), 0.01) << "sample " << n;
        }
    }

    TEST (ModulatedDelay, ResetEmptiesTheLineAndRestartsTheLfo)
    {
        ModulatedDelay modulator (0.0f);
        modulator.setMaxDelay (10.0);
        modulator.setLfoFrequency (10.0f);
        modulator.setDepth (1.0);
        modulator.prepare (48000.0, 256, 2);

        runRamp (modulator, 3333, 1.0);
        modulator.reset();

        // Theta 0 again: the first read is at 240 samples, which the emptied line holds as 0.
        EXPECT_EQ (modulator.process (1.0f), 0.0f);

        const auto delays = runRamp (modulator, 4800 + 1201, 1.0);
        EXPECT_NEAR (delays[4800 - 1], 240.0, 0.5);
        EXPECT_NEAR (delays[4800 - 1 + 1200], 0.0, 0.5);
    }

    TEST (ModulatedDelay, AbsurdSettingsStayFinite)
    {
        struct Case
        {
            double maxMs;
            float lfoHz;
            double depth;
        };

        const Case cases[] = {
            { 1.0e300, 1.0e30f, 1.0 },
            { -5.0, -3.0f, 1.0 },
            { std::nan (""), std::nanf (""), std::nan ("") },
            { 10.0, std::numeric_limits<float>::infinity(), 1.0e9 },
        };

        for (const auto& c : cases)
        {
            ModulatedDelay modulator (1.5707964f);
            modulator.setMaxDelay (c.maxMs);
            modulator.setLfoFrequency (c.lfoHz);
            modulator.setDepth (c.depth);
            modulator.prepare (48000.0, 256, 2);

            for (int i = 0; i < 20000; ++i)
                ASSERT_TRUE (std::isfinite (modulator.process (std::sin (0.01f * (float)i)))) << "sample " << i;
        }
    }
} // namespace
