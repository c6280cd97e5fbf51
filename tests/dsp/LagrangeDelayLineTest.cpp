// The inline Lagrange delay line against JUCE's own, which it replaces: the same samples, bit for
// bit, for any delay pattern and either order of push and pop.
#include "dsp/LagrangeDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace
{
    using JuceLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    struct Case
    {
        const char* name;
        int maximumDelay;
        bool pushFirst;
        std::function<float (int, std::mt19937&)> delayAt; // the delay asked for at sample n
    };

    TEST (LagrangeDelayLine, GivesJuceDelayLinesSamplesBitForBit)
    {
        const Case cases[] = {
            { "no delay", 8192, true, [] (int, std::mt19937&) { return 0.0f; } },
            { "whole samples", 2880, true, [] (int n, std::mt19937&) { return (float)((n / 37) % 2881); } },
            { "fixed fraction", 100, true, [] (int, std::mt19937&) { return 17.375f; } },
            { "swept by a sine",
              2880,
              true,
              [] (int n, std::mt19937&) { return 1440.0f * (1.0f + std::sin (0.0007f * (float)n)); } },
            { "ramp across the whole line",
              8193,
              true,
              [] (int n, std::mt19937&) { return std::fmod (0.731f * (float)n, 8193.0f); } },
            { "random jumps, held to the line",
              300,
              true,
              [] (int, std::mt19937& random)
              { return std::uniform_real_distribution<float> (-20.0f, 330.0f) (random); } },
            { "shortest line",
              0,
              true,
              [] (int, std::mt19937& random) { return std::uniform_real_distribution<float> (0.0f, 3.0f) (random); } },
            { "pop before push",
              500,
              false,
              [] (int n, std::mt19937&) { return 250.0f + 249.0f * std::sin (0.003f * (float)n); } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);

            JuceLine reference (c.maximumDelay);
            reference.prepare ({ 48000.0, 512, 1 });
            hv::LagrangeDelayLine line (c.maximumDelay);
            ASSERT_EQ (line.getMaximumDelayInSamples(), reference.getMaximumDelayInSamples());

            std::mt19937 delays (7), input (11);
            std::normal_distribution<float> noise (0.0f, 0.5f);
            int mismatches = 0;

            // Long enough for several turns of every line, with a reset in the middle.
            for (int n = 0; n < 40000; ++n)
            {
                if (n == 25000)
                {
                    reference.reset();
                    line.reset();
                }

                const auto delay = c.delayAt (n, delays);
                const auto x = noise (input);

                // JUCE asserts on delays outside the line: it gets them held, as the callers do.
                reference.setDelay (juce::jlimit (0.0f, (float)reference.getMaximumDelayInSamples(), delay));
                line.setDelay (delay);
                ASSERT_EQ (line.getDelay(), reference.getDelay()) << "sample " << n;

                float expected, actual;
                if (c.pushFirst)
                {
                    reference.pushSample (0, x);
                    line.pushSample (x);
                    expected = reference.popSample (0);
                    actual = line.popSample();
                }
                else
                {
                    expected = reference.popSample (0);
                    actual = line.popSample();
                    reference.pushSample (0, x);
                    line.pushSample (x);
                }

                if (bitsOf (expected) != bitsOf (actual) && ++mismatches <= 3)
                    ADD_FAILURE() << "sample " << n << ": " << actual << " instead of " << expected;
            }
        }
    }

    TEST (LagrangeDelayLine, NotANumberDelayReadsTheNewestSample)
    {
        hv::LagrangeDelayLine line (64);
        line.setDelay (2.5f);
        for (int n = 0; n < 10; ++n)
        {
            line.pushSample ((float)n);
            line.popSample();
        }

        line.setDelay (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (line.getDelay(), 0.0f);
        line.pushSample (10.0f);
        EXPECT_EQ (line.popSample(), 10.0f);
    }
} // namespace
